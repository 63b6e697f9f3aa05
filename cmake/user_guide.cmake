# The user guide (docs/guide/) as HTML, made at build time by cmark-gfm (GitHub's Markdown,
# tables included) and installed with the programs: /usr/share/doc/veltrane/guide/ on Linux,
# guide\ beside the programs on Windows. Help, "User Guide" opens its index.html. Without
# cmark-gfm (scripts/setup.sh installs it) the build goes on without the HTML.
include(GNUInstallDirs)

find_program(VELTRANE_CMARK_GFM cmark-gfm)
if(NOT VELTRANE_CMARK_GFM)
  message(STATUS "cmark-gfm not found: the user guide's HTML is not made (docs/guide/ stays Markdown)")
  return()
endif()

set(guide_source ${PROJECT_SOURCE_DIR}/docs/guide)
set(guide_html ${PROJECT_BINARY_DIR}/docs/guide)
file(GLOB guide_pages CONFIGURE_DEPENDS ${guide_source}/*.md)
file(GLOB guide_pictures CONFIGURE_DEPENDS ${guide_source}/pictures/*.png)
set(outputs)
foreach(page ${guide_pages})
  get_filename_component(name ${page} NAME_WE)
  if(name STREQUAL "README")
    set(name index)
  endif()
  set(html ${guide_html}/${name}.html)
  add_custom_command(OUTPUT ${html}
    COMMAND ${CMAKE_COMMAND} -DCMARK=${VELTRANE_CMARK_GFM} -DPAGE=${page} -DOUT=${html}
            -P ${CMAKE_CURRENT_LIST_DIR}/guide_page.cmake
    DEPENDS ${page} ${CMAKE_CURRENT_LIST_DIR}/guide_page.cmake
    VERBATIM)
  list(APPEND outputs ${html})
endforeach()
foreach(picture ${guide_pictures})
  get_filename_component(name ${picture} NAME)
  add_custom_command(OUTPUT ${guide_html}/pictures/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${picture} ${guide_html}/pictures/${name}
    DEPENDS ${picture}
    VERBATIM)
  list(APPEND outputs ${guide_html}/pictures/${name})
endforeach()
add_custom_target(veltrane_user_guide ALL DEPENDS ${outputs})

if(WIN32)
  set(guide_destination guide)
else()
  set(guide_destination ${CMAKE_INSTALL_DATADIR}/doc/veltrane/guide)
endif()
install(DIRECTORY ${guide_html}/ DESTINATION ${guide_destination})

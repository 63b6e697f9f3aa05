# The user guide (docs/guide/) as HTML, made at build time by cmark-gfm (GitHub's Markdown,
# tables included) and installed with the programs: /usr/share/doc/veltrane/guide/ on Linux,
# guide\ beside the programs on Windows, the Chinese pages in guide/zh_CN/. Help, "User Guide"
# opens the index.html of the run's language. Without
# cmark-gfm (scripts/setup.sh installs it) the build goes on without the HTML.
include(GNUInstallDirs)

find_program(VELTRANE_CMARK_GFM cmark-gfm)
if(NOT VELTRANE_CMARK_GFM)
  message(STATUS "cmark-gfm not found: the user guide's HTML is not made (docs/guide/ stays Markdown)")
  return()
endif()

set(guide_source ${PROJECT_SOURCE_DIR}/docs/guide)
set(guide_html ${PROJECT_BINARY_DIR}/docs/guide)
file(GLOB guide_pictures CONFIGURE_DEPENDS ${guide_source}/pictures/*.png)
set(outputs)
# The guide of each language: English in guide/, the others' pages (docs/guide/<language>/,
# the same names) in guide/<language>/, with their own pictures where they have them and the
# English ones where not.
foreach(language IN ITEMS en zh_CN)
  if(language STREQUAL "en")
    set(pages_source ${guide_source})
    set(pages_html ${guide_html})
  else()
    set(pages_source ${guide_source}/${language})
    set(pages_html ${guide_html}/${language})
  endif()
  file(GLOB guide_pages CONFIGURE_DEPENDS ${pages_source}/*.md)
  foreach(page ${guide_pages})
    get_filename_component(name ${page} NAME_WE)
    if(name STREQUAL "README")
      set(name index)
    endif()
    set(html ${pages_html}/${name}.html)
    add_custom_command(OUTPUT ${html}
      COMMAND ${CMAKE_COMMAND} -DCMARK=${VELTRANE_CMARK_GFM} -DPAGE=${page} -DOUT=${html}
              -DLANGUAGE=${language} -P ${CMAKE_CURRENT_LIST_DIR}/guide_page.cmake
      DEPENDS ${page} ${CMAKE_CURRENT_LIST_DIR}/guide_page.cmake
      VERBATIM)
    list(APPEND outputs ${html})
  endforeach()
  if(NOT guide_pages)
    continue()
  endif()
  foreach(picture ${guide_pictures})
    get_filename_component(name ${picture} NAME)
    if(EXISTS ${pages_source}/pictures/${name})
      set(picture ${pages_source}/pictures/${name})
    endif()
    add_custom_command(OUTPUT ${pages_html}/pictures/${name}
      COMMAND ${CMAKE_COMMAND} -E copy ${picture} ${pages_html}/pictures/${name}
      DEPENDS ${picture}
      VERBATIM)
    list(APPEND outputs ${pages_html}/pictures/${name})
  endforeach()
endforeach()
add_custom_target(veltrane_user_guide ALL DEPENDS ${outputs})

if(WIN32)
  set(guide_destination guide)
else()
  set(guide_destination ${CMAKE_INSTALL_DATADIR}/doc/veltrane/guide)
endif()
install(DIRECTORY ${guide_html}/ DESTINATION ${guide_destination})

# Precompiled headers: the standard library, Qt and GoogleTest headers that most files
# include are parsed once per build tree instead of once per file. Four shared headers in
# cmake/pch/, each built once by a holder target and reused by every target of its kind:
#   core          std + Qt Core                 libraries and programs without widgets
#   widgets       core + Qt Gui and Widgets     widget libraries, the program, benchmarks
#   test          core + GoogleTest             test binaries without widgets
#   test_widgets  widgets + GoogleTest          test binaries that make windows
# The kind follows from what a target links (directly or through other targets), so a
# library that may use Qt Core only never gets widget headers for free; a target without Qt
# gets none.
#
# veltrane_precompile_headers(), called at the end of the top CMakeLists.txt, gives every
# target of the tree its header: a new library, program or test needs no line for it. A
# target that must not use one sets the property VELTRANE_NO_PCH.
#
# GCC only: GCC takes a shared header as long as the macros it looks at are the same, while
# Clang refuses one built with other definitions than the target's. The fuzz build (Clang)
# compiles without them.
#
# With a precompiled header, GCC 12 at -O2 reports -Warray-bounds and -Wstringop-overflow on
# libstdc++'s string code inlined into test bodies (std::string(...) + "..."), which it does
# not report without one: optimised test binaries are compiled without those two warnings.
# Libraries and programs keep them.

set(_veltrane_pch_dir ${CMAKE_CURRENT_LIST_DIR}/pch)

function(_veltrane_pch_holder kind)
  add_library(veltrane_pch_${kind} OBJECT ${_veltrane_pch_dir}/empty.cpp)
  target_link_libraries(veltrane_pch_${kind} PRIVATE ${ARGN})
  target_precompile_headers(veltrane_pch_${kind} PRIVATE ${_veltrane_pch_dir}/${kind}.h)
  set_target_properties(veltrane_pch_${kind} PROPERTIES VELTRANE_NO_PCH ON AUTOMOC OFF)
endfunction()

# Every target that `target` links, directly or through others.
function(_veltrane_link_closure target out)
  set(seen "")
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    if(NOT TARGET ${current} OR current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    get_target_property(imported ${current} IMPORTED)
    if(imported OR type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(links ${current} LINK_LIBRARIES)
    endif()
    foreach(link IN LISTS links)
      if(link MATCHES "^\\$<LINK_ONLY:(.+)>$")
        set(link ${CMAKE_MATCH_1})
      endif()
      if(NOT link MATCHES "^\\$<" AND TARGET ${link})
        get_target_property(aliased ${link} ALIASED_TARGET)
        if(aliased)
          set(link ${aliased})
        endif()
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(_veltrane_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    _veltrane_targets_below(${subdir} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(veltrane_precompile_headers)
  if(NOT VELTRANE_PCH)
    return()
  endif()
  _veltrane_pch_holder(core Qt6::Core)
  _veltrane_pch_holder(widgets Qt6::Widgets)
  if(VELTRANE_TESTS)
    _veltrane_pch_holder(test Qt6::Core GTest::gtest GTest::gmock)
    _veltrane_pch_holder(test_widgets Qt6::Widgets GTest::gtest GTest::gmock)
  endif()

  _veltrane_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(skip ${target} VELTRANE_NO_PCH)
    if(skip OR NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    _veltrane_link_closure(${target} links)
    set(qt OFF)
    set(widgets OFF)
    set(test OFF)
    foreach(link IN LISTS links)
      if(link STREQUAL "Qt6::Core")
        set(qt ON)
      elseif(link STREQUAL "Qt6::Widgets")
        set(widgets ON)
      elseif(link MATCHES "^(GTest::|gtest|gmock)")  # gtest, gmock: built from sources
        set(test ON)
      endif()
    endforeach()
    # The headers hold Qt and are built position-independent as Qt wants: a target that does
    # not link Qt takes none.
    if(NOT qt)
      continue()
    elseif(test AND widgets)
      set(kind test_widgets)
    elseif(test)
      set(kind test)
    elseif(widgets)
      set(kind widgets)
    else()
      set(kind core)
    endif()
    target_precompile_headers(${target} REUSE_FROM veltrane_pch_${kind})
    if(test AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
      target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow)
    endif()
  endforeach()
endfunction()

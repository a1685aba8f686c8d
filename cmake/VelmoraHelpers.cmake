# Small helpers shared by every area.
#
# velmora_add_area(<target> [DIRS <dir>...] [TOP_DIRS <dir>...] [FILES <generated>...] [DEPS <lib>...])
#   A static library of every source under the given folders (DIRS recursively, TOP_DIRS only the files
#   directly inside), plus generated sources (FILES). An area is named by its folders alone: a source
#   belongs to exactly one area, which velmora_check_area_coverage() verifies for a whole tree.
#   Areas link only what they use, so tests link only what they test.
#
# velmora_check_area_coverage(<dir>)
#   Fails the configure step when a source under <dir> belongs to no area or to more than one.
#
# velmora_add_test_area(<name> DIRS <dir>... LIBS <lib>...)
#   One Qt Test executable for a test area; each test class declared with
#   VH_TEST_CLASS(Name) in its sources becomes its own CTest entry, so classes run in parallel.

set(VELMORA_PCH_HEADERS
  <QtCore/QObject> <QtCore/QString> <QtCore/QList> <QtCore/QHash> <QtCore/QVariant>
  <QtCore/QTimer> <QtCore/QDateTime> <QtCore/QPointer> <nlohmann/json.hpp>)

function(velmora_collect_sources out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      "${dir}/*.cpp" "${dir}/*.h" "${dir}/*.hpp")
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# AUTOMOC does not rescan when a glob brings a new file into an existing build tree:
# when the source list changed since the last configure, its stamp is dropped so it runs again.
function(velmora_autogen_follows_sources target)
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.list")
  string(REPLACE ";" "\n" content "${ARGN}")
  set(old "")
  if(EXISTS "${list_file}")
    file(READ "${list_file}" old)
  endif()
  if(NOT old STREQUAL content)
    file(WRITE "${list_file}" "${content}")
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
  endif()
endfunction()

function(velmora_add_area target)
  cmake_parse_arguments(A "" "" "DIRS;TOP_DIRS;DEPS;FILES" ${ARGN})
  velmora_collect_sources(srcs ${A_DIRS})
  foreach(dir IN LISTS A_TOP_DIRS)
    file(GLOB found CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h" "${dir}/*.hpp")
    list(APPEND srcs ${found})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY VELMORA_AREA_SOURCES ${srcs})
  list(APPEND srcs ${A_FILES})
  if(NOT srcs)
    # An area whose first file has not landed yet still gives a target to link.
    set(stub "${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp")
    file(WRITE "${stub}" "// empty area\n")
    set(srcs "${stub}")
  endif()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/app")
  target_link_libraries(${target} PUBLIC ${A_DEPS})
  target_precompile_headers(${target} PRIVATE ${VELMORA_PCH_HEADERS})
  velmora_autogen_follows_sources(${target} ${srcs})
endfunction()

function(velmora_check_area_coverage dir)
  velmora_collect_sources(all ${dir})
  get_property(claimed GLOBAL PROPERTY VELMORA_AREA_SOURCES)
  set(problems)
  foreach(src IN LISTS all)
    list(FIND claimed "${src}" first)
    if(first EQUAL -1)
      list(APPEND problems "  in no area: ${src}")
      continue()
    endif()
    set(rest ${claimed})
    list(REMOVE_AT rest ${first})
    list(FIND rest "${src}" second)
    if(NOT second EQUAL -1)
      list(APPEND problems "  in two areas: ${src}")
    endif()
  endforeach()
  if(problems)
    string(REPLACE ";" "\n" text "${problems}")
    message(FATAL_ERROR "Every source belongs to exactly one area (name its folder in an area):\n${text}")
  endif()
endfunction()

function(velmora_add_test_area name)
  cmake_parse_arguments(A "" "" "DIRS;LIBS;FILES;LABELS" ${ARGN})
  velmora_collect_sources(srcs ${A_DIRS})
  list(APPEND srcs ${A_FILES})
  if(NOT srcs)
    return()
  endif()
  set(exe "tests_${name}")
  add_executable(${exe} ${srcs})
  target_link_libraries(${exe} PRIVATE velmora_test_support ${A_LIBS})
  target_precompile_headers(${exe} PRIVATE ${VELMORA_PCH_HEADERS} <QtTest/QtTest>)
  velmora_autogen_follows_sources(${exe} ${srcs})
  set(classes)
  foreach(src IN LISTS srcs)
    file(STRINGS "${src}" lines REGEX "^VH_TEST_CLASS\\([A-Za-z0-9_]+\\)")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^VH_TEST_CLASS\\(([A-Za-z0-9_]+)\\).*" "\\1" cls "${line}")
      list(APPEND classes ${cls})
    endforeach()
  endforeach()
  foreach(cls IN LISTS classes)
    add_test(NAME "${name}.${cls}" COMMAND ${exe} ${cls})
    set_tests_properties("${name}.${cls}" PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VELMORA_SOURCE_DIR=${PROJECT_SOURCE_DIR};VELMORA_BINARY_DIR=${PROJECT_BINARY_DIR};LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;ASAN_OPTIONS=detect_leaks=1:detect_odr_violation=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
      TIMEOUT 300
      LABELS "${name};${A_LABELS}")
  endforeach()
endfunction()

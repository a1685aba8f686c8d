# Small helpers shared by every area.
#
# velmora_add_area(<target> DIRS <dir>... [DEPS <lib>...])
#   A static library of every source under the given folders (recursively).
#   Areas link only what they use, so tests link only what they test.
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
  cmake_parse_arguments(A "" "" "DIRS;DEPS;FILES;EXCLUDE" ${ARGN})
  velmora_collect_sources(srcs ${A_DIRS})
  list(APPEND srcs ${A_FILES})
  foreach(ex IN LISTS A_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ex}")
  endforeach()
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

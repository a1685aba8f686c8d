# Small helpers shared by every area.
#
# velmora_add_area(<target> [DIRS <dir>...] [TOP_DIRS <dir>...] [FILES <generated>...] [DEPS <lib>...]
#                  [PCH_FROM <area>])
#   A static library of every source under the given folders (DIRS recursively, TOP_DIRS only the files
#   directly inside), plus generated sources (FILES). An area is named by its folders alone: a source
#   belongs to exactly one area, which velmora_check_area_coverage() verifies for a whole tree.
#   Areas link only what they use, so tests link only what they test. PCH_FROM names an area
#   compiled with the same flags whose precompiled header this one uses.
#
# velmora_check_area_coverage(<dir>)
#   Fails the configure step when a source under <dir> belongs to no area or to more than one.
#
# velmora_add_test_area(<name> DIRS <dir>... LIBS <lib>... [PCH_FROM <exe>] [OWN_PCH])
#   One Qt Test executable for a test area; each test class declared with
#   VH_TEST_CLASS(Name) in its sources becomes its own CTest entry, so classes run in parallel.
#   Without PCH_FROM it uses the precompiled header of VELMORA_TEST_PCH_FROM when that is set
#   (tests/CMakeLists.txt), else its own; OWN_PCH gives it its own (a library it links adds a
#   language option, such as -pthread, that a shared header would have to match).

# The JSON header comes with the declaration that its document type is compiled once, in the core,
# and with the uses most units make of it (instantiated once in the precompiled header instead of
# in every unit); the coroutine task is used by most units too.
set(VELMORA_PCH_QT_HEADERS
  <QtCore/QObject> <QtCore/QString> <QtCore/QList> <QtCore/QHash> <QtCore/QVariant>
  <QtCore/QTimer> <QtCore/QDateTime> <QtCore/QPointer>)
set(VELMORA_PCH_HEADERS ${VELMORA_PCH_QT_HEADERS} <core/utils/json_instance.h> <core/utils/json_common_uses.h>
  <QCoro/QCoroTask>)

# The precompiled header of a target, or that of another target compiled with the same flags
# (PCH_FROM), which then serves both.
function(velmora_precompile target from)
  if(from)
    target_precompile_headers(${target} REUSE_FROM ${from})
  else()
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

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
  cmake_parse_arguments(A "NO_PCH" "PCH_FROM" "DIRS;TOP_DIRS;DEPS;FILES" ${ARGN})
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
  if(NOT A_NO_PCH)
    velmora_precompile(${target} "${A_PCH_FROM}" ${VELMORA_PCH_HEADERS})
  endif()
  velmora_autogen_follows_sources(${target} ${srcs})
  velmora_unity_groups(${target})
endfunction()

# A feature area linked whole into data/modules/velmora_<name>.so, which exports only its entry
# routine velmora_<name>_module and is loaded the first time the feature is needed
# (core/platform/app_module.h).
function(velmora_add_module name)
  set(stub "${CMAKE_CURRENT_BINARY_DIR}/${name}_module.cpp")
  file(WRITE "${stub}" "// data/modules/velmora_${name}.so is velmora_${name} linked whole.\n")
  set(exports "${CMAKE_CURRENT_BINARY_DIR}/${name}_module_exports.map")
  file(WRITE "${exports}" "{\n  global: velmora_${name}_module;\n  local: *;\n};\n")
  add_library(velmora_${name}_module MODULE "${stub}")
  target_link_libraries(velmora_${name}_module PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,velmora_${name}>")
  set_target_properties(velmora_${name}_module PROPERTIES
    PREFIX "" OUTPUT_NAME "velmora_${name}" SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/data/modules"
    CXX_VISIBILITY_PRESET hidden)
  target_link_options(velmora_${name}_module PRIVATE "LINKER:--version-script=${exports}")
  set_property(TARGET velmora_${name}_module APPEND PROPERTY LINK_DEPENDS "${exports}")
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

# The sanitizers' settings of every test process (and of the programs a test starts, which inherit
# them). intercept_tls_get_addr=0: the runtime's __tls_get_addr interceptor of this Clang takes a
# dynamic TLS block that happens to start 16 bytes past a page boundary for one with the header of
# an old C library, reads the two words before it as a range, and the leak checker's tracer then
# faults on that range at exit ("Tracer caught signal 11") after every test passed. Without the
# interceptor the blocks are found through the threads' own TLS, which the checker scans anyway.
set(VELMORA_TEST_SANITIZER_ENV
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;ASAN_OPTIONS=detect_leaks=1:detect_odr_violation=0:intercept_tls_get_addr=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

function(velmora_add_test_area name)
  cmake_parse_arguments(A "OWN_PCH" "PCH_FROM" "DIRS;LIBS;FILES;LABELS" ${ARGN})
  velmora_collect_sources(srcs ${A_DIRS})
  list(APPEND srcs ${A_FILES})
  if(NOT srcs)
    return()
  endif()
  set(exe "tests_${name}")
  add_executable(${exe} ${srcs})
  target_link_libraries(${exe} PRIVATE velmora_test_support ${A_LIBS})
  # A test executable is linked at a fixed address: it is never shipped, and a position-independent
  # one of this size carries over 100 MB of relocations that every one of the suite's processes
  # applies at start, touching each page of its data before the first test runs.
  target_link_options(${exe} PRIVATE -no-pie)
  if(NOT A_PCH_FROM AND NOT A_OWN_PCH AND VELMORA_TEST_PCH_FROM)
    set(A_PCH_FROM ${VELMORA_TEST_PCH_FROM})
  endif()
  velmora_precompile(${exe} "${A_PCH_FROM}" ${VELMORA_PCH_HEADERS} <QtTest/QtTest>)
  velmora_autogen_follows_sources(${exe} ${srcs})
  velmora_unity_groups(${exe})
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
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VELMORA_SOURCE_DIR=${PROJECT_SOURCE_DIR};VELMORA_BINARY_DIR=${PROJECT_BINARY_DIR};${VELMORA_TEST_SANITIZER_ENV}"
      TIMEOUT 300
      LABELS "${name};${A_LABELS}")
  endforeach()
endfunction()

# velmora_unity_groups(<target>)
#   Compiles the target's sources a few at a time as one unit each (cmake/unity_groups.py picks the
#   files that can share a unit without their file-local names meeting). Headers are then parsed
#   once a unit instead of once a file, which is most of the build's time. The groups follow the
#   sources' contents, so an edited source makes the next build configure again.
option(VELMORA_UNITY_BUILD "Compile neighbouring sources together (faster cold builds)" ON)
find_package(Python3 COMPONENTS Interpreter QUIET)
function(velmora_unity_groups target)
  if(NOT VELMORA_UNITY_BUILD OR NOT Python3_EXECUTABLE)
    return()
  endif()
  get_target_property(srcs ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(files)
  foreach(src IN LISTS srcs)
    if(NOT src MATCHES "\\.(cpp|cc|cxx)$" OR src MATCHES "^\\$<")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY "${dir}" NORMALIZE OUTPUT_VARIABLE abs)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${abs}" inside)
    if(inside AND EXISTS "${abs}")
      list(APPEND files "${abs}")
    endif()
  endforeach()
  if(NOT files)
    return()
  endif()
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_unity_sources.txt")
  set(out_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_unity_groups.txt")
  string(REPLACE ";" "\n" content "${files}")
  file(WRITE "${list_file}" "${content}\n")
  execute_process(
    COMMAND "${Python3_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/cmake/unity_groups.py" "${list_file}" "${out_file}"
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(WARNING "unity groups for ${target} failed; its sources compile one by one")
    return()
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${files} "${PROJECT_SOURCE_DIR}/cmake/unity_groups.py")
  file(STRINGS "${out_file}" lines)
  if(NOT lines)
    return()
  endif()
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^([^ ]+) (.*)$" "\\1" group "${line}")
    string(REGEX REPLACE "^([^ ]+) (.*)$" "\\2" path "${line}")
    set_property(SOURCE "${path}" TARGET_DIRECTORY ${target} PROPERTY UNITY_GROUP "${group}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # A type from a file's unnamed namespace used in a member of another file's type is fine here
  # (both are in one unit), so the warning that assumes a header would only be noise.
  target_compile_options(${target} PRIVATE $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>>:-Wno-subobject-linkage>)
endfunction()

# velmora_moc_without_compiler_headers()
#   Every target of the tree that runs AUTOMOC runs it through cmake/moc-launcher.in, which leaves
#   the compiler's built-in include folders out of moc's search path. Called once, at the end of the
#   top-level list file, when every target exists.
function(velmora_moc_without_compiler_headers)
  get_target_property(moc Qt6::moc LOCATION)
  set(patterns)
  foreach(dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    list(APPEND patterns "\"-I${dir}\"")
  endforeach()
  if(NOT moc OR NOT patterns)
    return()
  endif()
  list(JOIN patterns "|" VELMORA_MOC_DROPPED_PATTERNS)
  set(VELMORA_MOC "${moc}")
  set(launcher "${CMAKE_BINARY_DIR}/moc-launcher")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/moc-launcher.in" "${launcher}" @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                     WORLD_EXECUTE)
  _velmora_set_moc_launcher("${PROJECT_SOURCE_DIR}" "${launcher}")
endfunction()

function(_velmora_set_moc_launcher dir launcher)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc AND NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT type STREQUAL "UTILITY")
      set_property(TARGET ${target} PROPERTY AUTOMOC_EXECUTABLE "${launcher}")
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    _velmora_set_moc_launcher("${subdir}" "${launcher}")
  endforeach()
endfunction()

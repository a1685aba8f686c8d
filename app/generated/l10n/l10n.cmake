# The message catalogue S: the locale data under data/ is turned into C++ at build time.
# Generated files are rewritten only when their content changes, so editing one locale's texts
# recompiles only that locale's table, and code that includes the header is not rebuilt.
set(VELMORA_L10N_DATA_DIR "${CMAKE_CURRENT_SOURCE_DIR}/generated/l10n/data")
set(VELMORA_L10N_OUT_DIR "${CMAKE_CURRENT_BINARY_DIR}/generated/l10n")
set(VELMORA_L10N_TOOL "${PROJECT_SOURCE_DIR}/tools/l10n/l10n.py")
find_program(VELMORA_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT VELMORA_PYTHON)
  find_program(VELMORA_PYTHON NAMES python3 REQUIRED)
endif()

file(GLOB VELMORA_L10N_DATA CONFIGURE_DEPENDS "${VELMORA_L10N_DATA_DIR}/*.json")
execute_process(COMMAND "${VELMORA_PYTHON}" "${VELMORA_L10N_TOOL}" outputs
  OUTPUT_VARIABLE VELMORA_L10N_NAMES OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(VELMORA_L10N_GENERATED)
foreach(name IN LISTS VELMORA_L10N_NAMES)
  list(APPEND VELMORA_L10N_GENERATED "${VELMORA_L10N_OUT_DIR}/${name}")
endforeach()

add_custom_command(
  OUTPUT "${VELMORA_L10N_OUT_DIR}/generate.stamp"
  BYPRODUCTS ${VELMORA_L10N_GENERATED}
  COMMAND "${VELMORA_PYTHON}" "${VELMORA_L10N_TOOL}" generate --data "${VELMORA_L10N_DATA_DIR}"
          --out "${VELMORA_L10N_OUT_DIR}" --stamp "${VELMORA_L10N_OUT_DIR}/generate.stamp"
  DEPENDS ${VELMORA_L10N_DATA} "${VELMORA_L10N_TOOL}"
  COMMENT "Generating the message catalogue"
  VERBATIM)
add_custom_target(velmora_l10n_generate DEPENDS "${VELMORA_L10N_OUT_DIR}/generate.stamp")
# Nothing generated needs moc; scanning it would also tie moc to the generator. The tables do
# compile over the precompiled header: the catalogue's header they include brings Qt's, which took
# nearly all of a table's compile time.
set_source_files_properties(${VELMORA_L10N_GENERATED} PROPERTIES
  GENERATED ON SKIP_AUTOGEN ON)

velmora_add_area(velmora_l10n
  DIRS ${CMAKE_CURRENT_SOURCE_DIR}/generated/l10n
  FILES ${VELMORA_L10N_GENERATED}
  DEPS velmora_core ICU::uc ICU::i18n Qt6::Gui PCH_FROM velmora_core)
target_include_directories(velmora_l10n PUBLIC "${CMAKE_CURRENT_BINARY_DIR}")
add_dependencies(velmora_l10n velmora_l10n_generate)

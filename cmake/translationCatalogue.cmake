# Helpers of the translation checks (cmake -P scripts): lupdate's catalogue of one application
# library's sources (not its tests) and checks of one class's context in it.

# Runs lupdate over SOURCE_DIR and reads the catalogue it writes to TS_FILE into `out`.
function(translation_catalogue out)
  if(NOT LUPDATE)
    message(FATAL_ERROR "lupdate not found: scripts/setup installs Debian's qt6-l10n-tools")
  endif()
  file(GLOB sources "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/detail/*.h")
  file(REMOVE "${TS_FILE}")
  execute_process(
    COMMAND "${LUPDATE}" -silent -no-obsolete -locations none -I "${SOURCE_DIR}/../.." ${sources}
            -ts "${TS_FILE}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0 OR NOT EXISTS "${TS_FILE}")
    message(FATAL_ERROR "lupdate failed (${result}):\n${output}${errors}")
  endif()
  if("${output}${errors}" MATCHES "[Ww]arning|unknown namespace")
    message(FATAL_ERROR "lupdate warned:\n${output}${errors}")
  endif()
  file(READ "${TS_FILE}" catalogue)
  set(${out} "${catalogue}" PARENT_SCOPE)
endfunction()

# The part of the catalogue between the context's name and its end, into `out`.
function(translation_context out catalogue context)
  string(FIND "${catalogue}" "<name>${context}</name>" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no context ${context} in the catalogue")
  endif()
  string(SUBSTRING "${catalogue}" ${at} -1 rest)
  string(FIND "${rest}" "</context>" end)
  string(SUBSTRING "${rest}" 0 ${end} part)
  set(${out} "${part}" PARENT_SCOPE)
endfunction()

# A text as lupdate writes it between <source> and </source>.
function(translation_source out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "'" "&apos;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${out} "<source>${text}</source>" PARENT_SCOPE)
endfunction()

# Fails naming every text of the list variable `texts` the context part lacks; with NUMERUS, the
# texts must be numerus messages there.
function(translation_expect_texts part texts)
  cmake_parse_arguments(ARG "NUMERUS" "" "" ${ARGN})
  set(missing "")
  foreach(text IN LISTS ${texts})
    translation_source(source "${text}")
    if(ARG_NUMERUS)
      set(source "<message numerus=\"yes\">\n        ${source}")
    endif()
    string(FIND "${part}" "${source}" at)
    if(at EQUAL -1)
      list(APPEND missing "${text}")
    endif()
  endforeach()
  if(missing)
    message(FATAL_ERROR "texts missing from the context: ${missing}")
  endif()
endfunction()

# Fails naming every text of the list variable `texts` that the catalogue holds anywhere.
function(translation_expect_untranslated catalogue texts)
  set(found "")
  foreach(text IN LISTS ${texts})
    translation_source(source "${text}")
    string(FIND "${catalogue}" "${source}" at)
    if(NOT at EQUAL -1)
      list(APPEND found "${text}")
    endif()
  endforeach()
  if(found)
    message(FATAL_ERROR "texts that stay as they are reached the catalogue: ${found}")
  endif()
endfunction()

# Fails when the library's dynamic symbol table shows an implementation class, a data manager or a
# factory static, or lacks one of the names listed in EXPECTED (one demangled name per line), or
# shows one listed there after "!".
execute_process(COMMAND nm -D -C --defined-only ${LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" symbol_lines "${symbols}")

set(failures "")
foreach(line IN LISTS symbol_lines)
  if(line MATCHES "tqx_app::app_fbd::[A-Za-z_:]*(Impl\\b|DataMng\\b|g_obj|g_wp)")
    string(APPEND failures "  hidden name exported: ${line}\n")
  endif()
endforeach()

file(STRINGS ${EXPECTED} expected_names)
foreach(name IN LISTS expected_names)
  if(name STREQUAL "" OR name MATCHES "^#")
    continue()
  endif()
  if(name MATCHES "^!(.*)")
    string(FIND "${symbols}" "${CMAKE_MATCH_1}" position)
    if(NOT position EQUAL -1)
      string(APPEND failures "  internal name exported: ${CMAKE_MATCH_1}\n")
    endif()
    continue()
  endif()
  string(FIND "${symbols}" "${name}" position)
  if(position EQUAL -1)
    string(APPEND failures "  exported name missing: ${name}\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "exported symbols of ${LIBRARY}:\n${failures}")
endif()
message(STATUS "exported symbols of ${LIBRARY}: as expected")

# Run with cmake -P -DMODULE=<devpath.wasm> -DOUTPUT=<module.js>: writes the module as base64 in
# a script that sets ModuleBase64, which the page decodes and instantiates. A page opened from
# file:// may not fetch a file beside it; a script element may load one.
foreach(Variable IN ITEMS MODULE OUTPUT)
  if(NOT DEFINED ${Variable})
    message(FATAL_ERROR "${Variable} is not set")
  endif()
endforeach()
find_program(Base64 base64 REQUIRED)
execute_process(COMMAND "${Base64}" -w 0 "${MODULE}" OUTPUT_VARIABLE Encoded
                RESULT_VARIABLE Status)
if(NOT Status EQUAL 0)
  message(FATAL_ERROR "base64 of ${MODULE} failed: ${Status}")
endif()
string(STRIP "${Encoded}" Encoded)
file(WRITE "${OUTPUT}.tmp" "// Generated from devpath.wasm by web/embed_module.cmake.\n"
                           "var ModuleBase64 = \"${Encoded}\";\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")

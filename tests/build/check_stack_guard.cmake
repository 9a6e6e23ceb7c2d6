# Runs PROGRAM (through EMULATOR, its words separated by "|") with a short and
# a long text: the first must be copied and the program return, the second
# overruns the copy's buffer and the stack protector must end the program
# with the platform's status for that, 0xC0000409 (Wine passes its low byte
# on, 9).
string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} ${PROGRAM} short RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES "returned")
  message(FATAL_ERROR "${PROGRAM} did not return from copying a short text (status ${status}):\n${out}\n${err}")
endif()
execute_process(COMMAND ${emulator} ${PROGRAM} "a text far longer than the sixteen bytes it is copied to"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(out MATCHES "returned" OR NOT status MATCHES "^(9|-1073740791|3221226505)$")
  message(FATAL_ERROR "the stack protector did not end ${PROGRAM} (status ${status}):\n${out}\n${err}")
endif()

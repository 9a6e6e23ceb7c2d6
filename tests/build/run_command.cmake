# run(COMMAND...): runs the command and fails the script with its output when
# it exits with anything but 0; leaves its standard output in `output`.
function(run)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}\n${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

# expect_hidden_headers(BUILD_DIR): fails unless both targets of
# host_project/hidden_headers.cmake fail to build in BUILD_DIR, each for want
# of the header it includes (not for another fault), which a host cannot see.
function(expect_hidden_headers build_dir)
  foreach(form IN ITEMS source installed)
    execute_process(COMMAND ${CMAKE_COMMAND} --build "${build_dir}" --target hidden_header_${form}
      OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
    if(status EQUAL 0)
      message(FATAL_ERROR "a host reaches a header that is not installed (hidden_header_${form} compiled)")
    endif()
    if(NOT "${out}${err}" MATCHES "subtitle_container\\.h['\"]?(: No such file or directory| file not found)")
      message(FATAL_ERROR "hidden_header_${form} failed for another reason than the missing header:\n${out}\n${err}")
    endif()
  endforeach()
endfunction()

# expect_example_read(PROGRAM MODULE_PATTERN URL [EMULATOR...]): runs the
# tiny host built against the package over the example at URL and fails
# unless it names a module matching MODULE_PATTERN (a regular expression for
# the whole first line) and read the example's three chunks through it.
function(expect_example_read program module_pattern url)
  run(${ARGN} "${program}" "${url}")
  string(REPLACE "\r\n" "\n" output "${output}")  # a Windows program's text output
  if(NOT output MATCHES "^${module_pattern}\n1500 0\nlogging off\n3 chunks read and disposed of\n$")
    message(FATAL_ERROR "the host could not read the example through the module the package names: ${output}")
  endif()
endfunction()

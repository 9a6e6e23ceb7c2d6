# Checks that tools/install-packages installs what the build found: every file
# a configure step found (the compiler, the build tool, a package's header or
# CMake file) belongs to a package of the step's list, or to a package that a
# listed one depends on. So a new dependency cannot be left out of the list
# that a fresh machine installs from.
#
#   cmake -DSCRIPT=tools/install-packages -DSTEP=dev -DFOUND=a|b|c -P check_install_packages.cmake
#
# It also checks that the option may follow the step and that the script
# refuses a step it does not know.
cmake_policy(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/run_command.cmake")
foreach(variable IN ITEMS SCRIPT STEP FOUND)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()

run(bash "${SCRIPT}" --dry-run "${STEP}")
set(listing "${output}")
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(listed "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^([a-z0-9][a-z0-9+.:-]*) (installed|missing)$")
    message(FATAL_ERROR "a dry run printed an unexpected line: '${line}'")
  endif()
  list(APPEND listed "${CMAKE_MATCH_1}")
endforeach()
if(NOT listed)
  message(FATAL_ERROR "a dry run of step ${STEP} lists no package")
endif()

# The packages the listed ones depend on directly, by name.
set(dependencies "")
foreach(package IN LISTS listed)
  execute_process(COMMAND dpkg-query -W -f=\${Depends},\${Pre-Depends} "${package}"
    OUTPUT_VARIABLE depends ERROR_QUIET RESULT_VARIABLE status)
  if(status EQUAL 0)
    string(REGEX MATCHALL "[a-z0-9][a-z0-9+.-]+" names "${depends}")
    list(APPEND dependencies ${names})
  endif()
endforeach()

# The package owning `path`, or its real file's owner when the path itself is
# not shipped (an alternatives link such as /usr/bin/c++).
function(owner_of path result)
  set(candidates "${path}")
  file(REAL_PATH "${path}" real)
  list(APPEND candidates "${real}")
  foreach(candidate IN LISTS candidates)
    execute_process(COMMAND dpkg-query -S "${candidate}" OUTPUT_VARIABLE owners ERROR_QUIET RESULT_VARIABLE status)
    if(status EQUAL 0 AND owners MATCHES "^([^:,]+)")
      set(${result} "${CMAKE_MATCH_1}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${result} "" PARENT_SCOPE)
endfunction()

string(REPLACE "|" ";" found "${FOUND}")
set(problems "")
foreach(path IN LISTS found)
  owner_of("${path}" owner)
  if(owner STREQUAL "")
    string(APPEND problems "  ${path}: no Debian package owns it\n")
  elseif(NOT owner IN_LIST listed AND NOT owner IN_LIST dependencies)
    string(APPEND problems "  ${path}: from ${owner}, which step ${STEP} does not install\n")
  else()
    message(STATUS "${path}: ${owner}")
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "tools/install-packages ${STEP} misses what the build uses:\n${problems}")
endif()

# The option may follow the step as well.
run(bash "${SCRIPT}" "${STEP}" --dry-run)
if(NOT output STREQUAL listing)
  message(FATAL_ERROR "${SCRIPT} ${STEP} --dry-run lists otherwise: ${output}")
endif()

# A step it does not know is a usage error, and installs nothing.
execute_process(COMMAND bash "${SCRIPT}" --dry-run no-such-step
  RESULT_VARIABLE status OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
if(NOT status EQUAL 2 OR NOT listing STREQUAL "" OR NOT errors MATCHES "unknown step 'no-such-step'")
  message(FATAL_ERROR "an unknown step gave status ${status}, output '${listing}', errors '${errors}'")
endif()

# Fails unless each Windows file in FILES (separated by "|") is hardened as an
# optimised build makes it: loadable at any address (DYNAMIC_BASE), data not
# executable (NX_COMPAT), and stack-protected functions calling the project's
# own failure handler (__stack_chk_fail), so that no run-time DLL of the
# compiler's (libssp) is imported. Variables: OBJDUMP, FILES.
include("${CMAKE_CURRENT_LIST_DIR}/run_command.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/hardening_marks.cmake")

string(REPLACE "|" ";" FILES "${FILES}")
set(missing "")
foreach(file IN LISTS FILES)
  get_filename_component(name "${file}" NAME)
  set(found "")
  run(${OBJDUMP} --private-headers --syms "${file}")
  string(REGEX MATCH "DllCharacteristics[^\n]*\n((\t+[A-Z_]+\n)*)" characteristics "${output}")
  foreach(flag DYNAMIC_BASE NX_COMPAT)
    expect_mark("${characteristics}" "\t${flag}\n" ${flag} "no ${flag}")
  endforeach()
  expect_mark("${output}" " ___stack_chk_fail\n" __stack_chk_fail "no stack protector (__stack_chk_fail)")
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${output}")
  string(TOLOWER "${imports}" lower)
  if(lower MATCHES "libssp")
    list(APPEND missing "${name}: imports the compiler's stack protector run-time")
  endif()
  report_marks()
endforeach()
fail_unless_hardened()

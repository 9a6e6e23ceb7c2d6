# What the hardening checks share. Each works on the caller's `name` (the
# file's name), `found` (the marks seen in it) and `missing` (every problem of
# every file so far).

# Adds `mark` to `found` when `text` matches `pattern`, and else
# "NAME: PROBLEM" to `missing`.
function(expect_mark text pattern mark problem)
  if(text MATCHES "${pattern}")
    list(APPEND found "${mark}")
    set(found "${found}" PARENT_SCOPE)
  else()
    list(APPEND missing "${name}: ${problem}")
    set(missing "${missing}" PARENT_SCOPE)
  endif()
endfunction()

# Prints the marks found in the file.
function(report_marks)
  list(JOIN found ", " marks)
  message(STATUS "${name}: ${marks}")
endfunction()

# Fails the script with every problem found.
function(fail_unless_hardened)
  if(missing)
    list(JOIN missing "\n" problems)
    message(FATAL_ERROR "not hardened:\n${problems}")
  endif()
endfunction()

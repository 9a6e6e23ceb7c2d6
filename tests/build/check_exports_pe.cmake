# Fails unless the DLL MODULE exports exactly EXPORTS (names in the order of
# its export table, separated by "|"; by default _getPlugin) and imports only
# KERNEL32, msvcrt and SHLWAPI.
if(NOT DEFINED EXPORTS)
  set(EXPORTS "_getPlugin")
endif()
string(REPLACE "|" ";" EXPORTS "${EXPORTS}")
include("${CMAKE_CURRENT_LIST_DIR}/run_command.cmake")
run(${OBJDUMP} -p ${MODULE})
set(dump "${output}")
# The export name table: lines "[ordinal] name" after "[Ordinal/Name Pointer] Table".
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n(([ \t]+\\[[ 0-9]+\\] [^\n]+\n)*)" table "${dump}")
# The names alone: a list element holding "]" would not split at ";".
string(REGEX REPLACE "[ \t]+\\[[ 0-9]+\\] ([^\n]+)\n" "\\1;" names "${CMAKE_MATCH_1}")
string(REGEX REPLACE ";$" "" names "${names}")
if(NOT names STREQUAL EXPORTS)
  message(FATAL_ERROR "the DLL exports [${names}], expected exactly [${EXPORTS}]")
endif()
# What every Windows host process has: no MinGW runtime DLL, and nothing that
# the compiler's helpers (such as the stack protector's) would bring in.
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
foreach(import IN LISTS imports)
  string(TOLOWER "${import}" lower)
  if(NOT lower MATCHES "^dll name: (kernel32|msvcrt|shlwapi)\\.dll$")
    message(FATAL_ERROR "the DLL imports more than KERNEL32, msvcrt and SHLWAPI: ${import}")
  endif()
endforeach()
message(STATUS "exports: ${names}; ${imports}")

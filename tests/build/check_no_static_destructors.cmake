# Fails when the module registers a destructor of a static object, to run
# while it unloads (a reference to __cxa_atexit or atexit). What the module
# keeps for the rest of the process lives in static storage and is never
# destroyed, and its other statics are constant data: on Windows the loader
# runs such destructors under its own lock, where nothing may unload a
# library or take a lock.
include("${CMAKE_CURRENT_LIST_DIR}/run_command.cmake")
run(${NM} -D --undefined-only ${MODULE})
string(REGEX MATCHALL "[^\n]+" lines "${output}")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^ *U " "" name "${line}")
  string(REGEX REPLACE "@.*" "" name "${name}")
  if(name STREQUAL "__cxa_atexit" OR name STREQUAL "atexit")
    message(FATAL_ERROR "the module registers static destructors to run at unload (it calls ${name})")
  endif()
endforeach()

# Fails when the module registers a destructor of a static object, to run
# while it unloads (a reference to __cxa_atexit or atexit). What the module
# keeps for the rest of the process lives in static storage and is never
# destroyed, and its other statics are constant data: on Windows the loader
# runs such destructors under its own lock, where nothing may unload a
# library or take a lock.
execute_process(COMMAND ${NM} -D --undefined-only ${MODULE}
  OUTPUT_VARIABLE symbols ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${MODULE}: ${errors}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^ *U " "" name "${line}")
  string(REGEX REPLACE "@.*" "" name "${name}")
  if(name STREQUAL "__cxa_atexit" OR name STREQUAL "atexit")
    message(FATAL_ERROR "the module registers static destructors to run at unload (it calls ${name})")
  endif()
endforeach()

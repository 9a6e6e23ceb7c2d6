# Fails when a table the host calls by position, or a host table the module
# calls, has a slot the operation list does not name: an operation added
# anywhere, even at the end of a table where it moves nothing listed, is one
# the other side does not know of. (boundary_slots_test checks that every
# listed operation sits in its slot; together they pin each table whole.)
# GCC lays out every class of a translation unit in its class dump, with each
# table's size: two words before the first slot, then one word a slot.
#   cmake -DCXX_COMPILER=g++ -DSOURCE_DIR=... -DSLOTS=boundary_slots.inc -DWORK_DIR=... -P check_slot_counts.cmake
include("${CMAKE_CURRENT_LIST_DIR}/run_command.cmake")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(dump "${WORK_DIR}/boundary_tables.class")
run(${CXX_COMPILER} -std=c++20 -fsyntax-only "-fdump-lang-class=${dump}"
    -I${SOURCE_DIR}/include ${SOURCE_DIR}/tests/build/boundary_tables.cc)
file(READ "${dump}" layout)

# The list's rows, counted per table.
file(STRINGS "${SLOTS}" rows REGEX "^SUB_SLOT\\(")
set(tables "")
foreach(row IN LISTS rows)
  string(REGEX REPLACE "^SUB_SLOT\\(([A-Za-z]+),.*" "\\1" table "${row}")
  if(NOT DEFINED listed_${table})
    set(listed_${table} 0)
    list(APPEND tables "${table}")
  endif()
  math(EXPR listed_${table} "${listed_${table}} + 1")
endforeach()

# The dump's name of each table's class (a template under the list's plain name).
set(class_Rect "Kelvo::Rect<int>")
set(class_StandardAllocator "Kelvo::StandardAllocator<char>")
set(failures "")
foreach(table IN LISTS tables)
  set(class "Kelvo::${table}")
  if(DEFINED class_${table})
    set(class "${class_${table}}")
  endif()
  string(REPLACE "<" "\\<" pattern "${class}")
  string(REPLACE ">" "\\>" pattern "${pattern}")
  if(NOT layout MATCHES "\nVtable for ${pattern}\n[^\n]*: ([0-9]+) entries")
    string(APPEND failures "\n  ${table}: not laid out in the dump (as ${class})")
    continue()
  endif()
  math(EXPR slots "${CMAKE_MATCH_1} - 2")
  if(NOT slots EQUAL listed_${table})
    string(APPEND failures "\n  ${table}: ${slots} slots, the list names ${listed_${table}}")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "tables that differ from the operation list (${SLOTS}):${failures}\n"
                      "An operation added to an interface header goes into that list and into the conformance "
                      "host's declaration of its table (tests/conformance/conformance_host.cc) too.")
endif()
list(LENGTH tables count)
message(STATUS "${count} tables, each with exactly the listed slots")

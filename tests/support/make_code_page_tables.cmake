# Writes the tables of the ICU stand-in's single-byte code pages (see
# icu_stand_in.cc) from ICU's own converters, through its uconv program: for
# each page of PAGES (names separated by "|"), the character ICU reads for each
# byte 80-FF, U+FFFD for a byte the page does not define. Fails unless ICU
# reads every byte below 80 as ASCII, which the stand-in assumes.
#
# cmake -DUCONV=/usr/bin/uconv -DPAGES="windows-1250|KOI8-R" -DOUTPUT=tables.inc
#       -P make_code_page_tables.cmake
string(REPLACE "|" ";" pages "${PAGES}")
get_filename_component(folder "${OUTPUT}" DIRECTORY)
set(bytes_file "${folder}/code_page_bytes.bin")
set(units_file "${folder}/code_page_units.bin")

# Every byte but 00, which a CMake string cannot hold.
set(bytes "")
foreach(byte RANGE 1 255)
  string(ASCII ${byte} character)
  string(APPEND bytes "${character}")
endforeach()
file(WRITE "${bytes_file}" "${bytes}")

set(rows "")
foreach(page IN LISTS pages)
  execute_process(COMMAND "${UCONV}" --from-callback substitute -f "${page}" -t UTF-16BE -o "${units_file}"
                          "${bytes_file}"
                  RESULT_VARIABLE status ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "uconv cannot read ${page}: ${error}")
  endif()
  file(READ "${units_file}" hex HEX)
  string(LENGTH "${hex}" length)
  if(NOT length EQUAL 1020)
    message(FATAL_ERROR "ICU reads the 255 bytes of ${page} as ${length} hexadecimal digits, not one unit (4 digits) a byte")
  endif()
  foreach(byte RANGE 1 127)
    math(EXPR at "(${byte} - 1) * 4")
    string(SUBSTRING "${hex}" ${at} 4 unit)
    math(EXPR ascii "${byte}" OUTPUT_FORMAT HEXADECIMAL)
    math(EXPR read "0x${unit}" OUTPUT_FORMAT HEXADECIMAL)
    if(NOT read STREQUAL ascii)
      message(FATAL_ERROR "ICU reads byte ${ascii} of ${page} as U+${unit}, not as ASCII")
    endif()
  endforeach()
  string(SUBSTRING "${hex}" 508 512 high)
  string(REGEX REPLACE "(....)" "0x\\1, " units "${high}")
  string(REGEX REPLACE ", $" "" units "${units}")
  string(APPEND rows "    {\"${page}\", {${units}}},\n")
endforeach()
file(REMOVE "${bytes_file}" "${units_file}")

file(WRITE "${OUTPUT}.partial"
  "// Generated from ICU's converters by tests/support/make_code_page_tables.cmake; do not edit.\n"
  "// Per code page: the character of each byte 80 to FF, 0xfffd where it defines none.\n"
  "constexpr SingleBytePage kSingleBytePages[] = {\n${rows}};\n")
file(RENAME "${OUTPUT}.partial" "${OUTPUT}")

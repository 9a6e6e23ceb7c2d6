# Two targets, built only when asked for, that include a header of the
# plug-in that is not installed through subcontainer::headers: one by its path
# below src/, as the plug-in's own sources write it, one as an installed
# header is written. Both must fail to compile; the build checks expect that.
foreach(form IN ITEMS "source|demux/subtitle_container.h" "installed|subcontainer/demux/subtitle_container.h")
  string(REPLACE "|" ";" form "${form}")
  list(GET form 0 name)
  list(GET form 1 header)
  add_library(hidden_header_${name} OBJECT EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/hidden_header.cc)
  target_link_libraries(hidden_header_${name} PRIVATE subcontainer::headers)
  target_compile_definitions(hidden_header_${name} PRIVATE HIDDEN_HEADER="${header}")
endforeach()

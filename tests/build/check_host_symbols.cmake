# Fails when the reference host carries plug-in code (a sign that it links
# subcore instead of loading the module), or when its symbols cannot be read.
include("${CMAKE_CURRENT_LIST_DIR}/run_command.cmake")
run(${NM} -C ${PROGRAM})
set(symbols "${output}")
# The host links the platform loader: its symbols prove the table was read.
if(NOT symbols MATCHES "Kelvo::platform::DynamicLibrary::load")
  message(FATAL_ERROR "no symbol of the platform loader in ${PROGRAM}: cannot judge its contents")
endif()
foreach(pluginCode IN ITEMS
    "Kelvo::SUBContainer" "Kelvo::SubtitleParserTemplate" "Kelvo::SubtitleContainer" "Kelvo::MediaBufferAllocator"
    "Kelvo::ModuleChunk" "Kelvo::PluginObject" "Kelvo::StreamBase" "Kelvo::Logger")
  string(FIND "${symbols}" "${pluginCode}" found)
  if(NOT found EQUAL -1)
    message(FATAL_ERROR "${PROGRAM} contains plug-in code: ${pluginCode}")
  endif()
endforeach()
if(symbols MATCHES " [A-Za-z] _getPlugin\n")
  message(FATAL_ERROR "${PROGRAM} defines or imports _getPlugin")
endif()

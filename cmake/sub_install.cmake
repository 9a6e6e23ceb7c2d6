# Installation: `cmake --install` puts the module, the logging library,
# subhost and the host-facing headers in the usual places, with a CMake
# package that offers the same three targets as this project offers a project
# that adds it with add_subdirectory:
#   subcontainer::headers  the headers a host compiles against, included as
#                          <subcontainer/plugin/plugin.h>; nothing to link
#   subcontainer::module   the plug-in module a host loads: $<TARGET_FILE:...>
#   subcontainer::logging  the logging library the module binds
# The package also names the installed module (subcontainer_MODULE) and the
# logging library's file the module binds (subcontainer_LOGGING_LIBRARY).
include(CMakePackageConfigHelpers)

# Every header in include/subcontainer is one a host compiles against: the
# interfaces it calls by position, the records and framework types that cross
# the boundary, and the logging library's entry points.
install(DIRECTORY include/subcontainer DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}" COMPONENT development
  FILES_MATCHING PATTERN "*.h")

# The logging library's file that carries its version, and the one its SONAME
# names, in the run-time component; its plain name, the link a program that
# links the library is built with, in the development one.
install(TARGETS subcontainer Kelvo_Logging subcontainer_headers EXPORT subcontainerTargets
  LIBRARY DESTINATION "${SUB_INSTALL_MODULE_DIR}" COMPONENT runtime NAMELINK_COMPONENT development
  RUNTIME DESTINATION "${SUB_INSTALL_MODULE_DIR}" COMPONENT runtime
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT development)
if(SUB_BUILD_SUBHOST)
  install(TARGETS subhost RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT runtime)
endif()

set(SUB_PACKAGE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/subcontainer")
install(EXPORT subcontainerTargets NAMESPACE subcontainer:: DESTINATION "${SUB_PACKAGE_DIR}" COMPONENT development)
configure_package_config_file(cmake/subcontainerConfig.cmake.in
  "${CMAKE_CURRENT_BINARY_DIR}/subcontainerConfig.cmake"
  INSTALL_DESTINATION "${SUB_PACKAGE_DIR}"
  PATH_VARS SUB_INSTALL_MODULE_DIR)
write_basic_package_version_file("${CMAKE_CURRENT_BINARY_DIR}/subcontainerConfigVersion.cmake"
  COMPATIBILITY SameMinorVersion ARCH_INDEPENDENT)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/subcontainerConfig.cmake"
              "${CMAKE_CURRENT_BINARY_DIR}/subcontainerConfigVersion.cmake"
        DESTINATION "${SUB_PACKAGE_DIR}" COMPONENT development)

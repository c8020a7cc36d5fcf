# Install rules: the library, its public headers, the platform stand-ins it links, a CMake package
# (find_package(app_fbd) gives app_fbd::app_fbd) and a pkg-config file.
include(CMakePackageConfigHelpers)

get_property(platform_targets GLOBAL PROPERTY APP_FBD_PLATFORM_TARGETS)
install(TARGETS app_fbd ${platform_targets}
  EXPORT app_fbdTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# include/dbms holds the inline database classes that only the library's own sources use.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  PATTERN dbms EXCLUDE)
install(EXPORT app_fbdTargets NAMESPACE app_fbd:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/app_fbd)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/app_fbdConfig.cmake.in
  ${PROJECT_BINARY_DIR}/app_fbdConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/app_fbd)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/app_fbdConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/app_fbdConfig.cmake ${PROJECT_BINARY_DIR}/app_fbdConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/app_fbd)

list(TRANSFORM platform_targets PREPEND "-l" OUTPUT_VARIABLE platform_link_flags)
list(JOIN platform_link_flags " " APP_FBD_PC_PLATFORM_LIBS)
configure_file(${PROJECT_SOURCE_DIR}/cmake/app_fbd.pc.in ${PROJECT_BINARY_DIR}/app_fbd.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/app_fbd.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

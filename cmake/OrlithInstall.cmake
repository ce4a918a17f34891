# OrlithInstall.cmake - what `cmake --install` puts beside the libraries and
# headers: the CMake package, the pkg-config file, the examples and the
# documents with the pictures they show. Everything is found relative to the
# installed tree, so any --prefix works.
include(CMakePackageConfigHelpers)

set(ORLITH_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Orlith)
install(EXPORT OrlithTargets NAMESPACE Orlith:: FILE OrlithTargets.cmake
  DESTINATION ${ORLITH_CMAKE_PACKAGE_DIR})
configure_package_config_file(cmake/OrlithConfig.cmake.in
  ${PROJECT_BINARY_DIR}/OrlithConfig.cmake
  INSTALL_DESTINATION ${ORLITH_CMAKE_PACKAGE_DIR} PATH_VARS CMAKE_INSTALL_DOCDIR)
# Before 1.0 only the same minor release keeps the interface.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(compatibility SameMinorVersion)
else()
  set(compatibility SameMajorVersion)
endif()
write_basic_package_version_file(${PROJECT_BINARY_DIR}/OrlithConfigVersion.cmake
  COMPATIBILITY ${compatibility})
install(FILES ${PROJECT_BINARY_DIR}/OrlithConfig.cmake ${PROJECT_BINARY_DIR}/OrlithConfigVersion.cmake
  DESTINATION ${ORLITH_CMAKE_PACKAGE_DIR})

# pkg-config: the prefix relative to the .pc file's directory, and CEGUI's
# include directories as system ones.
file(RELATIVE_PATH ORLITH_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" ORLITH_PC_TO_PREFIX ${ORLITH_PC_TO_PREFIX})
set(ORLITH_PC_CEGUI_SYSTEM_INCLUDES "")
foreach(directory IN LISTS CEGUI_INCLUDE_DIRS)
  string(APPEND ORLITH_PC_CEGUI_SYSTEM_INCLUDES " -isystem ${directory}")
endforeach()
configure_file(cmake/CEGUI-0-ORLITH.pc.in ${PROJECT_BINARY_DIR}/CEGUI-0-ORLITH.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/CEGUI-0-ORLITH.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(FILES examples/minimal.cpp examples/game_input.cpp examples/ship.png examples/pad_tour.input
  examples/CMakeLists.txt examples/Makefile DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# The README's links (docs/engine.md, docs/*.png, examples/) hold from here.
install(FILES LICENSE CHANGELOG.md README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
  FILES_MATCHING PATTERN "*.md" PATTERN "*.png")

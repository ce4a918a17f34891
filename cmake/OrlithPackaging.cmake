# OrlithPackaging.cmake - `cpack -G DEB` in the build directory makes one
# Debian package of what `cmake --install` puts under /usr: the engine, the
# renderer module, their headers and packages for CMake and pkg-config, the
# demo and the examples. Its Depends come from dpkg-shlibdeps, so they name
# the run-time libraries the binaries link (CEGUI, SDL2, SDL2_image, libpng,
# libjpeg, epoxy, the C and C++ run-times) and nothing of the build.
set(CPACK_PACKAGE_NAME orlith)
set(CPACK_PACKAGE_VENDOR "The Orlith developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "CEGUI renderer module for the Orlith 2D engine")
set(CPACK_PACKAGE_DESCRIPTION "CEGUI 0.8 draws its skinned GUI through the Orlith 2D engine (SDL2 and
OpenGL 3.3 core) inside the engine's frame loop. Contains the engine, the
renderer module, their headers, CMake and pkg-config files, examples and a demo.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Orlith developers")
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Building against the headers needs CEGUI's own; the examples use the
# TaharezLook skin from CEGUI's data package.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libcegui-mk2-dev, libcegui-mk2-data, pkg-config")
# Under a compositor that draws no decorations (GNOME, weston) SDL draws the
# window's title bar through libdecor, which needs this plugin: without it
# the window has none and stderr gets libdecor's two lines.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libdecor-0-plugin-1-cairo")
include(CPack)

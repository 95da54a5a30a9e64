# SPDX-License-Identifier: MIT
# The Debian package: `cpack -G DEB` in a build folder configured for /usr
# (`cmake --preset package`). It holds everything `cmake --install` installs,
# the Debian changelog and copyright, and a postrm that removes the settings
# store on purge.
set(TESSALY_MAINTAINER "Tessaly maintainers <maintainers@users.noreply.c-seed-06d39f1e.example>")

# The Debian changelog of this native package, dated by SOURCE_DATE_EPOCH
# when it is set (reproducible builds), else by the configure time.
string(TIMESTAMP TESSALY_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(debian/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  COMMAND gzip -9n -c ${CMAKE_CURRENT_BINARY_DIR}/changelog > ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog)
add_custom_target(tessaly_debian_changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${TESSALY_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME tessaly)
set(CPACK_PACKAGE_VENDOR "Tessaly")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TESSALY_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find the commercial breaks in TV recordings")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Tessaly listens to the audio of a television recording and finds its
commercial breaks from short silences and changes between mono and stereo.
.
This package contains tessaly-cut, which decodes any recording FFmpeg reads
and writes the programme and commercial segments as JSON, EDL, chapters,
CSV, frame-numbered lists, VDR marks or an SVG picture, also beside each
recording under the names media centres look for; the in-place audio filter
module it runs, which host applications create by class ID; the GStreamer
element tessalycut; tessaly-regsvr, which registers the filter; a demo
recording maker; and the headers, CMake and pkg-config files for building
host applications.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_SOURCE_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
configure_file(debian/cpack_options.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/cpack_options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/cpack_options.cmake)
include(CPack)

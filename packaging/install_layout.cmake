# SPDX-License-Identifier: MIT
# Where each component installs, in the GNU layout. Every component's own
# CMakeLists.txt installs its files into the directory named here, so a new
# component (a GStreamer plugin, say) adds one variable and one install rule.
#
# Paths are relative to the install prefix so that `cmake --install --prefix`
# and a moved prefix work; the tools find the filter module through the
# relative path from their own directory.
include(GNUInstallDirs)

# The filter module (libtessaly_filter.so) and an optional Pentrio.cfg next to it.
set(TESSALY_INSTALL_MODULEDIR "${CMAKE_INSTALL_LIBDIR}/tessaly")
# GStreamer's plugin directory.
set(TESSALY_INSTALL_GSTREAMER_PLUGINDIR "${CMAKE_INSTALL_LIBDIR}/gstreamer-1.0")
# The public headers, included as <tessaly/...>.
set(TESSALY_INSTALL_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}/tessaly")
# find_package(Tessaly) and pkg-config.
set(TESSALY_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/Tessaly")
set(TESSALY_INSTALL_PKGCONFIGDIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
# README, changelog and the copyright file.
set(TESSALY_INSTALL_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/tessaly")
set(TESSALY_INSTALL_MAN1DIR "${CMAKE_INSTALL_MANDIR}/man1")

# The filter module's directory as seen from the tools' directory.
file(RELATIVE_PATH TESSALY_MODULEDIR_FROM_BINDIR
     "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_PREFIX}/${TESSALY_INSTALL_MODULEDIR}")
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(TESSALY_MODULEDIR_FROM_BINDIR "${CMAKE_INSTALL_LIBDIR}/tessaly")
endif()

# The machine-wide settings store: /var/lib/tessaly/settings for a system
# installation in /usr, below the prefix for any other. Installing creates it;
# a root given by hand is left to whoever chose it.
set(TESSALY_SETTINGS_ROOT_DEFAULT ""
    CACHE PATH "Machine-wide root of the settings store (empty: follow the install prefix)")
if(TESSALY_SETTINGS_ROOT_DEFAULT STREQUAL "")
  if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(TESSALY_INSTALL_SETTINGSDIR "/var/lib/tessaly/settings")
    set(TESSALY_SETTINGS_ROOT_DEFAULT "/var/lib/tessaly/settings")
  else()
    set(TESSALY_INSTALL_SETTINGSDIR "var/lib/tessaly/settings")
    set(TESSALY_SETTINGS_ROOT_DEFAULT "${CMAKE_INSTALL_PREFIX}/var/lib/tessaly/settings")
  endif()
endif()

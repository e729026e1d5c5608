# Release packages, made with CPack (scripts/package.sh runs it):
#   - Linux: a Debian package of the library, its header, pkg-config and
#     CMake files, the chart component and zav;
#   - Windows: a ZIP of both builds, x86/ and x64/, each with ZAVLIB.DLL, its
#     import library and module definition, the header and zav.exe (the
#     64-bit tree's configuration packs both trees).
set(CPACK_PACKAGE_NAME zavlib)
set(CPACK_PACKAGE_VENDOR zavlib)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Table operations on delimited text held in the host's buffer")
set(CPACK_PACKAGE_CONTACT "zavlib developers")
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION libs)
  # The dependencies (cairo, fontconfig, the C++ runtime) from the binaries.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)

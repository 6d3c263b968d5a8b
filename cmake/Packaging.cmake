# The Debian package, made with CPack (scripts/package.sh): kelvaro_VERSION_ARCH.deb,
# installing under /usr, its library dependencies found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvaro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Kelvaro)
set(CPACK_PACKAGE_CONTACT "Kelvaro <support@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "repair damaged ZIP archives")
set(CPACK_PACKAGE_DESCRIPTION
  "Tarnwick scans damaged ZIP archives for the headers of their entries, rebuilds their list \
of entries and saves every entry that can still be read, checking each file against its \
CRC-32. tarnwick-cli does the same from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The log viewer, the help and Open Folder go through xdg-open; the Nautilus
# extension needs python3-nautilus, which only Nautilus users want.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-nautilus")
include(CPack)

# `cpack -G DEB` (scripts/build-deb.sh): quillcart_<version>_<arch>.deb from
# the install rules, with its dependencies as Debian package names found by
# dpkg-shlibdeps (dpkg-dev).
set(CPACK_PACKAGE_NAME quillcart)
set(CPACK_PACKAGE_VENDOR "Oxmoor, Inc.")
set(CPACK_PACKAGE_CONTACT "Quillcart Support <support@quillcart.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Store buttons, checkout pages and store settings for a hosted shopping cart")
set(CPACK_PACKAGE_DESCRIPTION
  "Quillcart turns ordinary web pages into a shop front for a hosted shopping-cart service: it inserts and edits store buttons, generates checkout pages, converts pages between editors' button markup and configures the merchant's store on the service. It comes with its page editor, the floating toolbar, a command-line tool and a local stand-in for the service.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
# The installed service files name the editor under the package's prefix.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libzovcust.so is the package's own, found through the programs' RPATH.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
# Opening pages in the browser, and the session bus the editor and the
# toolbar meet on.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, dbus-user-session | dbus-x11")

set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)

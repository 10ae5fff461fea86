# The .deb of the product (cpack -G DEB in a build folder): everything the install
# rules place, with the runtime Depends computed from the programs' libraries.
set(DQ5_PACKAGE_CONTACT "DQ5 PC software team <dq5-pc@localhost>" CACHE STRING
    "Maintainer named in the package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dq5)
set(CPACK_PACKAGE_VENDOR "DQ5 PC software team")
set(CPACK_PACKAGE_CONTACT "${DQ5_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "PC software for the DQ5 karaoke audio processor")
set(CPACK_PACKAGE_DESCRIPTION
    "Sonavel, the editor of the DQ5 processor's settings and presets over USB, serial\n\
or TCP; Flashwell, its firmware updater (Chinese and English); dq5ctl, the same\n\
work from scripts; and dq5sim, a simulated processor for trying them out.")
# Installed with DESTDIR, so install-time paths (the desktop entries') are the final ones.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Chinese text needs a CJK font; the help document opens in the desktop's viewer.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    "${PROJECT_SOURCE_DIR}/packaging/debian/postinst;${PROJECT_SOURCE_DIR}/packaging/debian/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)

# The Debian package, built with "cpack -G DEB" (scripts/package).  Its
# dependencies come from the shared libraries the program and the plug-ins
# link (dpkg-shlibdeps); the desktop's own triggers update the menu, MIME
# and icon caches, so the package needs no maintainer scripts.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME koyomaru)
set(CPACK_PACKAGE_VENDOR "Koyomaru developers")
set(CPACK_PACKAGE_CONTACT "${KOYOMARU_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "print a one-month calendar onto a picture")
# The synopsis is the summary above; CPack indents these lines and marks
# the empty one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Koyomaru draws a month's calendar, or a one-line memo, onto a picture:
Japanese numeral and heading styles, the colours of weekdays, Saturdays
and holidays, a drop shadow, rokuyo labels, and holiday and schedule
names from plain text lists. It reads BMP, JPEG, PNG, icon, MAG and Q0
pictures, and GIF, TIFF and WebP through its picture plug-ins, and saves
BMP, JPEG or PNG. A batch mode renders calendars from scripts.

The user interface is in Japanese and English.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KOYOMARU_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KOYOMARU_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's Wayland platform is a plug-in, which no library dependency brings:
# without it a Wayland session would run the windows through XWayland, or
# not at all where there is none.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-wayland")
# The calendar's Japanese text needs Japanese fonts (settings name both a
# gothic and a mincho face); Qt's own dialogs speak Japanese with Qt's
# translations.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-ipafont-gothic | fonts-japanese-gothic, fonts-ipafont-mincho | fonts-japanese-mincho, qt6-translations-l10n")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)

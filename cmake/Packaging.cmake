# What `cmake --install` puts beside the program so that desktops list it, and the Debian
# package CPack builds from the same rules (`cpack -G DEB` in the build tree).

include(GNUInstallDirs)

set(QIRNWOSK_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

install(FILES ${QIRNWOSK_PACKAGING_DIR}/qirnwosk.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The icon is drawn at 32 x 32; the bigger sizes are its whole-multiple upscales
# (packaging/make-icons.py), so menus and launchers show square pixels, not a blur.
install(FILES ${PROJECT_SOURCE_DIR}/resources/images/mainicon.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps RENAME qirnwosk.png)
foreach(size 64 128 256)
  install(FILES ${QIRNWOSK_PACKAGING_DIR}/icons/qirnwosk-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME qirnwosk.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qirnwosk)
set(CPACK_PACKAGE_VENDOR "QIRN-WOSK developers")
set(CPACK_PACKAGE_CONTACT "QIRN-WOSK developers <team@qirnwosk.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "managerial-skills self-assessment questionnaire")
# Debian wants the long description in lines of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION "\
QIRN-WOSK administers a managerial-skills self-assessment questionnaire to one\n\
respondent at a time, in Russian. While it runs it takes over the workstation:\n\
the window fills the screen, the panel is hidden and the keyboard layout is\n\
forced; all comes back when it ends. By default it writes no file and shows\n\
no scores; with --results it keeps a crash-safe record of every test, and\n\
--report turns the records into a table (CSV) and printable PDF profiles.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps (dpkg-dev) finds the libraries the program links. What it loads or reads at run
# time it cannot see: the xcb platform plugin, the fonts the layouts are drawn for (Arial, Times
# New Roman and Courier New metrics, with Cyrillic), and the XKB rules it compiles the Russian
# and US layouts from.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation, xkb-data")
# The start and finish sounds go to a PulseAudio server; without one the program runs silent.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pipewire-pulse | pulseaudio")

include(CPack)

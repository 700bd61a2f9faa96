# What `cmake --install` puts beside the program: what desktops list it by, its manual page and
# its documents; and the Debian package CPack builds from the same rules (`cpack -G DEB` in the
# build tree).

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsPackaging.cmake)
  return()
endif()

include(GNUInstallDirs)

set(QIRNWOSK_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

install(FILES ${QIRNWOSK_PACKAGING_DIR}/qirnwosk.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The kiosk session display managers offer at login: the program alone under cage.
install(PROGRAMS ${QIRNWOSK_PACKAGING_DIR}/qirnwosk-kiosk DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${QIRNWOSK_PACKAGING_DIR}/qirnwosk-session.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/wayland-sessions RENAME qirnwosk.desktop)
# The icon is drawn at 32 x 32; the bigger sizes are its whole-multiple upscales
# (packaging/make-icons.py), so menus and launchers show square pixels, not a blur.
install(FILES ${PROJECT_SOURCE_DIR}/resources/images/mainicon.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps RENAME qirnwosk.png)
foreach(size 64 128 256)
  install(FILES ${QIRNWOSK_PACKAGING_DIR}/icons/qirnwosk-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME qirnwosk.png)
endforeach()

# What a Debian user finds beside any installed program: the copyright file, the changelog and
# the manual page, the last two compressed as Debian has them. gzip -n stores no name and no
# time, so the same text always gives the same bytes.
if(UNIX AND NOT APPLE)
  find_program(QIRNWOSK_GZIP gzip REQUIRED)
  set(doc_dir ${PROJECT_BINARY_DIR}/packaging)
  configure_file(${QIRNWOSK_PACKAGING_DIR}/qirnwosk.1.in ${doc_dir}/qirnwosk.1 @ONLY)
  configure_file(${QIRNWOSK_PACKAGING_DIR}/changelog ${doc_dir}/changelog COPYONLY)
  foreach(name qirnwosk.1 changelog)
    add_custom_command(OUTPUT ${doc_dir}/${name}.gz
      COMMAND ${QIRNWOSK_GZIP} -9nkf ${name}
      WORKING_DIRECTORY ${doc_dir}
      DEPENDS ${doc_dir}/${name}
      VERBATIM)
  endforeach()
  add_custom_target(qirnwosk_docs ALL DEPENDS ${doc_dir}/qirnwosk.1.gz ${doc_dir}/changelog.gz)
  install(FILES ${doc_dir}/qirnwosk.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # A native package (its version has no Debian revision): changelog.gz, not changelog.Debian.gz.
  install(FILES ${QIRNWOSK_PACKAGING_DIR}/copyright ${doc_dir}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qirnwosk)
set(CPACK_PACKAGE_VENDOR "QIRN-WOSK developers")
# Debian wants a name and an e-mail address. The project has no address that reaches anyone, so
# it gives one under .invalid, the domain reserved for addresses that can never be delivered,
# rather than one that looks real. Whoever builds the package for their workstations maintains
# it there and names themselves: -DQIRNWOSK_PACKAGE_MAINTAINER="IT desk <it@example.com>".
set(QIRNWOSK_PACKAGE_MAINTAINER "QIRN-WOSK developers <maintainers@qirnwosk.invalid>"
  CACHE STRING "The Maintainer of the Debian package: a name and an e-mail address")
set(CPACK_PACKAGE_CONTACT "${QIRNWOSK_PACKAGE_MAINTAINER}")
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
# New Roman and Courier New metrics, with Cyrillic), the XKB rules it compiles the Russian and
# US layouts from, libpulse and libsndfile, which it loads with the first sound, and
# libxlsxwriter, which the report loads for its spreadsheet.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation, xkb-data, libpulse0, libsndfile1, libxlsxwriter4")
# The start and finish sounds go to a PulseAudio server; without one the program runs silent.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pipewire-pulse | pulseaudio")
# The kiosk session runs the program under cage, through XWayland.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cage, xwayland")

include(CPack)

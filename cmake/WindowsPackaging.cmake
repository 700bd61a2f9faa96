# The zip for Windows (cpack in the Windows build tree): qirnwosk.exe and the Qt DLLs it runs
# with, the report's fonts and the operator's guide, beside the licence texts of what it holds.
# The MSI (scripts/windows-msi.sh) is made from the same install tree. The program and the DLLs have the C and C++
# runtime linked in, so nothing of the compiler's is shipped and nothing needs installing.

# Qt as DLLs the user may replace (LGPL 3): the libraries beside the program, the plugins in the
# folders Qt looks for them in beside it.
install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
  DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
# The look Qt gives a Widgets program on Windows 10/11.
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)

# The report's faces, read by the program at the start of a report (src/record/reportfonts.cpp),
# and the operator's guide, opened with a double click.
set(QIRNWOSK_LIBERATION_DIR /usr/share/fonts/truetype/liberation)
foreach(face LiberationSans-Regular LiberationSans-Bold)
  if(NOT EXISTS ${QIRNWOSK_LIBERATION_DIR}/${face}.ttf)
    message(FATAL_ERROR "${QIRNWOSK_LIBERATION_DIR}/${face}.ttf not found: install fonts-liberation")
  endif()
  install(FILES ${QIRNWOSK_LIBERATION_DIR}/${face}.ttf DESTINATION fonts)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/guide-ru.html DESTINATION .)

set(QIRNWOSK_LICENSES_DIR licenses)
install(FILES /usr/share/doc/fonts-liberation/copyright
  DESTINATION ${QIRNWOSK_LICENSES_DIR}/fonts-liberation RENAME debian-copyright)
install(FILES /usr/share/common-licenses/GPL-2
  DESTINATION ${QIRNWOSK_LICENSES_DIR}/fonts-liberation RENAME GPL-2.txt)
execute_process(COMMAND dpkg-query -W -f=\${Version} fonts-liberation
  OUTPUT_VARIABLE QIRNWOSK_LIBERATION_VERSION COMMAND_ERROR_IS_FATAL ANY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/fonts-liberation-source.txt.in
  ${PROJECT_BINARY_DIR}/packaging/fonts-liberation-source.txt @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/fonts-liberation-source.txt
  DESTINATION ${QIRNWOSK_LICENSES_DIR}/fonts-liberation RENAME SOURCE.txt)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright
  DESTINATION ${QIRNWOSK_LICENSES_DIR} RENAME qirnwosk.txt)
# The prefix of the cross-built Qt keeps Debian's copyright file, the LICENSES folder of its
# source and SOURCE.txt, where it came from and how it was built (scripts/windows-qt.sh).
install(DIRECTORY ${QT6_INSTALL_PREFIX}/share/licenses/qtbase/
  DESTINATION ${QIRNWOSK_LICENSES_DIR}/qt)
# libsodium, linked in: its licence, Debian's copyright file and where it came from
# (scripts/windows-sodium.sh).
install(DIRECTORY ${QIRNWOSK_SODIUM_PREFIX}/share/licenses/libsodium/
  DESTINATION ${QIRNWOSK_LICENSES_DIR}/libsodium)
# libxlsxwriter and zlib, linked in: their licences, Debian's copyright files and SOURCE.txt
# (scripts/windows-xlsxwriter.sh).
get_filename_component(qirnwosk_xlsxwriter_prefix ${XLSXWRITER_INCLUDE_DIR} DIRECTORY)
install(DIRECTORY ${qirnwosk_xlsxwriter_prefix}/share/licenses/libxlsxwriter/
  DESTINATION ${QIRNWOSK_LICENSES_DIR}/libxlsxwriter)
install(DIRECTORY ${qirnwosk_xlsxwriter_prefix}/share/licenses/zlib/ DESTINATION ${QIRNWOSK_LICENSES_DIR}/zlib)
# libstdc++, libgcc and winpthreads, linked in from the toolchain.
foreach(package gcc-mingw-w64-x86-64-posix-runtime mingw-w64-x86-64-dev)
  set(file /usr/share/doc/${package}/copyright)
  if(EXISTS ${file})
    install(FILES ${file} DESTINATION ${QIRNWOSK_LICENSES_DIR}/mingw-w64 RENAME ${package}.txt)
  endif()
endforeach()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME qirnwosk)
set(CPACK_PACKAGE_VENDOR "QIRN-WOSK developers")
set(CPACK_PACKAGE_FILE_NAME qirnwosk-${PROJECT_VERSION}-win64)
# unpacks into a folder of its own, qirnwosk-2.01-win64\
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

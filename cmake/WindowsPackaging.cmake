# The zip for Windows (cpack in the Windows build tree): qirnwosk.exe, which links Qt and the
# mingw-w64 runtime statically and so needs nothing installed, beside the licence texts of what
# it holds and the kit to relink it with another Qt.

set(QIRNWOSK_LICENSES_DIR licenses)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright
  DESTINATION ${QIRNWOSK_LICENSES_DIR} RENAME qirnwosk.txt)
# The prefix of the cross-built Qt keeps Debian's copyright file and the LICENSES folder of its
# source (scripts/windows-qt.sh).
install(DIRECTORY ${QT6_INSTALL_PREFIX}/share/licenses/qtbase/
  DESTINATION ${QIRNWOSK_LICENSES_DIR}/qt)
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

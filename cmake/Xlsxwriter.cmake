# libxlsxwriter, which writes the report's spreadsheet: Debian's libxlsxwriter-dev on Linux; for
# Windows the static library scripts/windows-xlsxwriter.sh cross-builds from Debian's source, with
# the zlib it needs, found through CMAKE_PREFIX_PATH.
if(TARGET qirnwosk::xlsxwriter)
  return()
endif()
if(WIN32)
  find_path(XLSXWRITER_INCLUDE_DIR xlsxwriter.h REQUIRED)
  find_library(XLSXWRITER_LIBRARY NAMES libxlsxwriter.a xlsxwriter REQUIRED)
  find_library(XLSXWRITER_ZLIB NAMES libz.a z REQUIRED)
  add_library(qirnwosk::xlsxwriter INTERFACE IMPORTED)
  target_include_directories(qirnwosk::xlsxwriter INTERFACE ${XLSXWRITER_INCLUDE_DIR})
  target_link_libraries(qirnwosk::xlsxwriter INTERFACE ${XLSXWRITER_LIBRARY} ${XLSXWRITER_ZLIB})
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
  add_library(qirnwosk::xlsxwriter ALIAS PkgConfig::XLSXWRITER)
endif()

# libsodium, which seals the journals: Debian's libsodium-dev on Linux; for Windows the static
# library scripts/windows-sodium.sh cross-builds from Debian's source (its prefix in
# CMAKE_PREFIX_PATH), linked into the program.
add_library(qirnwosk_sodium INTERFACE)
if(WIN32)
  find_path(QIRNWOSK_SODIUM_INCLUDE_DIR sodium.h REQUIRED)
  find_library(QIRNWOSK_SODIUM_LIBRARY NAMES libsodium.a sodium REQUIRED)
  target_include_directories(qirnwosk_sodium INTERFACE ${QIRNWOSK_SODIUM_INCLUDE_DIR})
  target_link_libraries(qirnwosk_sodium INTERFACE ${QIRNWOSK_SODIUM_LIBRARY})
  # the static library's declarations, not those of a DLL
  target_compile_definitions(qirnwosk_sodium INTERFACE SODIUM_STATIC)
  get_filename_component(QIRNWOSK_SODIUM_PREFIX ${QIRNWOSK_SODIUM_INCLUDE_DIR} DIRECTORY)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
  target_link_libraries(qirnwosk_sodium INTERFACE PkgConfig::SODIUM)
endif()

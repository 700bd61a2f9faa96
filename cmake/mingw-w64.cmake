# Cross-building for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix): used
# for the program and for the Qt it links. The posix flavour, named here rather than through
# update-alternatives, gives std::thread and std::mutex, which Qt needs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(QIRNWOSK_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QIRNWOSK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QIRNWOSK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QIRNWOSK_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${QIRNWOSK_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${QIRNWOSK_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# Tools run on this machine; headers, libraries and packages come from the target's root and from
# the prefixes in CMAKE_PREFIX_PATH (the cross-built Qt), never from this machine's /usr.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${QIRNWOSK_MINGW_TRIPLE} ${CMAKE_PREFIX_PATH})
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

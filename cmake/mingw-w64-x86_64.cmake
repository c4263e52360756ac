# Cross compiling for 64-bit Windows with Debian's MinGW-w64 (posix threads, which
# std::thread and Qt need). Libraries are looked up in the folder named by
# TOMBOLIX_WIN_PREFIX (the cross toolchain's install folder) and in MinGW's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw}-windres)
set(PKG_CONFIG_EXECUTABLE pkg-config CACHE FILEPATH "")

if(NOT TOMBOLIX_WIN_PREFIX AND DEFINED ENV{TOMBOLIX_WIN_PREFIX})
  set(TOMBOLIX_WIN_PREFIX $ENV{TOMBOLIX_WIN_PREFIX})
endif()
# try_compile runs in fresh projects that see only what is listed here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TOMBOLIX_WIN_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${_mingw} ${TOMBOLIX_WIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

if(TOMBOLIX_WIN_PREFIX)
  # pkg-config reads only the cross folders' .pc files, never the host's.
  set(ENV{PKG_CONFIG_LIBDIR} "${TOMBOLIX_WIN_PREFIX}/lib/pkgconfig:/usr/${_mingw}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()

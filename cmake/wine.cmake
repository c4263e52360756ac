# Windows programs built on Linux run under Wine: CTest starts each test
# program through a wrapper that finds the DLLs of the cross toolchain and of
# MinGW, and keeps Wine's own files inside the build folder.
find_program(TOMBOLIX_WINE NAMES wine wine64)
if(NOT TOMBOLIX_WINE)
  message(STATUS "No Wine: the Windows tests can be built but not run here")
  return()
endif()

execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE runtime_dll OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(runtime_dir "${runtime_dll}" DIRECTORY)
set(dll_dirs "${TOMBOLIX_WIN_PREFIX}/bin" "${TOMBOLIX_WIN_PREFIX}/lib"
             "/usr/x86_64-w64-mingw32/lib" "${runtime_dir}")
set(wine_path "")
foreach(dir IN LISTS dll_dirs)
  string(APPEND wine_path "Z:${dir};")
endforeach()

set(TOMBOLIX_WINE_WRAPPER ${CMAKE_BINARY_DIR}/wine-run.sh)
file(CONFIGURE OUTPUT ${TOMBOLIX_WINE_WRAPPER} @ONLY CONTENT [=[#!/bin/sh
export WINEPATH='@wine_path@'
export WINEPREFIX="${WINEPREFIX:-@CMAKE_BINARY_DIR@/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No .NET or browser engine: Wine would offer to download them on its first start.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=d}"
exec '@TOMBOLIX_WINE@' "$@"
]=])
file(CHMOD ${TOMBOLIX_WINE_WRAPPER} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
     GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TOMBOLIX_WINE_WRAPPER})

# Fails when a source file includes a header of a layer above its own.
# The layers, lowest first, each a list of folders; a folder may include
# its own layer and those below. The core library (platform to admin) stands
# below every folder of another library, so it never includes one of them. The build runs it whenever a source
# changes: cmake -DSRC=<src folder> -DSTAMP=<file> -P check-layers.cmake
set(rank 0)
foreach(layer IN ITEMS
    platform "store sheets layout" engine "admin mirror" "photos widgets" report dialogs
    "screen console signin" app)
  separate_arguments(folders UNIX_COMMAND "${layer}")
  foreach(folder IN LISTS folders)
    set(rank_${folder} ${rank})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

file(GLOB_RECURSE sources RELATIVE "${SRC}" "${SRC}/*.cpp" "${SRC}/*.h")
set(faults "")
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" folder "${source}")
  if(NOT DEFINED rank_${folder})
    string(APPEND faults "  ${source}: its folder is in no layer (cmake/check-layers.cmake)\n")
    continue()
  endif()
  file(STRINGS "${SRC}/${source}" includes REGEX "^#include \"[a-z]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([a-z]+)/.*" "\\1" target "${line}")
    if(NOT DEFINED rank_${target})
      string(APPEND faults "  ${source}: includes ${target}/, which is in no layer\n")
    elseif(rank_${target} GREATER rank_${folder})
      string(APPEND faults "  ${source}: ${folder}/ includes ${target}/, a layer above it\n")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Includes that point up the layers:\n${faults}")
endif()
if(STAMP)
  file(WRITE "${STAMP}" "")
endif()

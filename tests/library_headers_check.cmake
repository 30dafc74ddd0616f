# The engine keeps SDL2 and Box2D to itself: game code and the engine's public
# headers include neither, nor the engine's private headers that do.
#   cmake -DSRC=<src dir> -P library_headers_check.cmake
set(private_headers asset_media.h clip_media.h trigger_grid.h)
set(library_include "#include[ \t]*[<\"](SDL[A-Za-z0-9_]*\\.h|box2d/)")
set(private_include "#include[ \t]*\"platform/(asset_media|trigger_grid)\\.h\"")

file(GLOB_RECURSE game_files ${SRC}/*.h ${SRC}/*.cpp)
list(FILTER game_files EXCLUDE REGEX "^${SRC}/platform/")
file(GLOB public_headers ${SRC}/platform/*.h)
foreach(h ${private_headers})
  list(REMOVE_ITEM public_headers ${SRC}/platform/${h})
endforeach()

set(faults "")
foreach(f ${game_files} ${public_headers})
  file(STRINGS ${f} lines REGEX "${library_include}|${private_include}")
  foreach(line ${lines})
    file(RELATIVE_PATH rel ${SRC} ${f})
    string(APPEND faults "\n  ${rel}: ${line}")
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "SDL, Box2D or private engine headers included where game code can see them:${faults}")
endif()
list(LENGTH game_files ngame)
list(LENGTH public_headers npublic)
message(STATUS "${ngame} game files and ${npublic} public engine headers include no SDL or Box2D header")

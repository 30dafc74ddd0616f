# The engine keeps SDL2 and Box2D to itself: game code and the engine's public
# headers include neither, nor the engine's private headers that do.
#   cmake -DSRC=<src dir> -P library_headers_check.cmake
# The renderer's own parts (its command list, caches, partial redraw and the
# state they share) are private too: only the renderer's files include them.
set(private_headers asset_media clip_media trigger_grid partial_redraw render_cache render_commands renderer_impl span_image blend_fill baked_rows copy_rows pixel_loops tiled_strips tinted_copies sprite_atlas sprite_batch)
list(JOIN private_headers "|" private_names)
set(library_include "#include[ \t]*[<\"](SDL[A-Za-z0-9_]*\\.h|box2d/)")
set(private_include "#include[ \t]*\"platform/([a-z]+/)?(${private_names})\\.h\"")

file(GLOB_RECURSE game_files ${SRC}/*.h ${SRC}/*.cpp)
list(FILTER game_files EXCLUDE REGEX "^${SRC}/platform/")
file(GLOB_RECURSE public_headers ${SRC}/platform/*.h)
list(FILTER public_headers EXCLUDE REGEX "/(${private_names})\\.h$")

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

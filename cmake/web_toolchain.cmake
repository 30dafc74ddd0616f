# Toolchain of the `web` preset: Debian's emscripten, plus the libraries that
# tools/web_deps.sh builds from Debian sources. On a machine that has neither
# yet, the first configure installs emscripten and builds them (once: the
# script keeps them in build/web-deps and skips what is there).
get_filename_component(_hf_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
if(NOT DEFINED ENV{HF_WEB_DEPS})
  set(ENV{HF_WEB_DEPS} "${_hf_root}/build/web-deps")
endif()
set(HF_WEB_PREFIX "$ENV{HF_WEB_DEPS}/prefix")

# The last library the script builds; everything before it is then there too.
if(NOT EXISTS "$ENV{HF_WEB_DEPS}/stamps/sdl2_mixer.done")
  message(STATUS "Building the browser libraries with tools/web_deps.sh (the first time takes several minutes)")
  execute_process(COMMAND bash "${_hf_root}/tools/web_deps.sh" RESULT_VARIABLE _hf_rc)
  if(NOT _hf_rc EQUAL 0)
    message(FATAL_ERROR "tools/web_deps.sh failed; its logs are in $ENV{HF_WEB_DEPS}")
  endif()
endif()

include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# Emscripten's JavaScript optimizer (run by every link) needs Debian's
# node-acorn; the machine's node does not always search Debian's module folder.
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)

# Emscripten's toolchain searches only below its find roots; ours goes first, as
# emscripten's own sysroot carries an SDL2 config that would pull in its port.
list(PREPEND CMAKE_FIND_ROOT_PATH "${HF_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${HF_WEB_PREFIX}")

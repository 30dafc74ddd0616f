# The browser build (included when the compiler is emscripten): what the game's
# code needs there, and how the page is linked. The native build never reads this.

# Ports are fetched at build time, which is never wanted: the libraries come
# from tools/web_deps.sh. The game catches exceptions (scene files, faults).
set(HF_WEB_FLAGS -sUSE_SDL=0 -sDISABLE_EXCEPTION_CATCHING=0)
add_compile_options(${HF_WEB_FLAGS})
add_link_options(${HF_WEB_FLAGS})

# The C++ library of this emscripten keeps coroutines under std::experimental.
include_directories(SYSTEM "${PROJECT_SOURCE_DIR}/src/platform/web/compat")
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)

# No test runner, benchmarks or kill loop in a page.
set(HF_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(HF_BUILD_BENCH OFF CACHE BOOL "" FORCE)

# The static libraries' config files name their targets *-static; the engine
# links the plain names.
macro(hf_web_alias name)
  if(TARGET ${name}-static AND NOT TARGET ${name})
    add_library(${name} INTERFACE IMPORTED)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES ${name}-static)
  endif()
endmacro()

# SDL2_image decodes PNG and JPEG with its built-in stb code, but its config
# file still asks for libpng and libjpeg; empty targets stand in for them.
foreach(_lib PNG::PNG JPEG::JPEG)
  if(NOT TARGET ${_lib})
    add_library(${_lib} INTERFACE IMPORTED)
  endif()
endforeach()

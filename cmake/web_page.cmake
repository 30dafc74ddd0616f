# Links the game as a page (included from src/ for the browser build only):
# hordefall.js + .wasm + .data (the content folder, preloaded at /content),
# next to web/index.html.
target_sources(hf_platform PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/web/runner_web.cpp
                                   ${PROJECT_SOURCE_DIR}/src/platform/web/page_hooks.cpp)

set(HF_WEB_FONT_DIR /usr/share/fonts/truetype/dejavu)
# SHELL: keeps each flag with its argument (CMake folds repeated flags).
target_link_options(hordefall PRIVATE
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sFORCE_FILESYSTEM=1
  -lidbfs.js
  # SDL2's audio and timers call these from JavaScript (the port would add them).
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/cmake/web_library_funcs.txt"
  -sEXPORTED_RUNTIME_METHODS=[FS,ENV,addRunDependency,removeRunDependency,UTF8ToString,ccall]
  "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/web/pre.js"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content@/content"
  # The default font where the game looks for the system's copy (Debian's fonts-dejavu-core).
  "SHELL:--preload-file ${HF_WEB_FONT_DIR}/DejaVuSans.ttf@${HF_WEB_FONT_DIR}/DejaVuSans.ttf"
  "SHELL:--preload-file ${HF_WEB_FONT_DIR}/DejaVuSans-Bold.ttf@${HF_WEB_FONT_DIR}/DejaVuSans-Bold.ttf")
set_property(TARGET hordefall APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/web/pre.js)

# The page itself, next to the game (copied again whenever it changes).
configure_file(${PROJECT_SOURCE_DIR}/web/index.html ${CMAKE_CURRENT_BINARY_DIR}/index.html COPYONLY)
# The splash's emblem, drawn by the page while the game downloads (and its icon).
configure_file(${PROJECT_SOURCE_DIR}/content/art/icon_skull.svg ${CMAKE_CURRENT_BINARY_DIR}/icon_skull.svg COPYONLY)

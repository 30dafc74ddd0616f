# Links the game as a page (included from src/ for the browser build only):
# hordefall.js + .wasm + .data (the content folder, preloaded at /content),
# next to web/index.html, the app's manifest, icons and offline copy (sw.js),
# all alone in build/web/page/: the folder to serve.
# (The runner's browser loop is among the engine's own sources, built for the
# browser only.)
target_sources(hf_platform PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/web/page_hooks.cpp)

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
# A page to profile (tools/web_profile.py) keeps the wasm functions' names.
option(HF_WEB_PROFILING "Keep function names in the page's wasm, for profiling" OFF)
if(HF_WEB_PROFILING)
  target_link_options(hordefall PRIVATE --profiling-funcs)
endif()
set_property(TARGET hordefall APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/web/pre.js)

set(HF_WEB_PAGE_DIR ${PROJECT_BINARY_DIR}/page)
set_target_properties(hordefall PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${HF_WEB_PAGE_DIR})

# The page itself, next to the game (copied again whenever it changes): the
# splash's emblem (drawn by the page while the game downloads), the manifest
# that makes it an app, and its icons.
configure_file(${PROJECT_SOURCE_DIR}/web/index.html ${HF_WEB_PAGE_DIR}/index.html COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/content/art/icon_skull.svg ${HF_WEB_PAGE_DIR}/icon_skull.svg COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/web/manifest.webmanifest ${HF_WEB_PAGE_DIR}/manifest.webmanifest COPYONLY)
foreach(_icon icon-192.png icon-512.png)
  configure_file(${PROJECT_SOURCE_DIR}/web/icons/${_icon} ${HF_WEB_PAGE_DIR}/icons/${_icon} COPYONLY)
endforeach()

# The offline copy's version is a hash of the page's files, written into
# sw.js after every build (a changed file is a new version, an unchanged
# build keeps its version and its cache).
add_custom_target(hf_web_offline ALL
  COMMAND ${CMAKE_COMMAND} -DPAGE=${HF_WEB_PAGE_DIR} -DTEMPLATE=${PROJECT_SOURCE_DIR}/web/sw.js
          -P ${PROJECT_SOURCE_DIR}/cmake/web_offline.cmake
  DEPENDS hordefall ${PROJECT_SOURCE_DIR}/web/sw.js
  COMMENT "Versioning the page's offline copy"
  VERBATIM)

# Installs the build into a scratch prefix and starts the installed game
# headless from there: it must find its content under the prefix, not in
# the source tree.
#   cmake -DBUILD=<build dir> -DPREFIX=<scratch folder> -P install_check.cmake
# Each run installs into a prefix of its own under the scratch folder, so
# copies of the suite running at once do not install over one another.
string(RANDOM LENGTH 12 run)
set(PREFIX ${PREFIX}/${run})
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${installed})")
endif()
foreach(f bin/hordefall share/applications/hordefall.desktop share/icons/hicolor/scalable/apps/hordefall.svg
          share/hordefall/content/scenes/game.json share/hordefall/content/art/soldier.svg)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=HORDEFALL_CONTENT
                        ${PREFIX}/bin/hordefall --headless --frames 30 --dt 0.0166667 --store ${PREFIX}/prefs.db
                RESULT_VARIABLE ran OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT ran EQUAL 0)
  message(FATAL_ERROR "the installed game failed (${ran}):\n${out}${err}")
endif()
string(FIND "${out}${err}" "Content from ${PREFIX}/share/hordefall/content" found)
if(found EQUAL -1)
  message(FATAL_ERROR "the installed game did not use its installed content:\n${out}${err}")
endif()
file(REMOVE_RECURSE ${PREFIX})

# The game's libraries call only down: nothing in LOWER may need a symbol that
# only HIGHER defines. Static libraries would let such a call through when
# an object of the higher library happens to be linked in anyway.
#   cmake -DNM=nm -DLOWER=libhf_shared.a -DHIGHER=libhf_subsystems.a,libhf_game.a -P layers_check.cmake
cmake_minimum_required(VERSION 3.25)
foreach(var NM LOWER HIGHER)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "layers_check: ${var} is not set")
  endif()
endforeach()

string(REPLACE "," ";" HIGHER "${HIGHER}")

# The lines nm prints for an archive with the given option.
function(nm_lines option archive out)
  execute_process(COMMAND ${NM} ${option} ${archive} OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "layers_check: ${NM} cannot read ${archive}")
  endif()
  string(REGEX MATCHALL "[^\n]+" lines "${text}")
  set(${out} ${lines} PARENT_SCOPE)
endfunction()

# Names of the symbols an archive defines for good (code, data, read-only data).
function(strong_definitions archive out)
  nm_lines(--defined-only ${archive} lines)
  set(names)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-fA-F]+ [TDBR] (.+)$")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

nm_lines(--undefined-only ${LOWER} lines)
set(needed)
foreach(line IN LISTS lines)
  if(line MATCHES "^ +U (.+)$")
    list(APPEND needed "${CMAKE_MATCH_1}")
  endif()
endforeach()

# One variable a name: a lookup, not a search through tens of thousands.
foreach(archive IN LISTS HIGHER)
  strong_definitions(${archive} names)
  foreach(name IN LISTS names)
    set("above ${name}" 1)
  endforeach()
endforeach()

set(upward)
foreach(name IN LISTS needed)
  if(DEFINED "above ${name}")
    list(APPEND upward "${name}")
  endif()
endforeach()
list(REMOVE_DUPLICATES upward)
if(upward)
  list(JOIN upward "\n  " shown)
  message(FATAL_ERROR "${LOWER} calls up into ${HIGHER}:\n  ${shown}")
endif()
message(STATUS "${LOWER}: no calls up")

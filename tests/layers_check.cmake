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

# The symbol names nm lists for an archive with `option`, from the lines
# that match `pattern` (its first group is the name).
function(nm_names option archive pattern out)
  execute_process(COMMAND ${NM} ${option} ${archive} OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "layers_check: ${NM} cannot read ${archive}")
  endif()
  string(REGEX MATCHALL "[^\n]+" lines "${text}")
  set(names)
  foreach(line IN LISTS lines)
    if(line MATCHES "${pattern}")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

nm_names(--undefined-only ${LOWER} "^ +U (.+)$" needed)

# One variable a name: a lookup, not a search through tens of thousands.
foreach(archive IN LISTS HIGHER)
  # Defined for good: code, data, read-only data.
  nm_names(--defined-only ${archive} "^[0-9a-fA-F]+ [TDBR] (.+)$" names)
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

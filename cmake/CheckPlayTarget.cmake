# Fails when building the `play` target from nothing would compile or link a
# test or benchmark program, or anything that uses their libraries.
# cmake -DNINJA=<ninja> -DBUILD_DIR=<build folder> -DSOURCE_DIR=<source folder> -P CheckPlayTarget.cmake
execute_process(COMMAND ${NINJA} -C ${BUILD_DIR} -t commands play OUTPUT_VARIABLE commands RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "ninja could not list the commands of the play target")
endif()
cmake_policy(SET CMP0007 NEW)
# Paths are looked at from the folders down: a checkout in ".../fuzzing/" or
# ".../tests/" says nothing of what is built.
string(REPLACE "${BUILD_DIR}" "<build>" commands "${commands}")
string(REPLACE "${SOURCE_DIR}" "<source>" commands "${commands}")
# One command a line; a ';' inside a command must not split it.
string(REPLACE ";" "," commands "${commands}")
string(REPLACE "\n" ";" lines "${commands}")
list(LENGTH lines count)
if(count LESS 10)
  message(FATAL_ERROR "the play target builds almost nothing:\n${commands}")
endif()
set(needed "-o demo/game " "CIFTREE.DAT" "/moviegen ")
foreach(what ${needed})
  string(FIND "${commands}" "${what}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the play target does not build ${what}")
  endif()
endforeach()
foreach(line ${lines})
  if(line MATCHES "gtest|gmock|benchmark|_test\\.cpp|/tests/|-o tests/|-o bench/|fuzz")
    message(FATAL_ERROR "the play target builds a test:\n${line}")
  endif()
endforeach()

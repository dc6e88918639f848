# Runs the built PN2000 as a user would start it: --help and --version answer
# without a display; a start with --folder (and one without, in the user's
# data folder) makes the program folder and its delivered files. A first
# start then waits for the user's name, so it is stopped after a while.
#   cmake -DPN2000=<program> -DWORK=<empty folder> -P RunProgram.cmake
if(NOT PN2000 OR NOT WORK)
  message(FATAL_ERROR "PN2000 and WORK must be given")
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/run")
file(CHMOD "${WORK}/run" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

function(expect_output option part)
  execute_process(COMMAND "${PN2000}" ${option} RESULT_VARIABLE code OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${option} exited with ${code}: ${err}")
  endif()
  string(FIND "${out}" "${part}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${option} printed no '${part}':\n${out}")
  endif()
endfunction()
expect_output(--help "--folder <DIR>")
expect_output(--help "--version")
expect_output(--version "PN2000 (Plannora 2000) ")

function(expect_program_folder folder)
  foreach(file FileList.mdb ToDo.mdb DBases/BlankDB.mdb)
    if(NOT EXISTS "${folder}/${file}")
      message(FATAL_ERROR "${folder}/${file} was not made")
    endif()
  endforeach()
endfunction()

set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{XDG_RUNTIME_DIR} "${WORK}/run")
set(ENV{XDG_DATA_HOME} "${WORK}/data")
set(ENV{HOME} "${WORK}")
# Options are read once Qt has taken its own, so this one needs a platform.
execute_process(COMMAND "${PN2000}" --no-such-option RESULT_VARIABLE code
                OUTPUT_QUIET ERROR_QUIET)
if(NOT code EQUAL 2)
  message(FATAL_ERROR "an unknown option exited with ${code}, not 2")
endif()
execute_process(COMMAND "${PN2000}" --folder "${WORK}/My Folder/Plannora 2000" TIMEOUT 8
                OUTPUT_QUIET ERROR_QUIET)
expect_program_folder("${WORK}/My Folder/Plannora 2000")
execute_process(COMMAND "${PN2000}" TIMEOUT 8 OUTPUT_QUIET ERROR_QUIET)
expect_program_folder("${WORK}/data/Plannora 2000")
file(REMOVE_RECURSE "${WORK}")

# Writes the source the release zip carries: a zip of the files of the source tree that git tracks,
# as they stand in the working tree (the release zip's programs are built from those), or, in a
# tree that is no git checkout (one unpacked from this very zip), of every file but build/ folders.
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -P cmake/source_zip.cmake
execute_process(COMMAND git -C ${SOURCE_DIR} ls-files
  OUTPUT_VARIABLE tracked RESULT_VARIABLE status ERROR_QUIET)
set(files)
if(status EQUAL 0 AND NOT tracked STREQUAL "")
  string(REPLACE "\n" ";" tracked "${tracked}")
  foreach(file IN LISTS tracked)
    # A file deleted in the working tree and not yet committed is no part of it.
    if(NOT file STREQUAL "" AND EXISTS ${SOURCE_DIR}/${file})
      list(APPEND files ${file})
    endif()
  endforeach()
else()
  file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
  foreach(file IN LISTS found)
    if(NOT file MATCHES "^(build|\\.git)/|/node_modules/")
      list(APPEND files ${file})
    endif()
  endforeach()
endif()
list(SORT files)
string(REPLACE ";" "\n" list "${files}")
file(WRITE ${OUTPUT}.files "${list}\n")
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUTPUT} --format=zip --files-from=${OUTPUT}.files
  WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not write ${OUTPUT}")
endif()
file(REMOVE ${OUTPUT}.files)

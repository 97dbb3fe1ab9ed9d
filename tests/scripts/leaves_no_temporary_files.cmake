# The tests' temporary folder: made fresh before the tests run, then found empty after them
# (every test must remove its scratch folders) and removed.
#   cmake -DTEMP=FOLDER -DSTEP=fresh|check -P leaves_no_temporary_files.cmake
if(STEP STREQUAL "fresh")
    file(REMOVE_RECURSE "${TEMP}")
    file(MAKE_DIRECTORY "${TEMP}")
    return()
endif()
file(GLOB left "${TEMP}/*")
file(REMOVE_RECURSE "${TEMP}")
if(left)
    message(FATAL_ERROR "the tests left behind: ${left}")
endif()

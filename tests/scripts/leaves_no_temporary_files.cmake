# Runs test programs with TMPDIR pointing at a folder of their own and fails when they
# leave anything in it: every test run must clean up its scratch folders.
#   cmake -DTEMP=FOLDER -DPROGRAMS="P1;P2" -P leaves_no_temporary_files.cmake
file(REMOVE_RECURSE "${TEMP}")
file(MAKE_DIRECTORY "${TEMP}")
foreach(program IN LISTS PROGRAMS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${TEMP} ${program}
                    RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET TIMEOUT 120)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${program} failed (${result})")
    endif()
endforeach()
file(GLOB left "${TEMP}/*")
file(REMOVE_RECURSE "${TEMP}")
if(left)
    message(FATAL_ERROR "the tests left behind: ${left}")
endif()

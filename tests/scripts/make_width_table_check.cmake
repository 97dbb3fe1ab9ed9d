# scripts/make_width_table.py remakes the bundled width table byte for byte from Debian's
# Liberation Serif, and answers a font it cannot read with one line and exit status 2.
#   cmake -DSOURCE=DIR -DWORK=FOLDER -P make_width_table_check.cmake
set(script ${SOURCE}/scripts/make_width_table.py)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

execute_process(COMMAND python3 ${script} -o ${WORK}/remade.widths
                RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "remaking the table failed (${result}): ${error}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/remade.widths
                        ${SOURCE}/profiles/lq-roman.widths RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
    message(FATAL_ERROR "the remade table differs from profiles/lq-roman.widths")
endif()

file(WRITE ${WORK}/not-a-font.ttf "name = \"a profile\"\n")
foreach(font ${WORK}/missing.ttf ${WORK}/not-a-font.ttf)
    execute_process(COMMAND python3 ${script} --font ${font} -o ${WORK}/out.widths
                    RESULT_VARIABLE result ERROR_VARIABLE error)
    string(REGEX MATCHALL "\n" breaks "${error}")
    list(LENGTH breaks lines)
    if(NOT result EQUAL 2 OR NOT lines EQUAL 1 OR NOT error MATCHES "^make_width_table: ")
        message(FATAL_ERROR "--font ${font}: exit ${result}, expected one line and 2: ${error}")
    endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")

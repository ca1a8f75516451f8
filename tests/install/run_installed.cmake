# Installs the headless programs and the examples into a scratch root, then runs
# them from that root on the installed files only.
file(REMOVE_RECURSE ${WORK_DIR})
set(ENV{DESTDIR} ${WORK_DIR}/root)
foreach(component headless examples)
    execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
                            --component ${component}
        RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "cmake --install --component ${component} failed:\n${err}")
    endif()
endforeach()
set(usr ${WORK_DIR}/root/usr)
set(ex ${usr}/share/vevuza/examples)

execute_process(COMMAND ${usr}/bin/vevuza-run ${ex}/blink.dps ${ex}/blink.txt --ticks 220 --watch 0:13
    WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "\"0:13\": \"01111")
    message(FATAL_ERROR "installed vevuza-run: exit ${rc}\n${err}\n${out}")
endif()

execute_process(COMMAND ${usr}/bin/vevuza-grade ${ex}/grading/blink/check.json
                        ${ex}/grading/blink/submissions -o ${WORK_DIR}/grades
    WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(READ ${WORK_DIR}/grades/report.csv csv)
string(REPLACE "\r" "" csv "${csv}")
if(NOT rc EQUAL 0 OR NOT csv MATCHES "作业,通过,[^\n]*\nalice,是,是,\nbob,否,否,\n")
    message(FATAL_ERROR "installed vevuza-grade: exit ${rc}\n${err}\n${out}\n${csv}")
endif()

# A teacher's mistakes on the command line end with a message and their own exit status.
foreach(case "2;" "2;--threads;0;a;b" "3;${WORK_DIR}/missing.json;${ex}" "3;${ex}/grading/blink/check.json;${WORK_DIR}/no-folder")
    list(POP_FRONT case expected)
    execute_process(COMMAND ${usr}/bin/vevuza-grade ${case} -o ${WORK_DIR}/grades2
        WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL expected OR err STREQUAL "" OR EXISTS ${WORK_DIR}/grades2)
        message(FATAL_ERROR "vevuza-grade ${case}: exit ${rc}, expected ${expected}\n${err}")
    endif()
endforeach()

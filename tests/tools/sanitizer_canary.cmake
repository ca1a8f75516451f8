# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the canary with one fault and expects the report and a failing exit
# status, not a report followed by a normal end.
execute_process(COMMAND ${CANARY} ${FAULT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(FAULT STREQUAL "none")
    if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
        message(FATAL_ERROR "the clean run failed: exit ${rc}\n${err}")
    endif()
    return()
endif()
if(rc EQUAL 0 OR out MATCHES "finished" OR NOT err MATCHES "${REPORT}")
    message(FATAL_ERROR "${FAULT}: exit ${rc}, expected a failure with \"${REPORT}\"\n${out}${err}")
endif()

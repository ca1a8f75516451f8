# SPDX-License-Identifier: GPL-3.0-or-later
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

# The installed programs look for the optional voice files in the installed
# share folder, never beside the executable in the bin folder.
set(voice ${usr}/share/vevuza/WAV)
file(MAKE_DIRECTORY ${voice} ${usr}/bin/WAV)
find_program(SOX sox REQUIRED)
foreach(dir ${voice} ${usr}/bin/WAV)
    execute_process(COMMAND ${SOX} -n -r 8000 -c 1 -b 16 -t wav ${dir}/300.WAV trim 0 0.2
        RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "sox could not make a voice file: ${err}")
    endif()
endforeach()
file(WRITE ${WORK_DIR}/voice.txt "0 REM \"VAREDUD\"\n10 REM \"VOICEX 300\"\n20 REM \"END\"\n")
execute_process(COMMAND ${usr}/bin/vevuza-run ${ex}/blink.dps ${WORK_DIR}/voice.txt --ticks 10
    WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "\"kind\": \"file\",[^}]*\"name\": \"${voice}/300.WAV\"")
    message(FATAL_ERROR "installed vevuza-run did not play the voice file from ${voice}: "
                        "exit ${rc}\n${err}\n${out}")
endif()

# What the package carries beside the programs: the copyright file, and with
# the window the README and the guide with every picture they show.
if(NOT EXISTS ${usr}/share/doc/vevuza/copyright)
    message(FATAL_ERROR "no copyright file in share/doc/vevuza")
endif()
if(WITH_DESKTOP)
    execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr --component desktop
        RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "cmake --install --component desktop failed:\n${err}")
    endif()
    set(doc ${usr}/share/doc/vevuza)
    foreach(page README.md docs/guide.md)
        file(READ ${doc}/${page} text)
        get_filename_component(page_dir ${doc}/${page} DIRECTORY)
        string(REGEX MATCHALL "!\\[[^]]*\\]\\([^)]+\\)" pictures "${text}")
        foreach(picture IN LISTS pictures)
            string(REGEX REPLACE "^.*\\((.*)\\)$" "\\1" target "${picture}")
            if(NOT EXISTS ${page_dir}/${target})
                message(FATAL_ERROR "the installed ${page} shows ${target}, which is not installed")
            endif()
        endforeach()
    endforeach()
    if(NOT EXISTS ${doc}/changelog.Debian.gz)
        message(FATAL_ERROR "no changelog in share/doc/vevuza")
    endif()
endif()

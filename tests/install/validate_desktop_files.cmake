# SPDX-License-Identifier: GPL-3.0-or-later
# desktop-file-validate and appstreamcli (packages desktop-file-utils and
# appstream) check the desktop entry and the metainfo; without them the test
# is skipped (exit 77) and says which is missing.
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(APPSTREAMCLI appstreamcli)
if(NOT DESKTOP_FILE_VALIDATE OR NOT APPSTREAMCLI)
    message("SKIPPED: needs desktop-file-validate (desktop-file-utils) and appstreamcli (appstream); "
            "run scripts/install-deps.sh")
    cmake_language(EXIT 77)
endif()
execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${DESKTOP_DIR}/org.vevuza.Vevuza.desktop
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR out MATCHES "error|warning")
    message(FATAL_ERROR "desktop-file-validate:\n${out}")
endif()
execute_process(COMMAND ${APPSTREAMCLI} validate --no-net ${DESKTOP_DIR}/org.vevuza.Vevuza.metainfo.xml
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate:\n${out}")
endif()
# The MIME type names the glob a double click matches.
file(READ ${DESKTOP_DIR}/vevuza-mime.xml mime)
if(NOT mime MATCHES "<glob pattern=\"\\*\\.dps\"/>")
    message(FATAL_ERROR "vevuza-mime.xml does not claim *.dps")
endif()

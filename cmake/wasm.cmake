# SPDX-License-Identifier: GPL-3.0-or-later
# The WebAssembly build (`make wasm`, emcmake): the core, the runner's engine and
# its node front end, from the same sources as the native build and with no Qt.
# em++ searches no system include folder, so the header-only libraries are
# staged on their own and pugixml is compiled from the source of the very
# version the native build links (scripts/install-deps.sh fetches it).
# emscripten rather than clang's wasm32-wasi target: the core's libraries report
# errors by exceptions, which that target cannot build, and a page needs the
# JavaScript glue emscripten writes.
set(CMAKE_AUTOMOC OFF)
set(CMAKE_AUTORCC OFF)
if(NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "" FORCE)
endif()
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
# The core's libraries report errors by exceptions: WebAssembly's own, which
# cost nothing until one is thrown. emscripten's older JavaScript kind sends
# every call that might throw out through JavaScript and back, and took a
# quarter of the page's frame.
add_compile_options(-fwasm-exceptions -Wall -Wextra -Wno-unused-parameter)
add_link_options(-fwasm-exceptions)
# Linking at -O2 runs emscripten's JavaScript optimizer, which needs Debian's
# node modules.
set(VEVUZA_NODE_PATH /usr/share/nodejs CACHE PATH "node modules emscripten's linker uses")
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK
    "${CMAKE_COMMAND} -E env NODE_PATH=${VEVUZA_NODE_PATH}")
find_program(VEVUZA_NODE node REQUIRED)

set(VEVUZA_HEADER_ONLY_INCLUDE_DIR /usr/include CACHE PATH
    "where Debian's fmt headers are")
set(_staged ${CMAKE_BINARY_DIR}/staged-include)
foreach(lib fmt)
    if(NOT EXISTS ${VEVUZA_HEADER_ONLY_INCLUDE_DIR}/${lib})
        message(FATAL_ERROR "${VEVUZA_HEADER_ONLY_INCLUDE_DIR}/${lib} is missing: "
                            "run ./scripts/install-deps.sh")
    endif()
    file(COPY ${VEVUZA_HEADER_ONLY_INCLUDE_DIR}/${lib} DESTINATION ${_staged})
endforeach()
add_library(fmt::fmt-header-only INTERFACE IMPORTED)
set_target_properties(fmt::fmt-header-only PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${_staged} INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY=1)

set(VEVUZA_PUGIXML_SOURCE "" CACHE PATH "pugixml's unpacked source (default: install-deps' copy)")
if(NOT VEVUZA_PUGIXML_SOURCE)
    execute_process(COMMAND dpkg-query -W -f=\${source:Version} libpugixml-dev
        OUTPUT_VARIABLE _pugixml_version RESULT_VARIABLE _rc ERROR_QUIET)
    file(GLOB _found /var/cache/vevuza/pugixml/${_pugixml_version}/pugixml-*/src/pugixml.cpp)
    if(_rc OR NOT _found)
        message(FATAL_ERROR "No pugixml source for the installed libpugixml-dev "
                            "(${_pugixml_version}): run ./scripts/install-deps.sh")
    endif()
    list(GET _found 0 _found)
    get_filename_component(_src ${_found} DIRECTORY)
    get_filename_component(VEVUZA_PUGIXML_SOURCE ${_src} DIRECTORY)
endif()
add_library(vevuza_pugixml STATIC ${VEVUZA_PUGIXML_SOURCE}/src/pugixml.cpp)
target_include_directories(vevuza_pugixml SYSTEM PUBLIC ${VEVUZA_PUGIXML_SOURCE}/src)
add_library(pugixml::pugixml ALIAS vevuza_pugixml)

# The options every program run under node links with: the machine's own files
# (NODERAWFS), the exit status passed on, the .wasm inside the .js so node
# loads it without fetching.
set(VEVUZA_NODE_LINK_OPTIONS -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
    -sALLOW_MEMORY_GROWTH=1 -sSINGLE_FILE=1 "-sEXPORTED_FUNCTIONS=_main,_malloc,_free")

add_subdirectory(src/core)
add_subdirectory(src/draw)
add_subdirectory(src/runner)
add_subdirectory(src/wasm)
add_subdirectory(src/web/engine)

# SPDX-License-Identifier: GPL-3.0-or-later
# Every target of this build is compiled with AddressSanitizer and
# UndefinedBehaviorSanitizer (make asan). Undefined behaviour stops the program
# instead of printing and carrying on, so a test can never pass over it.
add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)

# The runtime options are compiled into every executable rather than left to
# the environment, so a test started by CTest, by a CMake script or by hand
# fails the same way on the first report, leaks included.
add_library(vevuza_sanitizer_options OBJECT ${CMAKE_CURRENT_LIST_DIR}/sanitizer_options.cpp)
link_libraries(vevuza_sanitizer_options)

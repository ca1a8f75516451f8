# SPDX-License-Identifier: GPL-3.0-or-later
# `make package`: one Debian package with everything cmake/install.cmake
# installs. dpkg-shlibdeps finds the libraries the programs link (Qt,
# FluidSynth); the rest is what they use at run time without linking it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vevuza)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vevuza")
set(CPACK_PACKAGE_CONTACT "Vevuza developers <developers@vevuza.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "microcontroller circuit simulator for teaching")
# Written as the control file shows it: no line of the long description may
# pass 80 columns.
set(CPACK_PACKAGE_DESCRIPTION "Students place switches, LEDs, displays, an LCD, motors, a servo,
logic gates and instruments on a schematic, wire them to a 28-pin
microcontroller, program it in the line-numbered BASIC dialect VAREDUD
and run it. vevuza-run runs circuits without a window, and vevuza-grade
grades a class's submissions against a check file.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A General MIDI SoundFont for PLAY, and a Song-style CJK font for the Chinese texts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "timgm6mb-soundfont | fluid-soundfont-gm, fonts-arphic-uming")
# The toolkit's own Chinese texts for the file dialogs and standard buttons.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")

# The package's changelog, compressed as Debian's policy asks (-n: no name or
# time stamp inside, so the same sources give the same package).
set(VEVUZA_DEB_VERSION ${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
configure_file(${PROJECT_SOURCE_DIR}/resources/package/changelog.Debian.in
    ${CMAKE_BINARY_DIR}/package/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/package/changelog.Debian.gz
    COMMAND sh -c "'${GZIP_PROGRAM}' -9nc changelog.Debian > changelog.Debian.gz"
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/package
    DEPENDS ${CMAKE_BINARY_DIR}/package/changelog.Debian VERBATIM)
add_custom_target(vevuza_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/package/changelog.Debian.gz)
install(FILES ${CMAKE_BINARY_DIR}/package/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
    COMPONENT desktop)
include(CPack)

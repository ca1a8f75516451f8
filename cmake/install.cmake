# SPDX-License-Identifier: GPL-3.0-or-later
# Installation: the three programs, the desktop entry, the icon (SVG and PNG
# sizes), the MIME type of .dps circuits, the AppStream metainfo, the man pages,
# the examples, the user guide with its pictures and the copyright file, in the
# places a desktop looks for them. The programs need nothing from the source
# tree: pictures, the LCD font and the speech clips are compiled in, the
# SoundFont comes from a Debian package, and the optional voice files are
# looked up in the installed share folder (DATADIR/vevuza/WAV).
include(GNUInstallDirs)
set(_desktop ${PROJECT_SOURCE_DIR}/resources/desktop)

# Components let the install test take only what it runs.
foreach(_program vevuza-run vevuza-grade)
    if(TARGET ${_program})
        install(TARGETS ${_program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT headless)
    endif()
endforeach()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vevuza/examples
    COMPONENT examples)
# The documents keep the source tree's layout, so the README's and the guide's
# links to each other and to the pictures hold where they are installed.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT desktop)
install(FILES ${PROJECT_SOURCE_DIR}/docs/guide.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
    COMPONENT desktop)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/images DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
    COMPONENT desktop)
# The licence goes wherever any of the programs goes.
install(FILES ${PROJECT_SOURCE_DIR}/resources/package/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR}
    COMPONENT headless)

# Man pages, compressed as Debian's policy asks.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(_man_pages)
foreach(_page vevuza vevuza-run vevuza-grade)
    set(_in ${PROJECT_SOURCE_DIR}/resources/man/${_page}.1)
    set(_out ${CMAKE_BINARY_DIR}/man/${_page}.1.gz)
    add_custom_command(OUTPUT ${_out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
        COMMAND sh -c "'${GZIP_PROGRAM}' -9nc '${_in}' > '${_out}'"
        DEPENDS ${_in} VERBATIM)
    list(APPEND _man_pages ${_out})
endforeach()
add_custom_target(vevuza_man_pages ALL DEPENDS ${_man_pages})
install(FILES ${_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT desktop)

if(TARGET vevuza)
    install(TARGETS vevuza RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT desktop)
    install(FILES ${_desktop}/org.vevuza.Vevuza.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT desktop)
    install(FILES ${_desktop}/org.vevuza.Vevuza.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT desktop)
    install(FILES ${_desktop}/vevuza-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME vevuza.xml COMPONENT desktop)
    install(FILES ${_desktop}/icons/vevuza.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT desktop)

    # The PNG sizes are rendered from the SVG, so the two never disagree.
    add_executable(vevuza_render_icon ${PROJECT_SOURCE_DIR}/src/app/tools/render_icon.cpp)
    target_link_libraries(vevuza_render_icon PRIVATE Qt6::Gui Qt6::Svg)
    set(_sizes 16 24 32 48 64 128 256)
    set(_icon_dir ${CMAKE_BINARY_DIR}/icons)
    set(_pngs)
    foreach(_s IN LISTS _sizes)
        list(APPEND _pngs ${_icon_dir}/${_s}x${_s}/vevuza.png)
    endforeach()
    add_custom_command(OUTPUT ${_pngs}
        COMMAND vevuza_render_icon ${_desktop}/icons/vevuza.svg ${_icon_dir} ${_sizes}
        DEPENDS vevuza_render_icon ${_desktop}/icons/vevuza.svg
        COMMENT "Rendering the application icon" VERBATIM)
    add_custom_target(vevuza_icons ALL DEPENDS ${_pngs})
    foreach(_s IN LISTS _sizes)
        install(FILES ${_icon_dir}/${_s}x${_s}/vevuza.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_s}x${_s}/apps COMPONENT desktop)
    endforeach()
endif()

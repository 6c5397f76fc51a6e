# Where a make install or the Debian package puts the game, and how the package is made.
include(GNUInstallDirs)

# Debian keeps games apart from other programs; relative to the install prefix.
set(KLIKOLOV_INSTALL_GAMESDIR games CACHE STRING "Where the program is installed (relative to the prefix)")

install(TARGETS klikolov RUNTIME DESTINATION ${KLIKOLOV_INSTALL_GAMESDIR})
# A stripped program (the package's) also loses the compiler's notes, which nothing reads.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${KLIKOLOV_INSTALL_GAMESDIR}/$<TARGET_FILE_NAME:klikolov>\"
            COMMAND_ERROR_IS_FATAL ANY)
    endif()")

# The desktop entry starts the program where it was installed, whichever prefix that was: its
# Exec line is written when installing, when the prefix is known.
set(entry_name io.github.klikolov.Klikolov.desktop)
install(CODE "
    set(program \"${KLIKOLOV_INSTALL_GAMESDIR}/$<TARGET_FILE_NAME:klikolov>\")
    if(NOT IS_ABSOLUTE \"\${program}\")
        set(program \"\${CMAKE_INSTALL_PREFIX}/\${program}\")
    endif()
    file(READ \"${PROJECT_SOURCE_DIR}/resources/${entry_name}\" entry)
    string(REGEX REPLACE \"\nExec=klikolov\" \"\nExec=\${program}\" entry \"\${entry}\")
    set(applications \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
    message(STATUS \"Installing: \${applications}/${entry_name}\")
    file(MAKE_DIRECTORY \"\${applications}\")
    file(WRITE \"\${applications}/${entry_name}\" \"\${entry}\")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${applications}/${entry_name}\")")
# The game has no web page of its own: a build names one only if it has one.
set(KLIKOLOV_HOMEPAGE "" CACHE STRING "The game's web page, in the AppStream metadata and the package (none if empty)")
set(homepage_element)
if(KLIKOLOV_HOMEPAGE)
    set(homepage_element "  <url type=\"homepage\">${KLIKOLOV_HOMEPAGE}</url>\n")
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KLIKOLOV_HOMEPAGE}")
endif()
set(KLIKOLOV_METAINFO ${PROJECT_BINARY_DIR}/install/io.github.klikolov.Klikolov.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/resources/io.github.klikolov.Klikolov.metainfo.xml.in ${KLIKOLOV_METAINFO} @ONLY)
install(FILES ${KLIKOLOV_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 32 48 256)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/klikolov-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME klikolov.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/klikolov.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The manual page and the changelog, compressed as Debian ships them; the licence as Debian's
# machine-readable copyright file; and the reasons for what lintian may say about the package.
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(compressed)
foreach(file klikolov.6 changelog)
    add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/install/${file}.gz
        COMMAND gzip -9 --no-name --stdout ${packaging}/${file} > ${PROJECT_BINARY_DIR}/install/${file}.gz
        DEPENDS ${packaging}/${file}
        COMMENT "Compressing ${file}")
    list(APPEND compressed ${PROJECT_BINARY_DIR}/install/${file}.gz)
endforeach()
add_custom_target(klikolov_docs ALL DEPENDS ${compressed})
install(FILES ${PROJECT_BINARY_DIR}/install/klikolov.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
set(KLIKOLOV_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/klikolov)
install(FILES ${PROJECT_BINARY_DIR}/install/changelog.gz ${packaging}/copyright DESTINATION ${KLIKOLOV_INSTALL_DOCDIR})
# Without a homepage AppStream 1.0 and later fail the metadata with url-homepage-missing, and lintian
# says so; before 1.0 the validator does not ask for one.
set(homepage_override)
find_program(KLIKOLOV_APPSTREAMCLI appstreamcli)
if(NOT KLIKOLOV_HOMEPAGE AND KLIKOLOV_APPSTREAMCLI)
    execute_process(COMMAND ${KLIKOLOV_APPSTREAMCLI} --version OUTPUT_VARIABLE appstream_version)
    if(appstream_version MATCHES "version: ([0-9]+)" AND CMAKE_MATCH_1 GREATER_EQUAL 1)
        set(homepage_override "# The game has no web page (KLIKOLOV_HOMEPAGE is empty): AppStream says url-homepage-missing, and only that.\nklikolov: appstream-metadata-validation-failed\n")
    endif()
endif()
configure_file(${packaging}/lintian-overrides.in ${PROJECT_BINARY_DIR}/install/lintian-overrides @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/install/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME klikolov)

set(CPACK_PACKAGE_NAME klikolov)
set(CPACK_PACKAGE_VENDOR "Tím Klikolov")
set(CPACK_PACKAGE_CONTACT "${KLIKOLOV_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reflex game: catch the red circle before it jumps")
set(CPACK_PACKAGE_DESCRIPTION [[
A red circle jumps to a random spot on a white board once a second,
twenty times a game. Press on its red area before it jumps again to
catch it; any other press on the board counts as a wrong click. Three
levels set the board to 300, 500 or 700 pixels square, and with it how
far the circle jumps. The game has a Slovak user interface.]])
set(CPACK_PACKAGE_INSTALL_DIRECTORY klikolov)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tím Klikolov <${KLIKOLOV_CONTACT}>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries come from dpkg-shlibdeps; the font the windows are laid out for cannot be found
# that way.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
# Qt's Wayland platform, so that a Wayland desktop runs the game natively; without it the game runs
# through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)

# Where a make install or the Debian package puts the game, and how the package is made.
include(GNUInstallDirs)

install(TARGETS klikolov RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/io.github.klikolov.Klikolov.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/io.github.klikolov.Klikolov.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 32 48 256)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/klikolov-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME klikolov.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/klikolov.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_PACKAGE_NAME klikolov)
set(CPACK_PACKAGE_VENDOR "Tím Klikolov")
set(CPACK_PACKAGE_CONTACT "${KLIKOLOV_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Reflexná hra: chyťte červený kruh, kým neuskočí")
set(CPACK_PACKAGE_DESCRIPTION "A red circle jumps to a random spot on a white board once a second, twenty times a game; catch it with a press on its red area. Slovak user interface.")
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

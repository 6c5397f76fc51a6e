# What the Windows tests (label windows) stand on, each a ctest fixture set up before the tests that
# need it and only then: a Wine prefix that the core's tests and the game from the zip share (made
# afresh, removed at the end); the core and its tests cross-built with MinGW-w64 in the mingw
# preset's folder; Qt for Windows, the toolkit (scripts/windows-toolkit.sh: built once per machine,
# about an hour of CPU time, then cached); Klikolov.exe, the player's zip and the installer
# (scripts/windows-build.sh, in the windows preset's folder); and the zip unpacked as a player
# unpacks it. `ctest --preset tests -L windows` runs all of it.
#
# Qt for Windows is built with this machine's Qt host tools, which must be Qt 6.8 or later. Where
# they are older (Debian 12) the tests of Klikolov.exe are disabled (ctest lists them as not run):
# they run in the Debian 13 half of `make test`, and scripts/windows-test.sh runs them in a
# Debian 13 root.
find_program(KLIKOLOV_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_DEFAULT_PATH REQUIRED)
find_program(KLIKOLOV_WINESERVER wineserver PATHS /usr/lib/wine NO_DEFAULT_PATH REQUIRED)
execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/windows-toolkit.sh --host-tools
    RESULT_VARIABLE older OUTPUT_VARIABLE host_tools OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
set(KLIKOLOV_WINDOWS_TOOLKIT_MISSING FALSE)
if(older)
    message(STATUS "Qt's host tools are ${host_tools}, older than 6.8: the tests of Klikolov.exe are disabled here")
    set(KLIKOLOV_WINDOWS_TOOLKIT_MISSING TRUE)
endif()
klikolov_preset_binary_dir(windows windows_build_dir)

# Only the tests that run Wine get its variables.
set(KLIKOLOV_WINE_ENVIRONMENT "KLIKOLOV_WINE=${KLIKOLOV_WINE}" "KLIKOLOV_WINESERVER=${KLIKOLOV_WINESERVER}")
set(KLIKOLOV_SHARED_PREFIX_ENVIRONMENT "WINEPREFIX=${CMAKE_CURRENT_BINARY_DIR}/wine-prefix" WINEDEBUG=-all
    # no download prompts for .NET and the HTML engine, which nothing here uses
    "WINEDLLOVERRIDES=mscoree,mshtml=" ${KLIKOLOV_WINE_ENVIRONMENT})
# The program from the unpacked zip, and the installer beside the zip.
set(KLIKOLOV_PLAYER_FOLDER ${CMAKE_CURRENT_BINARY_DIR}/player)
set(KLIKOLOV_WINDOWS_EXE ${KLIKOLOV_PLAYER_FOLDER}/Klikolov-${PROJECT_VERSION}/Klikolov.exe)
set(KLIKOLOV_SETUP_EXE ${windows_build_dir}/Klikolov-${PROJECT_VERSION}-setup.exe)

add_test(NAME windows_prefix COMMAND run_reaped ${CMAKE_CURRENT_SOURCE_DIR}/prefix.sh new)
add_test(NAME windows_prefix_removed COMMAND run_reaped ${CMAKE_CURRENT_SOURCE_DIR}/prefix.sh remove)
set_tests_properties(windows_prefix PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 600)
set_tests_properties(windows_prefix_removed PROPERTIES FIXTURES_CLEANUP wine_prefix TIMEOUT 120)

# The other presets' builds, alone: each fills the machine's cores.
add_test(NAME windows_core_build COMMAND ${CMAKE_COMMAND} --workflow --preset mingw
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
set_tests_properties(windows_core_build PROPERTIES FIXTURES_SETUP windows_core TIMEOUT 1800 RUN_SERIAL TRUE)
add_test(NAME windows_toolkit COMMAND ${PROJECT_SOURCE_DIR}/scripts/windows-toolkit.sh)
set_tests_properties(windows_toolkit PROPERTIES FIXTURES_SETUP windows_toolkit TIMEOUT 10800 RUN_SERIAL TRUE)
add_test(NAME windows_build COMMAND ${PROJECT_SOURCE_DIR}/scripts/windows-build.sh
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
set_tests_properties(windows_build PROPERTIES FIXTURES_SETUP windows_zip FIXTURES_REQUIRED windows_toolkit
    TIMEOUT 1800 RUN_SERIAL TRUE)

# The core's tests under Wine, run by the cross build's own ctest (each program a test there).
add_test(NAME windows_core_tests COMMAND run_reaped ${CMAKE_CTEST_COMMAND} --preset mingw
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
set_tests_properties(windows_core_tests PROPERTIES FIXTURES_REQUIRED "windows_core;wine_prefix" TIMEOUT 900)

add_test(NAME windows_zip COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/zip_test.sh
    ${windows_build_dir}/Klikolov-${PROJECT_VERSION}-windows-x86_64.zip ${KLIKOLOV_PLAYER_FOLDER})
set_tests_properties(windows_zip PROPERTIES FIXTURES_SETUP windows_player FIXTURES_REQUIRED "windows_zip;wine_prefix"
    TIMEOUT 300)

set_tests_properties(windows_prefix windows_prefix_removed windows_core_tests windows_zip PROPERTIES
    RESOURCE_LOCK wine_prefix ENVIRONMENT "${KLIKOLOV_SHARED_PREFIX_ENVIRONMENT}")
set_tests_properties(windows_prefix windows_prefix_removed windows_core_build windows_core_tests windows_toolkit
    windows_build windows_zip PROPERTIES LABELS windows)
set_tests_properties(windows_toolkit windows_build windows_zip PROPERTIES DISABLED ${KLIKOLOV_WINDOWS_TOOLKIT_MISSING})

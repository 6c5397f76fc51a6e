# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the POSIX-threads flavour, which has
# std::thread and std::mutex). Used for Qt for Windows, the game and the core tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KLIKOLOV_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KLIKOLOV_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KLIKOLOV_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KLIKOLOV_MINGW_TRIPLET}-windres)

# Libraries and headers come from the MinGW tree (and whatever prefix the caller adds);
# programs run during the build (moc, uic, rcc) are the build machine's own.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${KLIKOLOV_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs built for Windows run under Wine: its 64-bit loader, wine64 where Wine has one
# (Debian 12 and 13), else the one loader of a Wine that runs both kinds of program (WoW64).
foreach(wine /usr/lib/wine/wine64 /usr/lib/wine/wine)
    if(EXISTS ${wine})
        set(CMAKE_CROSSCOMPILING_EMULATOR ${wine})
        break()
    endif()
endforeach()

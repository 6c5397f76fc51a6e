# The distribution's hardening flags, as dpkg-buildflags gives them with every hardening feature on
# (fortify, stack protector, RELRO, BIND_NOW; PIE is the compiler's default), for every optimised
# build of the game, so that the packaged program and the benchmarks are built alike. Fortify
# needs optimisation, and the sanitizer and fuzzing builds bring their own checks: they go
# without. Optimisation, debug information and file-name mapping stay the build type's.
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(DPKG_BUILDFLAGS AND NOT WIN32 AND NOT CMAKE_CROSSCOMPILING AND NOT KLIKOLOV_SANITIZE AND NOT KLIKOLOV_FUZZ)
    set(hardening_default ON)
else()
    set(hardening_default OFF)
endif()
option(KLIKOLOV_HARDENING "Build optimised builds with Debian's hardening flags (dpkg-buildflags)" ${hardening_default})

if(KLIKOLOV_HARDENING)
    if(NOT DPKG_BUILDFLAGS)
        message(FATAL_ERROR "KLIKOLOV_HARDENING needs dpkg-buildflags (package dpkg-dev)")
    endif()
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${DPKG_BUILDFLAGS} --get ${kind}
            OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(flags UNIX_COMMAND "${flags}")
        list(FILTER flags EXCLUDE REGEX "^(-g[0-9]*|-O[0-9s]?|-ffile-prefix-map=.*|-fdebug-prefix-map=.*)$")
        set(KLIKOLOV_${kind} ${flags})
    endforeach()
    # hardening-check also looks for stack-clash and control-flow protection, which dpkg-buildflags
    # gives with hardening=+all from Debian 13 on. On Debian 12 the C library's start files carry no
    # control-flow mark, so the linked program carries none either (like every program there), but
    # our own code is ready for it.
    include(CheckCXXCompilerFlag)
    foreach(flag -fstack-clash-protection -fcf-protection)
        string(MAKE_C_IDENTIFIER "KLIKOLOV_HAS${flag}" has_flag)
        check_cxx_compiler_flag(${flag} ${has_flag})
        if(${has_flag} AND NOT flag IN_LIST KLIKOLOV_CXXFLAGS)
            list(APPEND KLIKOLOV_CXXFLAGS ${flag})
        endif()
    endforeach()
    set(optimised "$<NOT:$<CONFIG:Debug>>")
    add_compile_options("$<${optimised}:${KLIKOLOV_CPPFLAGS};${KLIKOLOV_CXXFLAGS}>")
    add_link_options("$<${optimised}:${KLIKOLOV_LDFLAGS}>")
    message(STATUS "Hardening flags for optimised builds: ${KLIKOLOV_CPPFLAGS} ${KLIKOLOV_CXXFLAGS} ${KLIKOLOV_LDFLAGS}")
endif()

# The analysis build (the analyse preset, in build-analyse): every unit of ours is compiled by clazy,
# which is clang with Qt's own checks (levels 0 and 1), and read by clang-tidy (the checks in
# .clang-tidy). Any finding is an error, so the build fails on it; Ninja re-analyses exactly the
# units whose sources, headers or commands changed. A finding that is not a fault is suppressed
# where it stands, with its reason: `// NOLINT(check) reason` or `// clazy:exclude=check reason`.
option(KLIKOLOV_ANALYSE "Analyse every unit as it compiles (clazy as the compiler, clang-tidy beside it)" OFF)
if(NOT KLIKOLOV_ANALYSE)
    return()
endif()

get_filename_component(compiler_name "${CMAKE_CXX_COMPILER}" NAME)
if(NOT compiler_name STREQUAL "clazy")
    message(FATAL_ERROR "KLIKOLOV_ANALYSE compiles with clazy: configure with the analyse preset")
endif()
find_program(KLIKOLOV_CLANG_TIDY NAMES clang-tidy REQUIRED)

# Findings in headers are reported for our own folders only: not for Qt's, GoogleTest's or the
# generated ones in the build folder.
string(REGEX REPLACE "([][.*+?^$(){}|\\])" "\\\\\\1" source_regex "${PROJECT_SOURCE_DIR}")
set(ours "^${source_regex}/(game|ui|tests|bench)/")

# The units moc and rcc generate lie in this folder, under the source folder: clang-tidy finds this
# configuration for them before the sources' own. moc's units include its .cpp files by design.
file(WRITE "${PROJECT_BINARY_DIR}/.clang-tidy" [[
# Written by cmake/Analyse.cmake for the code generated in this folder: the checks of the sources'
# .clang-tidy, but for the .cpp files moc's units include by design.
InheritParentConfig: true
Checks: '-bugprone-suspicious-include'
]])
set(CMAKE_CXX_CLANG_TIDY "${KLIKOLOV_CLANG_TIDY}" --quiet --warnings-as-errors=* "--header-filter=${ours}")
# clazy reads its settings from the environment; -Werror makes its findings, and clang's own
# warnings, errors.
set(CMAKE_CXX_COMPILER_LAUNCHER env CLAZY_CHECKS=level0,level1 "CLAZY_HEADER_FILTER=${ours}")
add_compile_options(-Werror)

# In the test and benchmark programs without non-pod-global-static: GoogleTest's TEST and
# INSTANTIATE_TEST_SUITE_P and Google Benchmark's BENCHMARK register each case through a static
# object of a class type. That is how those frameworks work, not a fault of ours, and it would be a
# finding at every test.
function(klikolov_analyse_frameworks_statics directory)
    get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(INTERFACE_LIBRARY|UTILITY)$")
            set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER
                env CLAZY_CHECKS=level0,level1,no-non-pod-global-static "CLAZY_HEADER_FILTER=${ours}")
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        klikolov_analyse_frameworks_statics("${subdirectory}")
    endforeach()
endfunction()
function(klikolov_analyse_tests_and_bench)
    get_property(subdirectories DIRECTORY "${PROJECT_SOURCE_DIR}" PROPERTY SUBDIRECTORIES)
    foreach(folder tests bench)
        if("${PROJECT_SOURCE_DIR}/${folder}" IN_LIST subdirectories)
            klikolov_analyse_frameworks_statics("${PROJECT_SOURCE_DIR}/${folder}")
        endif()
    endforeach()
endfunction()
# After every folder has declared its targets.
cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL klikolov_analyse_tests_and_bench)

# tavrino_library(NAME SOURCES... [LIBS libs...])
function(tavrino_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    if(ARG_LIBS)
        target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    endif()
endfunction()

# tavrino_test(NAME SOURCES... [LIBS libs...] [LABELS labels...] [LOCK resource])
# Labels: "pure" for logic that also runs natively, "screen" for suites that
# need a real X display (they run under Xvfb in a prefix of their own).
# One GoogleTest program, one ctest entry; under Wine when cross-building.
function(tavrino_test name)
    cmake_parse_arguments(ARG "" "LOCK" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    # Suites that read pixels from the screen run in the screen prefix, on
    # its Xvfb, one at a time so that no other window covers theirs.
    set(locks ${ARG_LOCK})
    if(TAVRINO_WINDOWS AND "screen" IN_LIST ARG_LABELS)
        set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
            "${CMAKE_SOURCE_DIR}/tests/support/wine-run;${TAVRINO_ARCH};${CMAKE_BINARY_DIR};--screen")
        list(APPEND locks screen)
    endif()
    tavrino_windows_test(${name})
    if(locks)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${locks}")
    endif()
endfunction()

# Every Windows test of the build needs its prefix's wineserver, started once
# for the run, or the screen prefix's for the screen suites; tavrino_test
# calls this, and so must every other add_test of a Windows test.
function(tavrino_windows_test name)
    if(NOT TAVRINO_WINDOWS)
        return()
    endif()
    # Pure logic built for Windows runs under Wine as well: it needs the
    # server too, or it races the fixture that starts and stops it.
    get_test_property(${name} LABELS labels)
    if(labels AND "screen" IN_LIST labels)
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED screen)
    else()
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine)
    endif()
    # The fixture's server already runs the prefix's services.
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT TAVRINO_SHARED_SERVER=1)
    # The suites share a prefix and so one user: a control keeps no feed
    # cache unless its suite gives it a folder of its own, or one suite's
    # remembered feeds would show in another's first start.
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT TAVRINO_FEED_CACHE=none)
    # A suite takes seconds; one that lost its server would otherwise wait for ever.
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
endfunction()

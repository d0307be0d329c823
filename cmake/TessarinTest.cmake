# tessarin_add_test(NAME name SOURCES ... [LIBS ...] [LABELS ...] [UI] [TIMEOUT s])
# Engine tests are GoogleTest executables, one CTest entry per test case. UI tests run on
# Qt's offscreen platform, so no display is needed. Every test program has a home and settings folders of its own
# (tests/support/OwnHome.cpp), so that no test writes into the user's home.
include(GoogleTest)
find_package(GTest REQUIRED)

function(tessarin_add_test)
    cmake_parse_arguments(T "UI" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} tessarin_test_support tessarin_test_own_home GTest::gtest
                                              GTest::gmock)
    if(NOT T_LIBS MATCHES "GTest::gtest_main" AND NOT T_UI)
        target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main)
    endif()
    set(labels ${T_LABELS})
    set(env "TESSARIN_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
    if(T_UI)
        list(APPEND labels ui)
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
        target_link_libraries(${T_NAME} PRIVATE Qt6::Test)
    elseif(NOT labels)
        set(labels engine)
    endif()
    gtest_discover_tests(${T_NAME}
        DISCOVERY_TIMEOUT 60
        DISCOVERY_MODE PRE_TEST
        PROPERTIES LABELS "${labels}" TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}")
endfunction()

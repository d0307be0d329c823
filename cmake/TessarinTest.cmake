# tessarin_add_test(NAME name SOURCES ... [LIBS ...] [LABELS ...] [UI] [TIMEOUT s])
# Engine tests are GoogleTest executables, one CTest entry per test case. UI tests run on
# Qt's offscreen platform, so no display is needed. Every test process runs through TESSARIN_TEST_HOME, with a
# home and settings folders of its own, so that no test writes into the user's home.
include(GoogleTest)
find_package(GTest REQUIRED)
set(TESSARIN_TEST_HOME sh ${CMAKE_CURRENT_LIST_DIR}/TestHome.sh)

function(tessarin_add_test)
    cmake_parse_arguments(T "UI" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    # The discovered tests (and the listing that discovers them) run through the launcher.
    set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR "${TESSARIN_TEST_HOME}")
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} tessarin_test_support GTest::gtest GTest::gmock)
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

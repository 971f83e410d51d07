list(APPEND CORE_TEST_SOURCES view/RemTextTest.cpp)

list(APPEND CORE_TEST_SOURCES platform/PlatformTest.cpp)

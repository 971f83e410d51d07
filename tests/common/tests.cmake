list(APPEND CORE_TEST_SOURCES common/MessageTest.cpp)

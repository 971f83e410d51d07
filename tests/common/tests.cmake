list(APPEND CORE_TEST_SOURCES common/MessageTest.cpp)
list(APPEND CORE_TEST_SOURCES common/PathsTest.cpp common/ListSortTest.cpp)

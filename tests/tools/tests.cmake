list(APPEND CORE_TEST_SOURCES tools/FileHashTest.cpp)
list(APPEND CORE_TEST_SOURCES tools/ListOutputTest.cpp)
list(APPEND CORE_TEST_SOURCES tools/FileListTest.cpp)
list(APPEND CORE_TEST_SOURCES tools/TextCompareTest.cpp)

list(APPEND CORE_TEST_SOURCES shori/FieldLoopTest.cpp)
list(APPEND CORE_TEST_SOURCES shori/otherfile/OtherFileTest.cpp)
list(APPEND CORE_TEST_SOURCES shori/otherfile/LineDelExtTest.cpp)
list(APPEND CORE_TEST_SOURCES shori/otherfile/LineUpdExtTest.cpp)

list(APPEND CORE_TEST_SOURCES shori/FieldLoopTest.cpp)

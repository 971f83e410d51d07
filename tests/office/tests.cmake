list(APPEND CORE_TEST_SOURCES office/XlsSubTest.cpp)
list(APPEND CORE_TEST_SOURCES office/ConvertTest.cpp)
# Tests that start the office suite (a few seconds each), labelled "office".
list(APPEND OFFICE_TEST_SOURCES office/OfficeSuiteTest.cpp)

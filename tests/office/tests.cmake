list(APPEND CORE_TEST_SOURCES office/XlsSubTest.cpp)
list(APPEND CORE_TEST_SOURCES office/WorkbookCheckTest.cpp)
list(APPEND CORE_TEST_SOURCES office/PageTablesTest.cpp)
list(APPEND CORE_TEST_SOURCES office/StdioFaults.cpp)
list(APPEND CORE_TEST_SOURCES office/ConvertTest.cpp)
list(APPEND CORE_TEST_SOURCES office/TextConvertTest.cpp)
list(APPEND CORE_TEST_SOURCES office/FileImportTest.cpp)
list(APPEND CORE_TEST_SOURCES office/SuiteFailureTest.cpp)
# Tests that start the office suite (a few seconds each), labelled "office".
list(APPEND OFFICE_TEST_SOURCES office/WarmSuite.cpp)
list(APPEND OFFICE_TEST_SOURCES office/OfficeSuiteTest.cpp)
list(APPEND GUI_TEST_SOURCES office/OfficeDlgGuiTest.cpp)
set_source_files_properties(office/OfficeDlgGuiTest.cpp PROPERTIES
  COMPILE_DEFINITIONS OFFICE_SHOT_DIR="${DV_BUILD_FROM_TESTS}")

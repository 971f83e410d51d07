list(APPEND CORE_TEST_SOURCES office/XlsSubTest.cpp)
list(APPEND CORE_TEST_SOURCES office/WorkbookCheckTest.cpp)
list(APPEND CORE_TEST_SOURCES office/StoredResultsTest.cpp)
list(APPEND CORE_TEST_SOURCES office/BiffCellsTest.cpp)
list(APPEND CORE_TEST_SOURCES office/PackageCellsTest.cpp)
list(APPEND CORE_TEST_SOURCES office/NumberFormatTest.cpp)
list(APPEND CORE_TEST_SOURCES office/SheetSplitTest.cpp)
list(APPEND CORE_TEST_SOURCES office/PageTablesTest.cpp)
list(APPEND CORE_TEST_SOURCES office/StdioFaults.cpp)
list(APPEND CORE_TEST_SOURCES office/ConvertTest.cpp)
list(APPEND CORE_TEST_SOURCES office/TextConvertTest.cpp)
list(APPEND CORE_TEST_SOURCES office/FileImportTest.cpp)
list(APPEND CORE_TEST_SOURCES office/SuiteFailureTest.cpp)
list(APPEND CORE_TEST_SOURCES office/TextSheetTest.cpp)
# Tests that start the office suite (a few seconds each), labelled "office".
list(APPEND OFFICE_TEST_SOURCES office/WarmSuite.cpp)
list(APPEND OFFICE_TEST_SOURCES office/OfficeSuiteTest.cpp)
list(APPEND GUI_TEST_SOURCES office/OfficeDlgGuiTest.cpp)
set_source_files_properties(office/OfficeDlgGuiTest.cpp PROPERTIES
  COMPILE_DEFINITIONS OFFICE_SHOT_DIR="${DV_BUILD_FROM_TESTS}")
# The program's reading of workbooks without a window, for the scripts that compare it with
# an independent reader (xlrd) on books that real writers made.
add_executable(dravelton_xls_read office/XlsReadDriver.cpp)
target_link_libraries(dravelton_xls_read PRIVATE dravelton_core)
# The reading compared with xlrd's, cell by cell: random books of xlwt (a fixed list of
# seeds; `xls-differential.py --seed N` for any other), and the books of each real writer
# the system carries, made at test time. Run by the system's interpreter, which the
# distribution's xlwt and xlrd are installed for. A writer not installed skips its test.
find_program(DV_SYSTEM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT DV_SYSTEM_PYTHON3)
  find_program(DV_SYSTEM_PYTHON3 python3 REQUIRED)
endif()
add_test(NAME xls_differential
         COMMAND ${DV_SYSTEM_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/office/xls-differential.py
                 --driver $<TARGET_FILE:dravelton_xls_read>)
set_tests_properties(xls_differential PROPERTIES LABELS "office;differential" SKIP_RETURN_CODE 77 TIMEOUT 900
                     PROCESSORS 4)
# A formula's book is computed by the office suite: these share the office tests' warm suite.
foreach(writer xlwt writeexcel poi gnumeric-biff8 gnumeric-biff7 gnumeric-dsf suite-excel97)
  add_test(NAME xls_writer_${writer}
           COMMAND ${DV_SYSTEM_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/office/xls-writers.py --writer ${writer}
                   --driver $<TARGET_FILE:dravelton_xls_read>)
  set_tests_properties(xls_writer_${writer} PROPERTIES LABELS "office;differential" SKIP_RETURN_CODE 77
                       TIMEOUT 1800 FIXTURES_REQUIRED office_suite RESOURCE_LOCK office_suite
                       ENVIRONMENT DRAVELTON_OFFICE_PROFILE=${CMAKE_BINARY_DIR}/office-profile)
endforeach()

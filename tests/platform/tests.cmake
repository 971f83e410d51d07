list(APPEND CORE_TEST_SOURCES platform/PlatformTest.cpp)
list(APPEND GUI_TEST_SOURCES platform/WxUiGuiTest.cpp)
list(APPEND CORE_TEST_SOURCES platform/TextWrapTest.cpp)
list(APPEND CORE_TEST_SOURCES platform/BackgroundWorkTest.cpp)
list(APPEND CORE_TEST_SOURCES platform/LinkedRewriteTest.cpp)
list(APPEND GUI_TEST_SOURCES platform/WxProfileGuiTest.cpp)
if(DRAVELTON_GUI)
  # A run of the program reduced to its settings, for the tests of two programs on one
  # settings file.
  add_executable(dravelton-settings-run platform/SettingsRun.cpp)
  target_link_libraries(dravelton-settings-run PRIVATE dravelton_gui dravelton_test_support)
  set_source_files_properties(platform/WxProfileGuiTest.cpp PROPERTIES
    COMPILE_DEFINITIONS SETTINGS_RUN="$<TARGET_FILE:dravelton-settings-run>")
endif()
list(APPEND CORE_TEST_SOURCES platform/BlockQueueTest.cpp)
list(APPEND CORE_TEST_SOURCES platform/ZipPackageTest.cpp)
list(APPEND CORE_TEST_SOURCES platform/PackageMapTest.cpp)
list(APPEND CORE_TEST_SOURCES platform/TextDecodeTest.cpp)

list(APPEND CORE_TEST_SOURCES platform/PlatformTest.cpp)
list(APPEND GUI_TEST_SOURCES platform/WxUiGuiTest.cpp)
list(APPEND CORE_TEST_SOURCES platform/TextWrapTest.cpp)
list(APPEND CORE_TEST_SOURCES platform/AsciiTest.cpp)
list(APPEND CORE_TEST_SOURCES platform/ProfileFileTest.cpp)
list(APPEND CORE_TEST_SOURCES platform/BackgroundWorkTest.cpp)
list(APPEND CORE_TEST_SOURCES platform/LinkedRewriteTest.cpp)
list(APPEND GUI_TEST_SOURCES platform/WxProfileGuiTest.cpp)
if(DRAVELTON_GUI)
  # A run of the program reduced to its settings, for the tests of two programs on one
  # settings file.
  add_executable(dravelton-settings-run platform/SettingsRun.cpp)
  target_link_libraries(dravelton-settings-run PRIVATE dravelton_gui dravelton_test_support)
  # It lies beside the test program, which finds it from its own folder.
  set_source_files_properties(platform/WxProfileGuiTest.cpp PROPERTIES
    COMPILE_DEFINITIONS SETTINGS_RUN="$<TARGET_FILE_NAME:dravelton-settings-run>")
endif()
list(APPEND CORE_TEST_SOURCES platform/BlockQueueTest.cpp)
list(APPEND CORE_TEST_SOURCES platform/ZipPackageTest.cpp)
list(APPEND CORE_TEST_SOURCES platform/PackageMapTest.cpp)
list(APPEND GUI_TEST_SOURCES platform/FileChoosersGuiTest.cpp)
list(APPEND GUI_TEST_SOURCES platform/DesktopOpenGuiTest.cpp)
if(DRAVELTON_GUI)
  # The choosers are driven through the toolkit's own widget; and run again in the
  # Japanese UTF-8 locale the program's users have.
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(GTK3 REQUIRED gtk+-3.0)
  set_source_files_properties(platform/FileChoosersGuiTest.cpp PROPERTIES INCLUDE_DIRECTORIES "${GTK3_INCLUDE_DIRS}")
  add_test(NAME gui_file_choosers_japanese
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/support/own-display.sh $<TARGET_FILE:dravelton_gui_tests>
                   --gtest_filter=FileChoosers*)
  set_tests_properties(gui_file_choosers_japanese PROPERTIES LABELS gui TIMEOUT 600
                       ENVIRONMENT "LANG=ja_JP.UTF-8;LC_ALL=ja_JP.UTF-8")
endif()
list(APPEND CORE_TEST_SOURCES platform/TextDecodeTest.cpp)
list(APPEND CORE_TEST_SOURCES platform/MimePageTest.cpp)
list(APPEND CORE_TEST_SOURCES platform/SessionBusTest.cpp)
list(APPEND CORE_TEST_SOURCES platform/CompoundFileTest.cpp)

list(APPEND CORE_TEST_SOURCES view/FieldWorkersTest.cpp)
list(APPEND CORE_TEST_SOURCES view/ShoriSubTest.cpp)
list(APPEND CORE_TEST_SOURCES view/ProgressEndTest.cpp)
list(APPEND CORE_TEST_SOURCES view/ShuffleTest.cpp)
list(APPEND CORE_TEST_SOURCES view/IndexReadFailureTest.cpp)
list(APPEND GUI_TEST_SOURCES view/ShoriDlgFrameTest.cpp)
list(APPEND GUI_TEST_SOURCES view/ListCtrlTest.cpp)
list(APPEND GUI_TEST_SOURCES view/OutputFolderChooserTest.cpp)
list(APPEND CORE_TEST_SOURCES view/GridGeometryTest.cpp)
list(APPEND CORE_TEST_SOURCES view/GridSelectionTest.cpp)
list(APPEND CORE_TEST_SOURCES view/GridStateTest.cpp)
list(APPEND CORE_TEST_SOURCES view/TargetRangeTest.cpp)
list(APPEND CORE_TEST_SOURCES view/FieldRewriteTest.cpp)
list(APPEND CORE_TEST_SOURCES view/TextDropTest.cpp)
list(APPEND CORE_TEST_SOURCES view/ViewCommandsTest.cpp)
list(APPEND CORE_TEST_SOURCES view/SearchTest.cpp)
list(APPEND GUI_TEST_SOURCES view/ChildViewGuiTest.cpp)
list(APPEND GUI_TEST_SOURCES view/ViewCommandsGuiTest.cpp)
list(APPEND GUI_TEST_SOURCES view/ViewWiringGuiTest.cpp)
list(APPEND GUI_TEST_SOURCES support/ScreenPixels.cpp)
list(APPEND GUI_TEST_SOURCES support/ScreenKeyboard.cpp)
set_source_files_properties(view/ChildViewGuiTest.cpp PROPERTIES
  COMPILE_DEFINITIONS GRID_SHOT_DIR="${DV_BUILD_FROM_TESTS}")
if(DRAVELTON_GUI)
  # A hand-run harness: the grid view alone in a frame.
  add_executable(dravelton-grid-demo view/GridDemo.cpp)
  target_link_libraries(dravelton-grid-demo PRIVATE dravelton_gui)
  # The hit list and the sort dialog on a screen of their own with a window manager,
  # driven as a user does; their pictures go to the build folder (hitlist-*.png,
  # sort-*.png).
  add_test(NAME windows_on_screen
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/view/windows-on-screen.sh $<TARGET_FILE:dravelton> ${CMAKE_BINARY_DIR})
  set_tests_properties(windows_on_screen PROPERTIES LABELS gui SKIP_RETURN_CODE 77 TIMEOUT 3600)
endif()

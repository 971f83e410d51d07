list(APPEND CORE_TEST_SOURCES view/RemTextTest.cpp)
list(APPEND CORE_TEST_SOURCES view/FieldWorkersTest.cpp)
list(APPEND CORE_TEST_SOURCES view/ShoriSubTest.cpp)
list(APPEND CORE_TEST_SOURCES view/ShuffleTest.cpp)
list(APPEND GUI_TEST_SOURCES view/ShoriDlgFrameTest.cpp)
list(APPEND GUI_TEST_SOURCES view/ListCtrlTest.cpp)
list(APPEND CORE_TEST_SOURCES view/GridGeometryTest.cpp)
list(APPEND CORE_TEST_SOURCES view/GridSelectionTest.cpp)
list(APPEND CORE_TEST_SOURCES view/TargetRangeTest.cpp)
list(APPEND CORE_TEST_SOURCES
  view/GridGeometryTest.cpp
  view/GridSelectionTest.cpp
  view/TargetRangeTest.cpp
)
list(APPEND CORE_TEST_SOURCES
  view/FieldRewriteTest.cpp
  view/TextDropTest.cpp
  view/ViewCommandsTest.cpp
  view/SearchTest.cpp
)
list(APPEND GUI_TEST_SOURCES view/ChildViewGuiTest.cpp)
set_source_files_properties(view/ChildViewGuiTest.cpp PROPERTIES
  COMPILE_DEFINITIONS GRID_SHOT_DIR="${CMAKE_BINARY_DIR}")
if(DRAVELTON_GUI)
  # A hand-run harness: the grid view alone in a frame.
  add_executable(dravelton-grid-demo view/GridDemo.cpp)
  target_link_libraries(dravelton-grid-demo PRIVATE dravelton_gui)
endif()
list(APPEND CORE_TEST_SOURCES view/FieldWorkersTest.cpp view/ShoriSubTest.cpp view/ShuffleTest.cpp)
list(APPEND GUI_TEST_SOURCES view/ShoriDlgFrameTest.cpp view/ListCtrlTest.cpp)
list(APPEND GUI_TEST_SOURCES view/ViewCommandsGuiTest.cpp)

list(APPEND CORE_TEST_SOURCES view/RemTextTest.cpp)
list(APPEND CORE_TEST_SOURCES view/FieldWorkersTest.cpp view/ShoriSubTest.cpp view/ShuffleTest.cpp)
list(APPEND GUI_TEST_SOURCES view/ShoriDlgFrameTest.cpp view/ListCtrlTest.cpp)

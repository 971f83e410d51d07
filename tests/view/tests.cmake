list(APPEND CORE_TEST_SOURCES view/RemTextTest.cpp)
list(APPEND GUI_TEST_SOURCES view/ShoriDlgFrameTest.cpp view/ListCtrlTest.cpp)

list(APPEND GUI_TEST_SOURCES view/ShoriDlgFrameTest.cpp view/ListCtrlTest.cpp)

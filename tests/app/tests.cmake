list(APPEND GUI_TEST_SOURCES app/MainFrameTest.cpp)

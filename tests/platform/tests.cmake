list(APPEND CORE_TEST_SOURCES platform/PlatformTest.cpp)
list(APPEND GUI_TEST_SOURCES platform/WxUiGuiTest.cpp)
list(APPEND CORE_TEST_SOURCES platform/TextWrapTest.cpp)
list(APPEND CORE_TEST_SOURCES platform/BackgroundWorkTest.cpp)

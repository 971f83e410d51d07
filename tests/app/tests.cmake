list(APPEND GUI_TEST_SOURCES app/MainFrameTest.cpp)
list(APPEND CORE_TEST_SOURCES app/DispatcherTest.cpp)
list(APPEND CORE_TEST_SOURCES app/AppSettingsTest.cpp)
list(APPEND CORE_TEST_SOURCES app/ShellCommandsTest.cpp)

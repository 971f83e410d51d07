list(APPEND GUI_TEST_SOURCES app/MainFrameTest.cpp)
list(APPEND CORE_TEST_SOURCES app/DispatcherTest.cpp app/AppSettingsTest.cpp app/ShellCommandsTest.cpp)

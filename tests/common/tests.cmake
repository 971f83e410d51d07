list(APPEND CORE_TEST_SOURCES common/MessageTest.cpp)
list(APPEND CORE_TEST_SOURCES common/DesktopTest.cpp common/TablesTest.cpp common/AppStateTest.cpp)
list(APPEND CORE_TEST_SOURCES common/SjisPosTest.cpp common/TokensTest.cpp common/CharConvTest.cpp common/NumbersTest.cpp)
list(APPEND CORE_TEST_SOURCES common/PathsTest.cpp common/ListSortTest.cpp)

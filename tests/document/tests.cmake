list(APPEND CORE_TEST_SOURCES
    document/LineScanTest.cpp
    document/TextStreamTest.cpp
    document/WorkStoreAppendTest.cpp
    document/WorkStoreOpenTest.cpp
    document/WorkStoreOutputTest.cpp
)

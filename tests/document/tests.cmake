list(APPEND CORE_TEST_SOURCES
    document/TextStreamTest.cpp
    document/WorkStoreAppendTest.cpp
    document/WorkStoreOpenTest.cpp
    document/WorkStoreOutputTest.cpp
)

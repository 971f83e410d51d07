list(APPEND CORE_TEST_SOURCES view/RemTextTest.cpp)
list(APPEND CORE_TEST_SOURCES
  view/GridGeometryTest.cpp
  view/GridSelectionTest.cpp
  view/TargetRangeTest.cpp
)

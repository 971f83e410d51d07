list(APPEND CORE_TEST_SOURCES view/RemTextTest.cpp)
list(APPEND CORE_TEST_SOURCES
  view/GridGeometryTest.cpp
  view/GridSelectionTest.cpp
  view/TargetRangeTest.cpp
)
list(APPEND CORE_TEST_SOURCES
  view/FieldRewriteTest.cpp
  view/TextDropTest.cpp
  view/ViewCommandsTest.cpp
  view/SearchTest.cpp
)

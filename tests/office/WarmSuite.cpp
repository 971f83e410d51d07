// Every test of the office binary meets the suite the test run warmed
// (DRAVELTON_OFFICE_PROFILE, see warm-suite.sh) and a time limit that a slow start on a
// loaded machine stays within. Set before each test, as a test may set its own and put
// the defaults back when it ends.
#include <gtest/gtest.h>

#include <cstdlib>

#include "office/suite/OfficeSuite.h"

namespace dv::test {
namespace {

class WarmSuite : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        if (const char* profile = std::getenv("DRAVELTON_OFFICE_PROFILE"))
            OfficeSuite::SetProfileFolder(profile);
        OfficeSuite::SetTimeLimit(30 * 60'000);
    }
};

const bool installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new WarmSuite);
    return true;
}();

} // namespace
} // namespace dv::test

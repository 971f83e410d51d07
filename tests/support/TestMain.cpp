// Entry point of the headless tests: GoogleTest with a private work folder per process.
#include <gtest/gtest.h>

#include "platform/TempFiles.h"
#include "support/PrivateWorkFolder.h"

int main(int argc, char** argv) {
    dv::RaiseOpenFileLimit();
    testing::InitGoogleTest(&argc, argv);
    dv::test::InstallPrivateWorkFolder();
    return RUN_ALL_TESTS();
}

// A program in the office suite's place, written by the test: one that misbehaves, or
// one that "converts" each input by writing a small output of the asked type.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "document/StoreFixture.h"
#include "office/OfficeSuite.h"

namespace dv::test {

class FakeSuiteTest : public StoreTest {
protected:
    ~FakeSuiteTest() override {
        OfficeSuite::SetProgram("");
        OfficeSuite::SetTimeLimit(0);
    }
    void UseFake(const std::string& script) {
        const std::string path = UserFile("fake-suite", "#!/bin/sh\n" + script);
        ::chmod(path.c_str(), 0755);
        OfficeSuite::SetProgram(path);
        OfficeSuite::SetTimeLimit(1500);
    }
    // Writes "<stem>.<type>" holding "text" for every input, except inputs whose
    // content is "bad", for which it writes nothing.
    void UseConvertingFake() {
        UseFake(R"(out=""; filter=""; prev=""
for a in "$@"; do
  case "$prev" in --outdir) out="$a";; --convert-to) filter="$a";; esac
  prev="$a"
done
ext="${filter%%:*}"
for a in "$@"; do
  case "$a" in
    */in[0-9]*/in[0-9]*.*)
      grep -q '^bad' "$a" && continue
      b=$(basename "$a"); printf 'text\n' > "$out/${b%.*}.$ext";;
  esac
done
)");
    }
    // Nothing of the private run folders is left behind.
    bool OfficeFolderEmpty() const {
        std::error_code ec;
        const auto dir = std::filesystem::path(WorkFolder()) / "office";
        return !std::filesystem::exists(dir) || std::filesystem::is_empty(dir, ec);
    }
};

} // namespace dv::test

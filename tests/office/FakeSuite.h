// A program in the office suite's place, written by the test: one that misbehaves, or
// one that "converts" each input by writing a small output of the asked type.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "document/StoreFixture.h"
#include "office/suite/OfficeSuite.h"

namespace dv::test {

// True while the process exists and is not a zombie (a killed orphan waits for its
// new parent to reap it).
inline bool Running(int pid) {
    for (int i = 0; i < 50; ++i) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) return false;
        const size_t close = line.rfind(')');
        if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z') return false;
        ::usleep(20000);
    }
    return true;
}

// The helper a fake started and wrote the pid of to `pidFile` has ended with the suite.
inline void ExpectHelperEnded(const std::string& pidFile) {
    int helper = 0;
    std::ifstream(pidFile) >> helper;
    ASSERT_GT(helper, 0);
    EXPECT_FALSE(Running(helper)) << "the suite's helper still runs";
}

class FakeSuiteTest : public StoreTest {
protected:
    // The time limit of a fake that ends by itself: one no loaded machine reaches. A fake
    // that hangs is given HangLimitMs and killed at it.
    static constexpr int EndsWithinMs = 10 * 60'000;
    static constexpr int HangLimitMs = 1500;

    ~FakeSuiteTest() override {
        OfficeSuite::SetProgram("");
        OfficeSuite::SetTimeLimit(0);
        OfficeSuite::SetMemoryLimit(0);
    }
    void UseFake(const std::string& script, int limitMs = EndsWithinMs) {
        const std::string path = UserFile("fake-suite", "#!/bin/sh\n" + script);
        ::chmod(path.c_str(), 0755);
        OfficeSuite::SetProgram(path);
        OfficeSuite::SetTimeLimit(limitMs);
    }
    // A fake's script: $out (the output folder), $filter (the filter asked for) and $ext
    // (its type) from the arguments the suite is given, then `perInput` for each input
    // the bridge linked in: $a its path, $b its name without the extension.
    static std::string ForEachInput(const std::string& perInput) {
        return R"(out=""; filter=""; prev=""
for a in "$@"; do
  case "$prev" in --outdir) out="$a";; --convert-to) filter="$a";; esac
  prev="$a"
done
ext="${filter%%:*}"
for a in "$@"; do
  case "$a" in
    */in[0-9]*/in[0-9]*.*)
      b=$(basename "$a"); b="${b%.*}"
)" + perInput + R"(
      ;;
  esac
done
)";
    }
    // Writes "<stem>.<type>" holding "text" for every input, except inputs whose
    // content is "bad", for which it writes nothing.
    void UseConvertingFake() {
        UseFake(ForEachInput(R"(      grep -q '^bad' "$a" && continue
      if [ "$ext" = pdf ]; then printf '%%PDF-1.4\n' > "$out/$b.pdf"; else printf 'text\n' > "$out/$b.$ext"; fi)"));
    }
    // Writes each input's own bytes as what the suite made of it: "<stem>-Sheet1.csv" for
    // a read of sheets, "<stem>.<type>" otherwise, and reports each input as the suite
    // does; inputs whose content starts with "bad" get nothing.
    void UseCopyingFake() {
        UseFake(ForEachInput(R"(      grep -q '^bad' "$a" && continue
      echo "convert $a -> $out/$b.$ext using filter : $filter"
      if [ "$ext" = csv ]; then cp "$a" "$out/$b-Sheet1.csv"; else cp "$a" "$out/$b.$ext"; fi)"));
    }
    // Nothing of the private run folders is left behind.
    bool OfficeFolderEmpty() const {
        std::error_code ec;
        const auto dir = std::filesystem::path(WorkFolder()) / "office";
        return !std::filesystem::exists(dir) || std::filesystem::is_empty(dir, ec);
    }
};

} // namespace dv::test

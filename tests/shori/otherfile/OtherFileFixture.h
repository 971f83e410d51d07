// Engines of the other-file commands through a WorkStore: data and other file written
// by the test in CP932, the target range set, the engine run between BeginOutput and
// CommitOutput (or DropOutput when it fails).
#pragma once

#include <cerrno>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "document/StoreFixture.h"

namespace dv::test {

// What the system says of a file that is not there, as a failed open names it.
inline std::string NoSuchFile() {
    return std::generic_category().message(ENOENT);
}

class OtherFileTest : public StoreTest {
protected:
    using Recs = std::vector<std::string>;

    // Loads the records (UTF-8 literals, joined by CR LF) and makes every record the target.
    void Load(const Recs& records, const std::string& name = "data.csv", std::vector<int> answers = {}) {
        std::string bytes;
        for (const auto& r : records)
            bytes += J(std::u8string_view(reinterpret_cast<const char8_t*>(r.data()), r.size())) + "\r\n";
        ASSERT_EQ(Open(name, bytes, answers), 1);
        S().SelFirstRecord = 0;
        S().SelLastRecord = S().RecordCount - 1;
    }
    // Writes the other file from UTF-8 lines joined by `end`; returns its path.
    std::string Other(const Recs& lines, const std::string& end = "\n",
                      const std::string& name = "other.csv") {
        std::string bytes;
        for (const auto& l : lines)
            bytes += J(std::u8string_view(reinterpret_cast<const char8_t*>(l.data()), l.size())) + end;
        return UserFile(name, bytes);
    }
    // Runs the engine on the store's output protocol; true when it committed.
    bool Run(const std::function<int()>& engine) {
        if (!S().BeginOutput(nullptr)) return false;
        if (!engine()) {
            S().DropOutput();
            return false;
        }
        return S().CommitOutput(nullptr, 0) == 1;
    }
    // The records as UTF-8.
    Recs Out() {
        Recs out;
        for (const auto& r : Records()) out.push_back(Cp932ToUtf8(r));
        return out;
    }
};

} // namespace dv::test

// The record deletes' tests: records in (UTF-8 literals, stored as CP932), one run
// through the processing protocol, records out (UTF-8).
#pragma once

#include <string>
#include <vector>

#include "platform/Cp932.h"
#include "shori/FieldFixture.h"

namespace dv::test {

class DeleteTest : public FieldTest {
protected:
    void LoadU(const std::vector<std::string>& utf8) {
        Recs recs;
        for (const std::string& r : utf8) recs.push_back(Utf8ToCp932(r));
        Load(recs);
    }
    std::vector<std::string> RecordsU() {
        std::vector<std::string> out;
        for (const std::string& r : Records()) out.push_back(Cp932ToUtf8(r));
        return out;
    }
    // The last message's text (UTF-8).
    std::string Message() const { return LastMessage(); }
};

// A UTF-8 literal as a plain string.
inline std::string S8(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

} // namespace dv::test

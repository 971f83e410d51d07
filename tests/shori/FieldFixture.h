// A loaded store for the field commands: records in, a selection, one engine run
// through the processing protocol, records out.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "document/StoreFixture.h"
#include "view/FieldRewrite.h"

namespace dv::test {

using Recs = std::vector<std::string>;

class FieldTest : public StoreTest {
protected:
    // Loads records (CP932) as the working file; the last line ends without CR LF
    // when `lastEnds` is false.
    void Load(const Recs& records, bool lastEnds = true) {
        std::string bytes;
        for (size_t i = 0; i < records.size(); ++i) {
            bytes += records[i];
            if (lastEnds || i + 1 < records.size()) bytes += "\r\n";
        }
        // User-defined characters (lead bytes 0xF0-0xF9) are kept, as the walk's shapes hold one.
        std::vector<int> answers;
        for (size_t i = 0; i < bytes.size() && answers.empty(); ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b >= 0xF0 && b <= 0xF9) answers.push_back(mb::IdNo);
            if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) ++i; // a second byte follows
        }
        ASSERT_EQ(Open("d.csv", bytes, answers), 1);
    }
    // 0-based records first..last; -1 none.
    void Select(int first, int last) {
        S().SelFirstRecord = first;
        S().SelLastRecord = last;
    }
    void SelectAll() { Select(0, S().RecordCount - 1); }
    // Marks 1-based fields; the first becomes current.
    void Mark(std::vector<int> fields) {
        S().FieldMarks.fill(0);
        for (int f : fields) S().FieldMarks[static_cast<size_t>(f - 1)] = 1;
        S().CurrentField = fields.empty() ? -1 : fields[0] - 1;
    }
    // Runs a worker as the dialog does (begin, worker, commit); 1 when committed.
    int Run(const std::function<int()>& worker) { return RunFieldsProcessing(S(), nullptr, worker); }
};

} // namespace dv::test

// Replace values from a reference file: a target field equal to (or, on request,
// containing) a comparison value of the reference file takes the replacement value of
// the same line. The first usable line in file order applies; with "OnlyOnce" a line
// applies at most once within one record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Ui.h"
#include "shori/otherfile/KeyIndex.h"
#include "shori/otherfile/OtherFile.h"
#include "shori/otherfile/PatternSet.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

struct CodeCngParams {
    static constexpr const char* Section = "CodeCng";
    std::string Another;
    int AnotherPos = 0; // the radio button checked: 0 comparison field, 1 replacement field
    int AnotherFD1 = 1; // comparison field, 1-based
    int AnotherFD2 = 1; // replacement field, 1-based
    int CaseInc = 0;    // replace where the value is contained, not only equal
    int OnlyOnce = 0;

    // Every setting: its key, member, default and range.
    static const SettingList<CodeCngParams>& Settings();
    void Load(Profile& profile);
    void Save(Profile& profile) const;
};

// The usable lines of a reference file and the lookups over them.
class ReferenceTable {
public:
    // Reads the lines that have a field at both numbers (0-based a and b). Returns the
    // number of entries; -1 after 30003 when the file cannot be opened, after the path
    // and 30003 when a read fails, or after the path, the record limit and 30005 at a
    // line longer than a record.
    int64_t ReadReferenceFile(UiOwner owner, const std::string& path, int a, int b, bool contains);
    // Starts a record: entries used in the last one become usable again.
    void BeginRecord();
    // The value after the first applying entry; false when none applies (out untouched).
    bool ReplaceFromReference(std::string_view value, bool onlyOnce, std::string& out);

private:
    static constexpr uint32_t None = UINT32_MAX;
    // The first entry of a value group not used in this record; None when all are.
    uint32_t FirstUnused(uint32_t group) const;

    TextTable compare_, replace_;   // by entry
    KeyIndex values_;               // distinct comparison values -> group
    std::vector<uint32_t> head_;    // by group: its first entry
    std::vector<uint32_t> next_;    // by entry: the next entry of its group
    std::vector<uint32_t> groupOf_; // by pattern id: the group
    PatternSet patterns_;
    uint32_t emptyGroup_ = None;
    bool contains_ = false;
    std::vector<char> used_;
    std::vector<uint32_t> usedList_;
};

// Rewrites the target fields of the target records into the store's output. 1 when
// complete; 0 when the reference file has no usable line (no message) or after a message.
int ReplaceValuesFromReference(WorkStore& store, UiOwner owner, const CodeCngParams& params);

} // namespace dv

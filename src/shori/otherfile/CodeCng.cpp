/*
 * Replaces marked fields by looking them up in a comma-separated reference file.
 * ReplaceValuesFromReference loads the file into a ReferenceTable once, then rebuilds each record
 * field by field. Entries with the same comparison value form a group, chained in file order
 * through head_ and next_, so the equality lookup and the pattern scan both end in FirstUnused.
 * The used flags belong to one record, so BeginRecord must run before its first field.
 */
#include "shori/otherfile/CodeCng.h"

#include <algorithm>

#include "common/Message.h"
#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"
#include "shori/common/FieldLoop.h"
#include "shori/otherfile/OtherFile.h"

namespace dv {

// Load and Save share this one list, so a setting added here is both read and written.
const SettingList<CodeCngParams>& CodeCngParams::Settings() {
    using O = CodeCngParams;
    // clang-format off
    static const SettingList<O> list{
        Text("Another", &O::Another),
        Flag("AnotherPos", &O::AnotherPos),
        Int("AnotherFD1", &O::AnotherFD1),
        Int("AnotherFD2", &O::AnotherFD2),
        Flag("CaseInc", &O::CaseInc),
        Flag("OnlyOnce", &O::OnlyOnce),
    };
    // clang-format on
    return list;
}

void CodeCngParams::Load(Profile& profile) {
    Settings().Load(profile, Section, *this);
}

void CodeCngParams::Save(Profile& profile) const {
    Settings().Save(profile, Section, *this);
}

// Call it once per object: the group tails are local to the call, so groups left by an earlier
// read would have none.
int64_t ReferenceTable::ReadReferenceFile(UiOwner owner, const std::string& path, int a, int b,
                                          bool contains) {
    OtherFileReader reader;
    if (!OpenOtherFile(owner, path, reader)) return -1;
    contains_ = contains;
    const int m = std::max(a, b);
    std::vector<uint32_t> tail; // by group: its last entry so far
    std::string_view line;
    while (reader.Next(line)) {
        if (CountDelimiters(line, ',') <= m) continue;
        const std::string_view cmp = TokenView(line, a + 1, ',');
        // compare_, replace_ and next_ each grow by one per accepted line, so one entry number
        // indexes all three.
        const uint32_t entry = compare_.Add(cmp);
        replace_.Add(TokenView(line, b + 1, ','));
        next_.push_back(None);
        bool isNew = false;
        // The group number indexes head_ and tail, which works only while new values are numbered
        // consecutively from 0.
        const uint32_t group = values_.Insert(cmp, &isNew);
        if (isNew) {
            head_.push_back(entry);
            tail.push_back(entry);
            // The empty value stays out of the pattern set. patterns_ and groupOf_ grow together,
            // so a pattern id leads to its group.
            if (cmp.empty()) {
                emptyGroup_ = group;
            } else if (contains_) {
                patterns_.Add(cmp);
                groupOf_.push_back(group);
            }
        } else {
            // Appending at the tail keeps file order: for the values A, B, A, head_ is {0, 1} and
            // next_[0] is 2.
            next_[tail[group]] = entry;
            tail[group] = entry;
        }
    }
    if (!CheckReadToEnd(owner, path + "\n", reader)) return -1;
    if (contains_) patterns_.Build();
    used_.assign(compare_.Size(), 0);
    return static_cast<int64_t>(compare_.Size());
}

// Clears only the flags that were set, so the cost follows the replacements made and not the size
// of the table.
void ReferenceTable::BeginRecord() {
    for (uint32_t e : usedList_) used_[e] = 0;
    usedList_.clear();
}

uint32_t ReferenceTable::FirstUnused(uint32_t group) const {
    uint32_t e = head_[group];
    while (e != None && used_[e]) e = next_[e];
    return e;
}

// The value must not be a view into out, which is cleared before the value has been copied.
bool ReferenceTable::ReplaceFromReference(std::string_view value, bool onlyOnce, std::string& out) {
    uint32_t entry = None;
    if (!contains_) {
        const uint32_t group = values_.Find(value);
        if (group != KeyIndex::None) entry = FirstUnused(group);
    } else {
        // The lowest-numbered unused entry whose value the field contains; the empty
        // value is contained in every field.
        if (emptyGroup_ != None) entry = FirstUnused(emptyGroup_);
        // FirstUnused gives None for a group that is used up; being the largest uint32_t, it never
        // wins the minimum. If "BC" is entry 4 and "A" is entry 2, the field "ABC" takes entry 2.
        patterns_.Scan(value, [&](uint32_t id) { entry = std::min(entry, FirstUnused(groupOf_[id])); });
    }
    if (entry == None) return false;
    if (onlyOnce) {
        used_[entry] = 1;
        usedList_.push_back(entry);
    }
    const std::string_view cmp = compare_[entry];
    const std::string_view rep = replace_[entry];
    if (!contains_) {
        out.assign(rep);
        return true;
    }
    // An empty value would also keep the loop below from advancing.
    if (cmp.empty()) return false; // contained everywhere, changes nothing
    // Every occurrence of the applying value, left to right.
    out.clear();
    // The search resumes behind each match and never looks at inserted text: "AAA" with "AA" to
    // "B" gives "BA", and a replacement holding the comparison value cannot loop.
    size_t from = 0;
    for (size_t at = FindAtCharStart(value, cmp, 0); at != std::string_view::npos;
         at = FindAtCharStart(value, cmp, from)) {
        out.append(value.substr(from, at - from)).append(rep);
        from = at + cmp.size();
    }
    out.append(value.substr(from));
    return true;
}

int ReplaceValuesFromReference(WorkStore& store, UiOwner owner, const CodeCngParams& p) {
    ReferenceTable table;
    // The settings count fields from 1, the table from 0. CaseInc selects matching by containment
    // and has nothing to do with letter case.
    const int64_t entries =
        table.ReadReferenceFile(owner, p.Another, p.AnotherFD1 - 1, p.AnotherFD2 - 1, p.CaseInc != 0);
    if (entries <= 0) return 0;

    std::string value;
    FieldLoop loop(store, owner, ViewRecordRange(store));
    return loop.RunRecords([&](const FieldRecord& r, std::string& out) {
        // With the lines A to 1 and A to 2 and OnlyOnce set, a record A,A,A becomes 1,2,A if all
        // its fields are marked.
        table.BeginRecord();
        bool changed = false;
        for (int j = 0; j < r.Count(); ++j) {
            if (j > 0) out.push_back(r.Delimiter);
            const std::string_view field = r.Fields[static_cast<size_t>(j)];
            if (r.Marked(j) && table.ReplaceFromReference(field, p.OnlyOnce != 0, value)) {
                out.append(value);
                changed = true;
            } else {
                out.append(field);
            }
        }
        return changed;
    });
}

} // namespace dv

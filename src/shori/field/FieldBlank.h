// Field blanking by rate (processing 53): test data with gaps. Of every run of 100
// target-field occurrences (record by record, field by field) exactly `rate`, chosen
// by a shuffled mask, are emptied, replaced by a text, or get it in front or at the
// end. The program's random sequence continues; it is not seeded here.
#pragma once

#include <array>
#include <string>

#include "platform/Ui.h"
#include "shori/common/FieldLoop.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

struct FieldBlankOptions {
    int Ritu = 50;    // the rate in percent, 1 .. 99
    int Shori = 0;    // 0 empty, 1 the text, 2 the text in front, 3 the text at the end
    std::string Moji; // the text for actions 1 .. 3 (CP932)

    // Every setting: its key, member, default and range.
    static const SettingList<FieldBlankOptions>& Settings();
    void Load(Profile& p);
    // The rate and the action before the text's check (SaveChoices), then the text (Save).
    void SaveChoices(Profile& p) const;
    void Save(Profile& p) const;
};

// The hit mask of 100 slots: the first `rate` hits, then shuffled.
class BlankMask {
public:
    explicit BlankMask(int rate);
    // 100 exchanges of two slots drawn as CrtRand() % 100.
    void Shuffle();
    // Whether the next occurrence is a hit; after every 100 the mask is shuffled again.
    bool Next();

private:
    std::array<char, 100> slots_{};
    int pos_ = 0;
};

int BlankFieldsByRate(WorkStore& store, UiOwner owner, RecordRange range, const FieldBlankOptions& options);

} // namespace dv

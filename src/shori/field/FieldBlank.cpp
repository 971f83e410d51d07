/*
 * Rewrites a share of the target fields: a FieldLoop pass offers the fields one by one, a
 * BlankMask decides which are hit, and the chosen action builds the new text. The mask keeps its
 * position from one record to the next, so the rate holds over the pass and not within a single
 * record. Loading, full saving and the partial save all work from one settings list.
 */
#include "shori/field/FieldBlank.h"

#include <algorithm>
#include <utility>

#include "common/SettingList.h"
#include "platform/CrtRand.h"
#include "platform/Profile.h"

namespace dv {

namespace {
constexpr const char* kSection = "FieldBlank";
constexpr int kChoicesGroup = 1; // saved before the text's check
} // namespace

const SettingList<FieldBlankOptions>& FieldBlankOptions::Settings() {
    using O = FieldBlankOptions;
    // clang-format off
    static const SettingList<O> list{
        Int("Ritu", &O::Ritu, 1, 99).SavedIn(kChoicesGroup),
        Int("Shori", &O::Shori, 0, 3).SavedIn(kChoicesGroup),
        Text("Moji", &O::Moji),
    };
    // clang-format on
    return list;
}

void FieldBlankOptions::Load(Profile& p) {
    Settings().Load(p, kSection, *this);
}

void FieldBlankOptions::Save(Profile& p) const {
    Settings().Save(p, kSection, *this);
}

void FieldBlankOptions::SaveChoices(Profile& p) const {
    Settings().SaveGroup(p, kSection, *this, kChoicesGroup);
}

BlankMask::BlankMask(int rate) {
    for (int i = 0; i < 100; ++i) slots_[static_cast<size_t>(i)] = i < rate ? 1 : 0;
    Shuffle();
}

void BlankMask::Shuffle() {
    // Exchanges merely move slots, so the number of hits stays at the rate whatever is drawn;
    // drawing the same slot twice changes nothing.
    for (int step = 0; step < 100; ++step) {
        const int a = CrtRand() % 100;
        const int b = CrtRand() % 100;
        std::swap(slots_[static_cast<size_t>(a)], slots_[static_cast<size_t>(b)]);
    }
}

bool BlankMask::Next() {
    const bool hit = slots_[static_cast<size_t>(pos_)] != 0;
    if (++pos_ == 100) {
        pos_ = 0;
        Shuffle();
    }
    return hit;
}

int BlankFieldsByRate(WorkStore& store, UiOwner owner, RecordRange range, const FieldBlankOptions& o) {
    BlankMask mask(std::clamp(o.Ritu, 1, 99));
    return FieldLoop(store, owner, range).RunFields([&](int, std::string_view text, std::string& out) {
        // Next() advances the mask, so it must run once for each field offered, hit or not.
        if (!mask.Next()) return false;
        switch (o.Shori) {
        case 1:
            out = o.Moji;
            break;
        case 2:
            (out = o.Moji) += text;
            break;
        case 3:
            (out = text) += o.Moji;
            break;
        default:
            break; // empty
        }
        return true;
    });
}

} // namespace dv

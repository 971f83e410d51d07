/*
 * Holds the sort keys a dialog edits, as slots in order of priority where a negative Field marks
 * an empty slot, and moves them between the settings, a key file, the header's menu and the
 * application state. Menu commands may leave gaps between the slots; Store refuses such a set,
 * while Keys stops at the first gap. The specs from Keys drive AppendSortValues, which turns the
 * fields of one record line into components of an encoded key.
 */
#include "shori/common/SortKeySet.h"

#include <algorithm>
#include <cstdlib>

#include "common/AppState.h"
#include "common/DateTime.h"
#include "common/LineFile.h"
#include "common/Message.h"
#include "common/Numbers.h"
#include "common/SettingList.h"
#include "document/WorkStore.h"
#include "platform/AtomicOutputFile.h"
#include "platform/Profile.h"
#include "shori/common/KeySort.h"

namespace dv {

void SortKeySet::Reset() {
    Slots.fill(SortKeySlot{});
}

const SettingList<SortKeySet>& SortKeySet::Settings() {
    using K = SortKeySlot;
    // clang-format off
    static const SettingList<K> slot{
        // stored 1-based, 0 for none
        Int("KeyField", &K::Field, 1, FieldCountPlus(0))
            .OrElse(0)
            .StoredAs([](int v) { return v - 1; }, [](int m) { return m + 1; }),
        Int("ToUp", &K::Ascending),
        Int("DataType", &K::DataType, 0, 4),
    };
    // clang-format on
    static const SettingList<SortKeySet> list(EachOf(&SortKeySet::Slots, slot));
    return list;
}

void SortKeySet::Load(Profile& profile, const std::string& section, int fieldCount) {
    Settings().Load(profile, section, *this, {fieldCount});
    // The keys end at the first slot without a field of the data.
    for (int i = 0; i < SlotCount; ++i) {
        // Saved settings may come from data with more fields. With 3 fields, slots on fields 1, 7
        // and 0 keep only the first: the 0 goes too, since a key behind a gap would never be used.
        if (Slots[i].Field >= 0 && Slots[i].Field < fieldCount) continue;
        std::fill(Slots.begin() + i, Slots.end(), SortKeySlot{});
        break;
    }
}

void SortKeySet::Save(Profile& profile, const std::string& section) const {
    Settings().Save(profile, section, *this);
}

bool SortKeySet::Store(UiOwner owner, AppState& app, const std::string& section,
                       bool invertDirections) const {
    auto set = [this](int i) { return Slots[i].Field >= 0; };
    // The number of the first empty slot that has a used one behind it: fields 3, -1, 0 give 2. An
    // empty first slot is a hole even when nothing follows, so at least one key is required.
    int hole = 0;
    if (!set(0))
        hole = 1;
    else if (!set(1) && (set(2) || set(3) || set(4)))
        hole = 2;
    else if (!set(2) && (set(3) || set(4)))
        hole = 3;
    else if (!set(3) && set(4))
        hole = 4;
    if (hole != 0) {
        MessageBoxById(owner, "第" + std::to_string(hole), 30362, mb::Ok | mb::IconError);
        return false;
    }
    int count = 0;
    std::array<int, SlotCount> ascending{};
    // With no hole left, the used slots are contiguous and this loop meets every key.
    for (int k = 0; k < SlotCount && set(k); ++k) {
        for (int later = k + 1; later < SlotCount; ++later)
            if (Slots[later].Field == Slots[k].Field) {
                MessageBoxById(owner, "第" + std::to_string(k + 1) + "ソートキー", 30361,
                               mb::Ok | mb::IconError);
                return false;
            }
        const int up = Slots[k].Ascending != 0 ? 1 : 0;
        // The inversion reaches only the application state; Save below writes the slots with the
        // directions as chosen.
        ascending[k] = invertDirections ? 1 - up : up;
        ++count;
    }
    // Nothing is changed before this point, so a refused set leaves both the application state and
    // the settings as they were.
    app.SortKeyCount = count;
    for (int k = 0; k < SlotCount; ++k) {
        app.SortKeyAscending[k] = ascending[k];
        app.SortKeyDataType[k] = Slots[k].DataType;
    }
    Save(app.GetProfile(), section);
    return true;
}

std::vector<SortKeySpec> SortKeySet::Keys() const {
    std::vector<SortKeySpec> keys;
    for (const SortKeySlot& s : Slots) {
        if (s.Field < 0) break;
        keys.push_back({s.Field, s.Ascending == 0, s.DataType});
    }
    return keys;
}

int SortKeySet::KeyNumberOf(int field) const {
    // Empty slots hold -1, so without the test of `field` a column of -1 would match one of them.
    for (int k = 0; k < SlotCount; ++k)
        if (Slots[k].Field == field && field >= 0) return k + 1;
    return 0;
}

int SortKeySet::ImageOf(int field) const {
    const int k = KeyNumberOf(field);
    if (k == 0) return 0;
    // Follows the order in which CreateSortKeyImages adds the pictures: key 3 is image 5 ascending
    // and 6 descending.
    return Slots[k - 1].Ascending != 0 ? 2 * k - 1 : 2 * k;
}

SortKeySet::MenuResult SortKeySet::ApplyMenuCommand(int command, int column) {
    MenuResult r;
    const int key = KeyNumberOf(column);
    if (command == sortmenu::None) {
        if (key == 0) return r;
        Slots[key - 1].Field = -1;
        r.Redraw = r.SelectKeyOrder = true;
    } else if (command >= sortmenu::Key1 && command < sortmenu::Key1 + SlotCount) {
        const int wanted = command - sortmenu::Key1 + 1;
        if (key == wanted) return r;
        // The column gives up its old slot, which may leave a gap, and displaces any column that
        // held the wanted one. Direction and type belong to the slot, so the column takes over
        // those already there.
        if (key != 0) Slots[key - 1].Field = -1;
        Slots[wanted - 1].Field = column;
        r.Redraw = r.SelectKeyOrder = true;
    } else if (command == sortmenu::Ascending || command == sortmenu::Descending) {
        if (key == 0) return r;
        const int up = command == sortmenu::Ascending ? 1 : 0;
        // Compared as flags, because a key file can bring in any nonzero number for ascending.
        if ((Slots[key - 1].Ascending != 0 ? 1 : 0) != up) {
            Slots[key - 1].Ascending = up;
            r.Redraw = true;
        }
        r.SelectKeyOrder = true;
    } else if (command >= sortmenu::Type0 && command < sortmenu::Type0 + 5) {
        if (key == 0) return r;
        const int type = command - sortmenu::Type0;
        if (Slots[key - 1].DataType == type) return r;
        Slots[key - 1].DataType = type;
        r.SelectKeyOrder = true;
    }
    return r;
}

void SortKeySet::Clear() {
    // Directions and types stay in the slots, unlike after Reset.
    for (SortKeySlot& s : Slots) s.Field = -1;
}

bool SortKeySet::WriteFile(const std::string& path, std::string* error) const {
    std::string text;
    // Fields are written 0-based with -1 for an empty slot, whereas the settings store them
    // 1-based with 0 for none.
    for (const SortKeySlot& s : Slots)
        text += std::to_string(s.Field) + "\r\n" + std::to_string(s.Ascending) + "\r\n" +
                std::to_string(s.DataType) + "\r\n";
    return WriteWholeFile(path, text, error);
}

bool SortKeySet::ReadFile(const std::string& path, int fieldCount, std::string* reason) {
    LineFileReader in;
    if (!in.Open(path)) {
        if (reason) *reason = in.LastError();
        return false;
    }
    // Every value is a short number: a line longer than a record is no key file.
    in.LimitLineLength(MaxRecordBytes);
    // Values go into a copy, so a failed read leaves the keys untouched; a file that ends early
    // keeps the current values for the rest.
    std::array<SortKeySlot, SlotCount> slots = Slots;
    std::string text;
    std::string_view line;
    for (int n = 0; n < 3 * SlotCount && in.Next(line); ++n) {
        text.assign(line);
        const long v = std::strtol(text.c_str(), nullptr, 10); // atol
        // Three lines make a slot: line n = 7 is the direction of slots[2].
        SortKeySlot& s = slots[n / 3];
        switch (n % 3) {
        case 0:
            // A field beyond the data becomes the last field instead of being dropped, and text
            // that is no number reads as 0, the first field.
            s.Field = static_cast<int>(std::clamp<long>(v, -1, fieldCount - 1));
            break;
        case 1:
            s.Ascending = static_cast<int>(v);
            break;
        default:
            s.DataType = static_cast<int>(std::clamp<long>(v, 0, 4));
        }
    }
    if (in.Failed() || in.TooLong()) {
        if (reason && in.Failed()) *reason = in.LastError();
        return false;
    }
    Slots = slots;
    return true;
}

std::string SortTextOf(AppState& app, std::string_view text, int dataType) {
    switch (dataType) {
    case SortAsDate:
        return ConvertDateFormat(app, std::string(text), 3001);
    case SortAsTime:
        return ConvertTimeFormat(std::string(text), 5003);
    default:
        return std::string(text);
    }
}

// Appends without clearing the encoder, so the caller clears it between records and may put
// components of its own in front. A line with too few fields contributes empty text.
void AppendSortValues(AppState& app, SortKeyEncoder& encoder, std::string_view line, char delimiter,
                      const std::vector<SortKeySpec>& keys) {
    for (const SortKeySpec& k : keys) {
        const std::string_view text = FieldOfLine(line, k.Field, delimiter);
        switch (k.DataType) {
        case SortAsNumber:
            // Values that come out as NaN sort last in both directions.
            encoder.AppendNumber(DecimalValue(text), k.Descending, true);
            break;
        case SortAsText:
        case SortAsTextIgnoreCase:
            encoder.AppendText(text, k.Descending, k.DataType == SortAsTextIgnoreCase);
            break;
        default:
            encoder.AppendText(SortTextOf(app, text, k.DataType), k.Descending);
        }
    }
}

} // namespace dv

/*
 * Turns delimited records into plain text: each delimiter found is replaced by the chosen text,
 * and on request every field is brought to its column's width. The options go from the profile
 * through the check to the conversion. The choices can be saved before that check and the whole
 * set separately, so a refused replacement text need not cost the user the other settings.
 */
#include "office/commands/CsvToTxt.h"

#include <algorithm>

#include "common/AppState.h"
#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "document/CheckedRewrite.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"

namespace dv {

namespace {
constexpr int kChoicesGroup = 1; // saved before the replacement text's check
} // namespace

// "Moji" belongs to no early group, so SaveChoices leaves it to Save.
const SettingList<CsvToTxtOptions>& CsvToTxtOptions::Settings() {
    using O = CsvToTxtOptions;
    // clang-format off
    static const SettingList<O> list{
        Int("Comma", &O::Comma, 1, 2).OrElse(1).SavedIn(kChoicesGroup),
        Text("Moji", &O::Moji),
        Flag("RecMent", &O::RecMent).SavedIn(kChoicesGroup),
    };
    // clang-format on
    return list;
}

void CsvToTxtOptions::Load(Profile& p) {
    Settings().Load(p, Section, *this);
}

void CsvToTxtOptions::SaveChoices(Profile& p) const {
    Settings().SaveGroup(p, Section, *this, kChoicesGroup);
}

void CsvToTxtOptions::Save(Profile& p) const {
    Settings().Save(p, Section, *this);
}

// Returns 0 when the options can be used, else a message number. Only choice 2 uses the typed
// text; with the delimiter "," the text "a,b" gives 30031.
int CheckCsvToTxtOptions(const CsvToTxtOptions& options, const std::string& delimiter) {
    if (options.Comma != 2) return 0;
    if (options.Moji.empty()) return 30008;
    if (!delimiter.empty() && FindDelimiterByte(options.Moji, delimiter[0], 0) != std::string_view::npos)
        return 30031;
    return 0;
}

namespace {

// Widths count bytes: at width 5 "abc" gets two blanks and "abcdefg" is cut to "abcde". A negative
// width counts as 0 and appends nothing.
void AppendPadded(std::string& out, std::string_view text, int width) {
    const size_t w = static_cast<size_t>(std::max(width, 0));
    if (text.size() >= w) {
        out.append(text.substr(0, w));
    } else {
        out.append(text);
        out.append(w - text.size(), ' ');
    }
}

} // namespace

std::string PadFieldToWidth(const WorkStore& store, int field, std::string_view text) {
    std::string out;
    // A field number outside 0 to MaxFields - 1 has width 0, so the result is empty.
    const int width = field >= 0 && field < MaxFields ? store.FieldWidths[static_cast<size_t>(field)] : 0;
    AppendPadded(out, text, width);
    return out;
}

int ConvertDelimitedToText(WorkStore& store, UiOwner owner, const CsvToTxtOptions& options) {
    const std::string& delimiter = App().FieldDelimiter;
    const char d = delimiter.empty() ? ',' : delimiter[0];
    const std::string rep = options.Replacement();
    const bool pad = options.RecMent != 0;
    // Keeps the index into FieldWidths below MaxFields and gives even empty data one field.
    const int fields = std::clamp(store.FieldCount, 1, MaxFields);
    // The delimiter stays as it is until the commit chooses it again (the text then
    // reads as comma data): the undo level keeps the data's own delimiter.
    return RewriteRecordsChecked(store, owner, ',', [&](std::string_view line, std::string& out) {
        size_t start = 0;
        if (!pad) {
            for (size_t f = FindDelimiterByte(line, d, 0); f != std::string_view::npos;
                 f = FindDelimiterByte(line, d, start)) {
                out.append(line.substr(start, f - start));
                out.append(rep);
                start = f + 1;
            }
            out.append(line.substr(start));
            return;
        }
        // Every record gets the widest record's field count, each field padded.
        bool used = false;
        // With three fields of widths 3, 2 and 2 and the replacement "|", the record "a,b" becomes
        // "a  |b |  ".
        for (int i = 0; i < fields; ++i) {
            const size_t f = used ? std::string_view::npos : FindDelimiterByte(line, d, start);
            const int width = store.FieldWidths[static_cast<size_t>(i)];
            if (f != std::string_view::npos) {
                AppendPadded(out, line.substr(start, f - start), width);
                out.append(rep);
                start = f + 1;
                continue;
            }
            AppendPadded(out, used ? std::string_view() : line.substr(start), width);
            // The rest of the line is written once; later fields are blanks only, and the line is
            // not searched again.
            used = true;
            if (i + 1 < fields) out.append(rep);
        }
    });
}

} // namespace dv

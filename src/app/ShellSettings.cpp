/*
 * Holds the decisions behind the era editor, the old/new kanji pair list and the version history,
 * apart from their windows. Era rows are checked into a flat array of cells, and that array is
 * compared with the application's table before anything is written. The pair list is filled from
 * the stored text, edited in memory and written back by Close. Text inside the pair list is CP932
 * and is converted to UTF-8 for messages, so length checks count bytes.
 */
#include "app/ShellSettings.h"

#include "common/AppState.h"
#include "common/Message.h"
#include "common/OldNew.h"
#include "common/StringTable.h"
#include "platform/Cp932.h"

namespace dv {

namespace {

bool IsHalfWidthLetter(const std::string& s) {
    if (s.size() != 1) return false;
    const char c = s[0];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string& Cell(EraCells& cells, int row, int column) {
    return cells[static_cast<size_t>(row * 3 + column)];
}

} // namespace

EraRefusal ValidateEraRows(const std::array<EraRowInput, 5>& rows, EraCells& cells) {
    // Cells are filled in as the checks go on, so after a refusal they hold the earlier rows and
    // perhaps part of the refused one. Use them only when MessageId is 0.
    cells.fill("");
    for (int i = 0; i < 5; ++i) {
        const EraRowInput& row = rows[static_cast<size_t>(i)];
        if (row.Initial.empty()) break;
        if (!IsHalfWidthLetter(row.Initial)) return {30574, i, 0};
        Cell(cells, i, 0) = row.Initial;
        // Text comparison of "YYYYMMDD": the first user era starts after 平成's first day.
        const std::string previous = i == 0 ? std::string("19890108") : Cell(cells, i - 1, 1);
        // Plain string order equals date order because the digits have fixed width. The comparison
        // is strict: 19890108 in the first row is refused, 19890109 passes, and a row with the
        // same day as the row before it is refused too.
        if (!(row.FirstDay > previous)) return {30577, i, 1};
        Cell(cells, i, 1) = row.FirstDay;
        if (row.Name.empty()) return {30575, i, 2};
        // Four bytes are two double-byte CP932 characters.
        if (row.Name.size() != 4) return {30576, i, 2};
        Cell(cells, i, 2) = row.Name;
    }
    return {};
}

EraCells EraCellsOf(const AppState& app) {
    EraCells cells;
    for (int r = 0; r < UserEraRows; ++r) {
        const EraEntry& e = app.UserEraTable[static_cast<size_t>(r)];
        Cell(cells, r, 0) = e.Initial;
        Cell(cells, r, 1) = e.StartDate;
        Cell(cells, r, 2) = e.Name;
    }
    return cells;
}

bool ApplyEraCells(AppState& app, const EraCells& cells) {
    // Comparing the whole table first avoids rewriting the profile when the editor is closed
    // without a change.
    if (EraCellsOf(app) == cells) return false;
    for (int r = 0; r < UserEraRows; ++r) {
        EraEntry& e = app.UserEraTable[static_cast<size_t>(r)];
        e.Initial = cells[static_cast<size_t>(r * 3)];
        e.StartDate = cells[static_cast<size_t>(r * 3 + 1)];
        e.Name = cells[static_cast<size_t>(r * 3 + 2)];
    }
    app.SaveEraTable();
    return true;
}

void OldNewPairList::Fill() {
    std::string text;
    // The stored text has no separators: each pair takes four bytes, the old form and then the
    // new. Pair 2 therefore has its old form at byte 8 and its new form at byte 10. Close writes
    // the same layout.
    const int count = ReadOldNewText(text);
    Rows.clear();
    for (int i = 0; i < count; ++i)
        Rows.push_back(
            {text.substr(static_cast<size_t>(4 * i), 2), text.substr(static_cast<size_t>(4 * i + 2), 2)});
}

OldNewPairList::Outcome OldNewPairList::Register(UiOwner owner, const std::string& oldForm,
                                                 const std::string& newForm) {
    if (Rows.size() >= static_cast<size_t>(MaxOldNewPairs)) {
        MessageBoxById(owner, "", 30130, mb::IconError);
        return {};
    }
    // The old form is checked first, so with both edits empty the focus goes to the old one.
    const std::pair<const std::string*, Focus> forms[] = {{&oldForm, Focus::OldEdit},
                                                          {&newForm, Focus::NewEdit}};
    for (const auto& [form, focus] : forms) {
        if (form->empty()) {
            MessageBoxById(owner, "", 30008, mb::IconError);
            return {-1, focus};
        }
        if (form->size() != 2) {
            MessageBoxById(owner, "漢字一文字を", 30129, mb::IconError);
            return {-1, focus};
        }
    }
    // Only the same old and new form together count as a duplicate; one old form may be registered
    // with several new forms. The existing row is returned so that it can be shown.
    for (size_t r = 0; r < Rows.size(); ++r)
        if (Rows[r].Old == oldForm && Rows[r].New == newForm) {
            MessageBoxById(owner, "", 30128, mb::IconError);
            return {static_cast<int>(r), Focus::List};
        }
    Rows.push_back({oldForm, newForm});
    Changed = 1;
    return {static_cast<int>(Rows.size()) - 1, Focus::List};
}

void OldNewPairList::Delete(UiOwner owner, int row) {
    if (row < 0 || row >= static_cast<int>(Rows.size())) return;
    const Pair& p = Rows[static_cast<size_t>(row)];
    if (MessageBoxById(owner, Cp932ToUtf8(p.Old + p.New) + "\n", 30035, mb::YesNo | mb::IconQuestion) ==
        mb::IdYes)
        Rows.erase(Rows.begin() + row);
    Changed = 1;
}

void OldNewPairList::Reset(UiOwner owner) {
    if (MessageBoxById(owner, "", 30127, mb::YesNo | mb::IconQuestion) != mb::IdYes) return;
    // Fill reads the emptied entry and so brings back the default pairs. Since Changed is set as
    // well, Close then stores those pairs in full.
    App().GetProfile().WriteString("Last", "OldNew", "");
    Fill();
    Changed = 1;
}

OldNewPairList::Outcome OldNewPairList::Lookup(UiOwner owner, const std::string& text) {
    if (Rows.empty()) return {};
    if (text.empty()) {
        MessageBoxById(owner, "", 30008, mb::IconError);
        return {-1, Focus::LookupEdit};
    }
    if (text.size() != 2) {
        MessageBoxById(owner, "漢字１文字を", 30129, mb::IconError);
        return {-1, Focus::LookupEdit};
    }
    // Either form matches, and the first such row wins, even if later rows hold the character too.
    for (size_t r = 0; r < Rows.size(); ++r)
        if (Rows[r].Old == text || Rows[r].New == text) return {static_cast<int>(r), Focus::List};
    MessageBoxById(owner, "『" + Cp932ToUtf8(text) + "』は", 30137, mb::IconInformation);
    return {};
}

std::string OldNewPairList::ClipboardText() const {
    std::string text;
    for (size_t r = 0; r < Rows.size(); ++r)
        text += std::to_string(r + 1) + "\t" + Rows[r].Old + "\t" + Rows[r].New + "\n";
    return text;
}

void OldNewPairList::Close(Profile& profile) const {
    // With no rows left nothing is written, so the previously stored table stays in the profile.
    if (Changed != 1 || Rows.empty()) return;
    std::string text;
    for (const Pair& p : Rows) text += p.Old + p.New;
    profile.WriteString("Last", "OldNew", text);
}

std::string VersionHistoryText() {
    // Ids are probed upward until the first gap, so entries must be numbered without holes. With
    // 30200 to 30205 present, `last` ends at 30205 and the text starts with that entry.
    int last = 30200;
    while (LoadStringById(last + 1)) ++last;
    std::string text;
    for (int id = last; id >= 30200; --id)
        if (const char* s = LoadStringById(id)) text += std::string(s) + "\r\n";
    return text;
}

} // namespace dv

// What the GUI tests that walk the processing table share: the main window they walk in
// (ProcessingWindow) and the step run on each dialog (OnEachDialog); and what they give
// each processing: the data it opens on, the dialog each one with a window opens
// (kDialogs), what a dialog's start needs beyond the values its controls show (a file
// chosen, a list of files, a sort key, a formula, a filter), given through the dialog's
// own controls and the answers of the fake file choosers, as a user gives them, and
// what gives its run something to work on (WorkByProcessing, RecordsByProcessing).
#pragma once

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/dnd.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <cxxabi.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/MainFrame.h"
#include "app/MainView.h"
#include "app/ProcessingTable.h"
#include "common/Desktop.h"
#include "office/FakeSuite.h"
#include "office/bridge/XlsSub.h"
#include "office/commands/BatchDlg.h"
#include "office/commands/CsvToXlsDlg.h"
#include "office/commands/DocToTxtDlg.h"
#include "office/commands/XlsToCsvDlg.h"
#include "office/suite/OfficeSuite.h"
#include "platform/Cp932.h"
#include "platform/WxText.h"
#include "shori/common/SortKeyHeaderWx.h"
#include "support/FakeUi.h"
#include "support/GuiFixtures.h"
#include "support/WalkShapes.h"
#include "view/ChildView.h"
#include "view/OutputFolderChooser.h"
#include "view/ShoriDlgFrame.h"

namespace dv::test {

// The dialog each processing with a window opens: its class and profile section ("" for
// a dialog that keeps nothing). A new processing with a window adds its row.
struct DialogRow {
    int Number;
    const char* Class;
    const char* Section;
};
inline constexpr DialogRow kDialogs[] = {
#include "EveryProcessingDialogs.inc"
};

// The data a processing needs before it opens.
enum class Data { None, Csv, Tsv, OneField };

inline Data DataFor(Precondition p) {
    switch (p) {
    case Precondition::None:
    case Precondition::NoDataOpen:
    case Precondition::NoDataBatch:
    case Precondition::FileStrings:
        return Data::None;
    case Precondition::TsvMulti:
        return Data::Tsv;
    case Precondition::Single:
    case Precondition::TxtToCsv:
        return Data::OneField;
    default:
        return Data::Csv;
    }
}

// `records` records of five fields (one for OneField): keys in falling order, postal
// codes that repeat, and in the third record a look-alike inside a run of each type
// the look-alike survey knows (O among digits, 8 among letters, the kanji 工 among
// katakana), which it finds whatever type and options are chosen.
inline std::string DataText(Data data, int records) {
    std::string text;
    for (int r = 1; r <= records; ++r) {
        const std::string name = r == 3 ? "1O0 AB8CD カ工キ" : "山田太郎";
        if (data == Data::OneField)
            text += "ABC" + std::to_string(r) + " 東京都千代田区 03-1234-5678\r\n";
        else if (data == Data::Tsv)
            text += std::to_string(r) + "\t" + name + "\t東京都\t100-0001\t03-1234-5678\r\n";
        else
            text += std::to_string(records + 1 - r) + "," + name + ",東京都,100-000" + std::to_string(r % 3) +
                    ",03-1234-5678\r\n";
    }
    return text;
}

// Records the walk of every processing adds after DataText's for one processing, so
// that its run finds what it looks for in the first two fields (the marked ones): an
// old kanji form, an empty field before a filled one, a record with both empty, a kanji
// number, a note in brackets, a date; and for a processing that rewrites no record of a
// shape of WalkShapes, its work beside that shape in the fields it works on (`shaped`).
// Each ends the data as WalkShapes does: in an empty last field.
inline const std::map<int, std::string>& RecordsByProcessing() {
    // Its work in the marked fields 1 and 2 beside every shape there: a quoted field 2
    // holding doubled quotes and the delimiter, then the last record with field 2 past
    // 255 bytes ending in every trap character and an empty last field.
    const auto shaped = [](const std::string& first, const std::string& second) {
        return first + ",\"" + second + "\"\"太郎\"\",x\",東京都,100-0001\r\n" + first + "," + second +
               kLongText + "太郎" + kTrapText + ",東京都,100-0001,\r\n";
    };
    static const std::map<int, std::string> records = {
        // A field that is the enclosed text alone, which the deletion empties.
        {19, "0,山田太郎,東京都,100-0001,x\r\n" + shaped("0", "山田")},
        {45, "榮一\r\n" + shaped("0", "山田榮一")}, // and a record of one field
        {47, shaped("10", "山田")},
        {51, shaped("", "山田")},
        {61, "1O0\r\n" + shaped("1O0", "山田")}, // and a record of one field
        {86, "0,山田" + kTrapText + ",東京都,\"100,0001\",\"03\"\"1234\"\"\",\r\n"},
        // Field 2 quoted, holding the delimiter, which makes 「東京都"""」 the key of field 3
        // for both: the second's field 2 is rewritten.
        {89, "0,\"山田\"\"一郎,東京都\"\"\",100-0001,\r\n0,\"山田\"\"二郎,東京都\"\"\",100-0002,\r\n"
             "0,山田,東京都,100-0001,\r\n0,山田" +
                 kLongText + kTrapText + ",東京都,\"100,0001\",\"03\"\"1234\"\"\",\r\n"},
        {52, ",,東京都,100-0001,\r\n"},
        {56, shaped("0", "山田三郎")},
        {85, "0,山田(旧姓 田中)太郎,東京都,100-0001,\r\n"},
        // Field 1, the date it reads, quoted and past 255 bytes with every trap character,
        // where the days come out empty.
        {88, "\"2024\"\"/04/01,x\"\"\",y\r\n2024/04/01" + kLongText + kTrapText +
                 ",y\r\n2024/04/01,山田太郎,東京都,100-0001,\r\n"},
        // The key field 1 quoted and past 255 bytes with every trap character, which no
        // key of the other file matches: an empty field added.
        {11, "\"1\"\"2,3\"\"\",x,y\r\n1" + kLongText + kTrapText + ",x,y\r\n3,山田太郎,東京都,100-0001,\r\n"},
        // Letters beside ＼ in field 2, which every choice converts or keeps (ResultByProcessing).
        {21, "0,Ａ＼Ｂ,東京都,100-0001,\r\n"},
        // A key holding ＼'s second byte in both its characters (ソ 0x83 0x5C, 表 0x95 0x5C):
        // the file named after it.
        {37, "ソ表,山田,東京都,100-0001,\r\n"},
        // One key, two sub-keys of field 2 that differ after a full-width blank and agree up
        // to the half-width one; then a record of another key, which the runs over the range
        // 2 to N-1 leave out.
        {62, "62,山田　太郎 様,東京都,100-0001,\r\n62,山田　次郎 様,東京都,100-0001,\r\n"
             "63,山田,東京都,100-0001,\r\n"},
        // An empty field 2, which the condition reads as not 「山田太郎」, before the record
        // the start deletes.
        {80, "3,,東京都,100-0001,\r\n3,山田太郎,東京都,100-0001,\r\n"},
    };
    return records;
}

// What a processing's run does to the number of records of the walk's data, and whether
// it may leave a record right after an equal one where the data had none. A processing
// without a row keeps the number of records and writes no record twice; the others say
// why they do not.
enum class RecordCount { Same, Fewer, More, Any };
struct RecordEffect {
    RecordCount Count = RecordCount::Same;
    bool MayRepeat = false;
    const char* Why = "";
};
inline const std::map<int, RecordEffect>& RecordEffectByProcessing() {
    using C = RecordCount;
    static const std::map<int, RecordEffect> effects = {
        {6,
         {C::Fewer, false, "it deletes the duplicates of a key (the walk's data hold keys more than once)"}},
        {7, {C::Fewer, false, "it deletes the records whose marked fields hold the string"}},
        {22, {C::Fewer, false, "it deletes the records whose key the other file holds"}},
        {23, {C::Same, true, "records updated from the other file may become equal"}},
        {25, {C::Fewer, false, "it keeps only the records the filter lets through"}},
        {29, {C::Fewer, false, "it joins every N records into one"}},
        {30, {C::More, false, "it splits records into several"}},
        {38, {C::More, false, "it breaks the records' lines"}},
        {44, {C::Any, false, "it lays the records out anew, N to a line"}},
        {50, {C::Fewer, false, "it keeps the records of one group of duplicates"}},
        {52, {C::Fewer, false, "it deletes the records whose marked fields are empty"}},
        {68, {C::Fewer, false, "it deletes the records of the chosen kind"}},
        {80, {C::Fewer, false, "it deletes the records that meet the condition"}},
        {85, {C::More, false, "it adds the footnotes as records"}},
    };
    return effects;
}

// The records (lines) of the working copy's bytes.
inline std::vector<std::string> LinesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t end; (end = bytes.find('\n', from)) != std::string::npos; from = end + 1)
        lines.push_back(bytes.substr(from, end - from));
    if (from < bytes.size()) lines.push_back(bytes.substr(from));
    return lines;
}

// The records of `lines` equal to the one before them, by position (1-based).
inline std::vector<size_t> RepeatedLines(const std::vector<std::string>& lines) {
    std::vector<size_t> at;
    for (size_t i = 1; i < lines.size(); ++i)
        if (lines[i] == lines[i - 1]) at.push_back(i + 1);
    return at;
}

// Whether a run that turned `before` into `after` did to the records what `effect` says;
// "" when it did, else what it did instead.
inline std::string RecordEffectFault(const RecordEffect& effect, const std::string& before,
                                     const std::string& after) {
    const std::vector<std::string> was = LinesOf(before), is = LinesOf(after);
    const auto counts =
        ", and " + std::to_string(was.size()) + " records became " + std::to_string(is.size());
    switch (effect.Count) {
    case RecordCount::Same:
        if (is.size() != was.size()) return "it keeps the number of records" + counts;
        break;
    case RecordCount::Fewer:
        if (is.size() >= was.size()) return "it leaves fewer records" + counts;
        break;
    case RecordCount::More:
        if (is.size() <= was.size()) return "it makes more records" + counts;
        break;
    case RecordCount::Any:
        break;
    }
    if (!effect.MayRepeat) {
        const std::vector<size_t> repeated = RepeatedLines(is);
        if (repeated.size() > RepeatedLines(was).size())
            return "it writes no record twice, and record " + std::to_string(repeated.back()) + " of " +
                   std::to_string(is.size()) + " \"" + Cp932ToUtf8(is[repeated.back() - 1]) +
                   "\" repeats the one before it, where the data had no such pair";
    }
    return {};
}

// Where a run that turned `before` into `after` wrote a record of the data as an empty
// line: a record of more than one field (one holding `delimiter`) keeps its delimiters,
// so one whose fields a run emptied is written with them, and an empty line in its place
// is a record lost; only one whose fields outside the `targets` (1-based) are empty may
// go whole. "" when the result holds no more empty lines than the data.
inline std::string EmptyLineFault(const std::string& before, const std::string& after, char delimiter,
                                  const std::set<int>& targets) {
    const std::vector<std::string> was = LinesOf(before), is = LinesOf(after);
    const auto empty = [](const std::string& line) { return line.empty() || line == "\r"; };
    const auto count = [&](const std::vector<std::string>& lines) {
        return std::count_if(lines.begin(), lines.end(), empty);
    };
    if (count(is) <= count(was)) return {};
    for (size_t i = 0; i < is.size(); ++i) {
        if (!empty(is[i]) || i >= was.size() || empty(was[i])) continue;
        const std::string record = was[i].substr(0, was[i].size() - (was[i].back() == '\r'));
        if (record.find(delimiter) == std::string::npos) continue; // one field, emptied
        bool kept = false; // a field outside the targets that holds something
        int f = 0;
        for (size_t from = 0;; ++f) {
            const size_t end = record.find(delimiter, from);
            const std::string field = record.substr(from, end == std::string::npos ? end : end - from);
            if (!field.empty() && !targets.count(f + 1)) kept = true;
            if (end == std::string::npos) break;
            from = end + 1;
        }
        if (!kept) continue;
        return "no record of the data becomes an empty line unless the run deletes it, and record " +
               std::to_string(i + 1) + " of " + std::to_string(is.size()) +
               " is empty where the data's record " + std::to_string(i + 1) + " was \"" +
               Cp932ToUtf8(record) + "\" (a record whose fields the run emptied, written without them)";
    }
    return {};
}

// What a run over a target range does to the records outside it. Unchanged: each
// record before the range and after it comes out byte for byte, in its place at the
// start or the end of the result (a processing without a row). EmptyFields: they come
// out with empty fields added, where a new field goes into the target records, so that
// all records keep one layout; their own fields stay as they were.
enum class OutsideRange { Unchanged, EmptyFields };
struct OutsideRangeEffect {
    OutsideRange Kind = OutsideRange::Unchanged;
    const char* Why = "";
};
inline const std::map<int, OutsideRangeEffect>& OutsideRangeByProcessing() {
    using O = OutsideRange;
    static const std::map<int, OutsideRangeEffect> effects = {
        {11,
         {O::EmptyFields,
          "the other file's fields go into the target records, an empty filler into the others"}},
        {65, {O::EmptyFields, "the result field goes into every record, empty outside the target range"}},
        {81, {O::EmptyFields, "the new check-digit field goes beside each target field of every record"}},
        {88, {O::EmptyFields, "the days field goes into every record, empty outside the target range"}},
    };
    return effects;
}

// Whether `is` is the record `was` with only empty fields added (fields cut at `delimiter`).
inline bool WithEmptyFieldsAdded(const std::string& was, const std::string& is, char delimiter) {
    const auto fields = [delimiter](std::string line) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> out(1);
        for (char c : line) {
            if (c == delimiter)
                out.emplace_back();
            else
                out.back().push_back(c);
        }
        return out;
    };
    const std::vector<std::string> own = fields(was), all = fields(is);
    size_t next = 0;
    for (const std::string& f : all)
        if (next < own.size() && f == own[next])
            ++next;
        else if (!f.empty())
            return false;
    return next == own.size();
}

// Where a run that turned `before` into `after` over the 0-based records first..last
// changed a record outside them otherwise than `kind` lets it: "" when the records
// before the range are the first records of `after` and those after it the last, else
// the first record that is not.
inline std::string OutsideRangeFault(const std::string& before, const std::string& after, int first, int last,
                                     OutsideRange kind = OutsideRange::Unchanged, char delimiter = ',') {
    const std::vector<std::string> was = LinesOf(before), is = LinesOf(after);
    const size_t head = static_cast<size_t>(first), tail = was.size() - 1 - static_cast<size_t>(last);
    const std::string range = std::to_string(first + 1) + " ～ " + std::to_string(last + 1);
    const auto kept = [&](const std::string& old, const std::string& now) {
        return now == old || (kind == OutsideRange::EmptyFields && WithEmptyFieldsAdded(old, now, delimiter));
    };
    const auto shown = [](const std::string& line) {
        return "\"" + Cp932ToUtf8(line.substr(0, line.size() - (!line.empty() && line.back() == '\r'))) +
               "\"";
    };
    if (is.size() < head + tail)
        return std::to_string(was.size()) + " records became " + std::to_string(is.size()) +
               ", fewer than the " + std::to_string(head + tail) + " outside the target range " + range;
    for (size_t i = 0; i < head; ++i)
        if (!kept(was[i], is[i]))
            return "record " + std::to_string(i + 1) + ", before the target range " + range + ", became " +
                   shown(is[i]) + " (was " + shown(was[i]) + ")";
    for (size_t k = tail; k > 0; --k) {
        const size_t w = was.size() - k, i = is.size() - k;
        if (!kept(was[w], is[i]))
            return "record " + std::to_string(w + 1) + " of " + std::to_string(was.size()) +
                   ", after the target range " + range + ", became " + shown(is[i]) + " as record " +
                   std::to_string(i + 1) + " of " + std::to_string(is.size()) + " (was " + shown(was[w]) +
                   ")";
    }
    return {};
}

// Writes the data (and `more`, UTF-8 records after them) into `folder` and opens them in
// the frame; the question whether user-defined characters are made blanks is answered No,
// whether a file with TABs is read as TAB-delimited Yes.
inline void OpenData(CMainFrame* frame, FakeUi& ui, const std::string& folder, Data data, int records,
                     const std::string& more = {}) {
    if (data == Data::None) return;
    const std::string path = folder + (data == Data::Csv   ? "/data.csv"
                                       : data == Data::Tsv ? "/data.tsv"
                                                           : "/data.txt");
    const std::string bytes = Utf8ToCp932(DataText(data, records) + more);
    std::ofstream(path, std::ios::binary) << bytes;
    // User-defined characters are kept as they are, not made blanks.
    for (size_t i = 0; i < bytes.size(); i += IsLeadByte(bytes[i]) ? 2 : 1)
        if (const auto b = static_cast<unsigned char>(bytes[i]); b >= 0xF0 && b <= 0xF9) {
            ui.QueueAnswer(mb::IdNo);
            break;
        }
    if (data == Data::Tsv) ui.QueueAnswer(mb::IdYes);
    ASSERT_TRUE(frame->Document()->OpenWorkingFile(frame, path))
        << (ui.Messages.empty() ? std::string() : ui.Messages.back().Text);
    EXPECT_EQ(ui.PendingAnswers(), 0u) << "the user-defined characters or the TAB question was not asked";
    Pump();
}

// Where the working copy's bytes break its line ends: every LF follows a CR and the last
// line is ended. "" when they keep them.
inline std::string LineEndFault(const std::string& bytes) {
    int line = 1;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n') continue;
        if (i == 0 || bytes[i - 1] != '\r') return "line " + std::to_string(line) + " ends with LF alone";
        ++line;
    }
    if (!bytes.empty() && bytes.back() != '\n')
        return "the last line (" + std::to_string(line) + ") is not ended";
    return {};
}

// Where the working copy `after` holds a character taken apart that `before` held whole:
// a lead byte (0x81–0x9F, 0xE0–0xFC) at the end of a line or before a byte that is no
// second byte (a delimiter, a line end). "" when every character is whole.
inline std::string SplitCharacterFault(const std::string& before, const std::string& after) {
    const auto split = [](const std::string& line) {
        for (size_t i = 0; i < line.size(); i += IsLeadByte(line[i]) ? 2 : 1) {
            if (!IsLeadByte(line[i])) continue;
            const auto next = i + 1 < line.size() ? static_cast<unsigned char>(line[i + 1]) : 0;
            if (!((next >= 0x40 && next <= 0x7E) || (next >= 0x80 && next <= 0xFC))) return i;
        }
        return std::string::npos;
    };
    for (const std::string& line : LinesOf(before))
        if (split(line) != std::string::npos) return {};
    const std::vector<std::string> lines = LinesOf(after);
    for (size_t r = 0; r < lines.size(); ++r)
        if (const size_t at = split(lines[r]); at != std::string::npos) {
            char lead[8];
            std::snprintf(lead, sizeof lead, "0x%02X", static_cast<unsigned char>(lines[r][at]));
            return "no double-byte character is taken apart, and record " + std::to_string(r + 1) +
                   " holds " + lead + " without its second byte at byte " + std::to_string(at + 1) +
                   " (a lead byte taken for a character of its own, or a second byte taken for a blank)";
        }
    return {};
}

// A main frame with the grid view and every command, as the program shows it, on which
// a walk of the processing table opens `Records` records of the data each processing
// needs; the data are closed unsaved before the next are opened and at the end.
struct ProcessingWindow : ::testing::Test {
    ProcessingWindow(const char* prefix, int records) : folder(prefix), Records(records) {}

    TempFolder folder;
    const int Records;
    CMainFrame* frame = nullptr;
    CChildView* view = nullptr;
    FakeUi& ui = dynamic_cast<FakeUi&>(App().GetUi());

    void SetUp() override {
        frame = new CMainFrame();
        ASSERT_TRUE(frame->Created());
        view = CreateMainView(*frame);
        frame->SetSize(40, 20, 1200, 700);
        frame->Show();
        Pump();
    }
    void TearDown() override {
        ui.UnqueuedAnswer.reset();
        CloseData();
        frame->Destroy();
        Pump();
    }
    // Closes the data without saving them: data without a file of their own (a batch
    // open's, say) are asked about even unchanged, and the answer is No.
    void CloseData() {
        if (!view || !view->Store.IsLoaded()) return;
        view->Store.Modified = 0;
        const std::optional<int> kept = std::exchange(ui.UnqueuedAnswer, mb::IdNo);
        EXPECT_TRUE(frame->Document()->CloseWithPrompt(frame, false)) << "the data were not closed";
        ui.UnqueuedAnswer = kept;
        Pump();
    }
    // Opens the data `data` (and `more`, records after them in UTF-8), the ones open
    // before closed.
    void Open(Data data, const std::string& more = {}) {
        CloseData();
        OpenData(frame, ui, folder.Path, data, Records, more);
    }
};

// The class name of a window, without its namespaces.
inline std::string ClassName(const wxWindow& w) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(typeid(w).name(), nullptr, nullptr, &status), std::free);
    std::string s = status == 0 && name ? name.get() : typeid(w).name();
    if (const size_t colons = s.rfind("::"); colons != std::string::npos) s.erase(0, colons + 2);
    return s;
}

// Runs a step on each processing dialog that shows modally and cancels it then. Every
// other window a processing shows is noted in OtherWindows (its class and title) and
// closed: one shown instead of a dialog, and one shown on top of the dialog while the
// step runs (what a start opens: a second timer, since the step waits below it).
class OnEachDialog : public wxTimer {
public:
    OnEachDialog(wxWindow* main, std::function<void(CShoriDlgFrame&)> step)
        : main_(main), step_(std::move(step)), strays_(*this) {
        strays_.Start(20);
    }
    std::vector<std::string> OtherWindows;

    void Notify() override {
        for (wxWindow* w : wxTopLevelWindows) {
            if (w == main_ || !w->IsShown()) continue;
            auto* dlg = dynamic_cast<CShoriDlgFrame*>(w);
            if (dlg && dlg->IsModal()) {
                strays_.Keep = dlg;
                step_(*dlg);
                strays_.Keep = nullptr;
                if (dlg->IsModal()) dlg->EndModal(wxID_CANCEL);
            } else {
                Close(w);
            }
            return;
        }
    }

private:
    struct Strays : wxTimer {
        explicit Strays(OnEachDialog& owner) : Owner(owner) {}
        OnEachDialog& Owner;
        wxWindow* Keep = nullptr;
        void Notify() override {
            if (!Keep) return;
            for (wxWindow* w : wxTopLevelWindows)
                if (w != Owner.main_ && w != Keep && w->IsShown()) Owner.Close(w);
        }
    };
    void Close(wxWindow* w) {
        auto* top = dynamic_cast<wxTopLevelWindow*>(w);
        OtherWindows.push_back(ClassName(*w) + " " + (top ? Utf8FromWx(top->GetTitle()) : std::string()));
        if (auto* modal = dynamic_cast<wxDialog*>(w); modal && modal->IsModal())
            modal->EndModal(wxID_CANCEL);
        else
            w->Close();
    }

    wxWindow* main_;
    std::function<void(CShoriDlgFrame&)> step_;
    Strays strays_;
};

// TXT⇒CSV (processing 4) opens its dialog only on a grid in the split mode: without it,
// its run only asks to enter that mode. The grid is put in the mode with one split
// position, after the fourth column, before the processing runs.
inline void PrepareOpening(int number, CChildView& view) {
    if (number != 4 || !view.Store.IsLoaded()) return;
    if (view.SplitPositions.empty()) view.SplitPositions.resize(1);
    view.SplitPositions[0] = 4;
    view.SplitCount = 1;
    if (!view.Grid.MultiSplitMode) view.SetMultiSplitMode(nullptr, 1);
}

// Leaves the split mode that PrepareOpening set or its run left, without asking.
inline void EndOpening(CChildView& view) {
    view.SplitCount = 0;
    if (view.Grid.MultiSplitMode) view.SetMultiSplitMode(nullptr, 0);
}

// While it lives, what a run writes beside the desktop goes into `folder`.
struct DesktopIn {
    explicit DesktopIn(const std::string& folder) { SetDesktopFolderOverride(folder); }
    ~DesktopIn() { SetDesktopFolderOverride(""); }
    DesktopIn(const DesktopIn&) = delete;
    DesktopIn& operator=(const DesktopIn&) = delete;
};

// Small files a dialog's start is given, written afresh for each dialog in a folder
// of its own (a run may rewrite, rename or split them).
struct StartFiles {
    std::string Folder;
    FakeUi& Fake;

    StartFiles(const std::string& parent, int number, FakeUi& ui)
        : Folder(parent + "/start-" + std::to_string(number)), Fake(ui) {
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder);
        std::string other, text;
        for (int r = 1; r <= 12; ++r) {
            other += std::to_string(r) + ",山田太郎,東京都,100-0001,03-1234-5678\r\n";
            text += "東京都千代田区" + std::to_string(r) + "丁目\r\n";
        }
        for (const char* name : {"other.csv", "b.csv"})
            std::ofstream(Path(name), std::ios::binary) << Utf8ToCp932(other);
        std::ofstream(Path("text.txt"), std::ios::binary) << Utf8ToCp932(text);
    }
    ~StartFiles() {
        if (!suiteUsed_) return;
        OfficeSuite::SetProgram("");
        OfficeSuite::SetTimeLimit(0);
    }
    StartFiles(const StartFiles&) = delete;
    StartFiles& operator=(const StartFiles&) = delete;

    std::string Path(const std::string& name) const { return Folder + "/" + name; }

    // While this lives, the office suite is a script in the folder that runs `perInput`
    // for each input it is given (the script of the office tests' fake suite: $out, $ext,
    // $a, $b): the walk starts no suite of its own, which takes seconds.
    void UseSuite(const std::string& perInput) const {
        struct Script : FakeSuiteTest {
            using FakeSuiteTest::ForEachInput;
        };
        const std::string program = Path("fake-suite");
        std::ofstream(program, std::ios::binary) << "#!/bin/sh\n" + Script::ForEachInput(perInput);
        ::chmod(program.c_str(), 0755);
        OfficeSuite::SetProgram(program);
        OfficeSuite::SetTimeLimit(60'000);
        suiteUsed_ = true;
    }

    // The radio button `id` chosen.
    static void Select(CShoriDlgFrame& dlg, int id) {
        auto* radio = dynamic_cast<wxRadioButton*>(dlg.FindWindow(id));
        ASSERT_TRUE(radio) << "no radio button " << id;
        radio->SetValue(true);
        wxCommandEvent e(wxEVT_RADIOBUTTON, id);
        e.SetEventObject(radio);
        e.SetInt(1);
        radio->GetEventHandler()->ProcessEvent(e);
    }
    // The value `value` given to the spin or text `id`, as the user types it.
    static void Type(CShoriDlgFrame& dlg, int id, const std::string& value) {
        wxWindow* w = dlg.FindWindow(id);
        if (auto* spin = dynamic_cast<wxSpinCtrl*>(w)) {
            spin->SetValue(std::stoi(value));
            wxSpinEvent e(wxEVT_SPINCTRL, id);
            e.SetEventObject(spin);
            e.SetPosition(spin->GetValue());
            spin->GetEventHandler()->ProcessEvent(e);
        } else if (auto* text = dynamic_cast<wxTextCtrl*>(w)) {
            text->SetValue(wxString::FromUTF8(value));
        } else if (auto* lines = dynamic_cast<wxStyledTextCtrl*>(w)) {
            lines->SetText(wxString::FromUTF8(value));
        } else {
            ADD_FAILURE() << "no spin or text " << id;
        }
    }
    // The check box `id` checked.
    static void Check(CShoriDlgFrame& dlg, int id) {
        auto* box = dynamic_cast<wxCheckBox*>(dlg.FindWindow(id));
        ASSERT_TRUE(box) << "no check box " << id;
        box->SetValue(true);
        wxCommandEvent e(wxEVT_CHECKBOX, id);
        e.SetEventObject(box);
        e.SetInt(1);
        box->GetEventHandler()->ProcessEvent(e);
    }
    // The files `names` dropped on the list `id`.
    void Drop(CShoriDlgFrame& dlg, int id, const std::vector<std::string>& names) const {
        wxWindow* list = dlg.FindWindow(id);
        auto* target = list ? dynamic_cast<wxFileDropTarget*>(list->GetDropTarget()) : nullptr;
        ASSERT_TRUE(target) << "no list taking files " << id;
        wxArrayString paths;
        for (const std::string& n : names) paths.Add(wxString::FromUTF8(Path(n)));
        target->OnDropFiles(0, 0, paths);
    }
    // A click on the dialog's button `id`, as the user clicks it.
    static void Click(CShoriDlgFrame& dlg, int id) {
        wxWindow* button = dlg.FindWindow(id);
        ASSERT_TRUE(button) << "no button " << id;
        wxCommandEvent e(wxEVT_BUTTON, id);
        e.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(e);
    }
    // The button `id` clicked, its file chooser answered with `names`.
    void Choose(CShoriDlgFrame& dlg, int id, const std::vector<std::string>& names) const {
        std::vector<std::string> paths;
        for (const std::string& n : names) paths.push_back(Path(n));
        Fake.QueueOpenFiles(paths);
        const size_t asked = Fake.Choosers.size();
        Click(dlg, id);
        EXPECT_EQ(Fake.Choosers.size(), asked + 1) << "the button " << id << " asked for no file";
    }

private:
    mutable bool suiteUsed_ = false;
};

// What a dialog's start needs beyond the values its controls show. `First` is given at
// its first opening, before its values are changed: what it keeps and shows again.
// `EachTime` is given at every opening (at the first with `First`): what it does not
// keep, such as a list of files. `Again` is given at the next opening after its values
// are compared: what a user does to come back to what he started with (the condition
// he edited chosen again). `BeforeStart` comes after the values are changed, right
// before the start: what those values decide (a survey under the chosen options).
// `Yes`: the settings round trip answers its questions Yes (No otherwise), so that its
// start goes past them: a formula confirmed, rules applied to the files, a dialog that
// keeps nothing run.
struct StartNeeds {
    std::function<void(CShoriDlgFrame&, const StartFiles&)> First{}, EachTime{}, Again{};
    std::function<void(CShoriDlgFrame&)> BeforeStart{};
    bool Yes = false;
};

inline const std::map<int, StartNeeds>& StartNeedsByProcessing() {
    using F = const StartFiles&;
    using D = CShoriDlgFrame&;
    // The other file of a processing that works with one (its button, its kept path).
    const auto otherFile = [](int button) {
        return StartNeeds{.First = [button](D d, F f) { f.Choose(d, button, {"other.csv"}); }};
    };
    // A list of files, chosen with the button, which the dialog does not keep.
    const auto fileList = [](int button, std::vector<std::string> names, bool yes = false) {
        return StartNeeds{.EachTime = [button, names](D d, F f) { f.Choose(d, button, names); }, .Yes = yes};
    };
    static const std::map<int, StartNeeds> needs = {
        // A sort key: the first field's header clicked and 「第1ソートキー」 chosen.
        {5,
         {.First =
              [](D d, F) {
                  auto* header = dynamic_cast<SortKeyHeader*>(d.FindWindow(1040));
                  ASSERT_TRUE(header);
                  header->ChooseFromMenu = [](wxMenu&, const wxPoint&) { return sortmenu::Key1; };
                  header->ShowKeyMenu(0, wxDefaultPosition);
              }}},
        // The first two columns swapped, as a drag of the first header does.
        {9,
         {.EachTime =
              [](D d, F) {
                  auto* grid = dynamic_cast<wxGrid*>(d.FindWindow(1069));
                  ASSERT_TRUE(grid);
                  grid->SetColPos(0, 1);
              }}},
        {11, otherFile(1002)},
        {14, otherFile(1022)},
        // A pair of strings typed into the before and after lists.
        {16,
         {.EachTime =
              [](D d, F) {
                  StartFiles::Type(d, 1001, "東京");
                  StartFiles::Type(d, 1002, "大阪");
              }}},
        {18, fileList(1019, {"text.txt"})},
        {22, otherFile(1002)},
        {23, otherFile(1002)},
        // A filter: the values of field 2 listed and the first one checked.
        {25,
         {.EachTime =
              [](D d, F) {
                  auto* spin = dynamic_cast<wxSpinCtrl*>(d.FindWindow(1000));
                  auto* list = dynamic_cast<wxListCtrl*>(d.FindWindow(1004));
                  ASSERT_TRUE(spin && list);
                  spin->SetValue(2);
                  StartFiles::Click(d, 1001);
                  ASSERT_GT(list->GetItemCount(), 0);
                  list->CheckItem(0, true);
              }}},
        // A name field for the files: the slots are not kept.
        {28, {.EachTime = [](D d, F) { StartFiles::Type(d, 1046, "1"); }}},
        {1028, {.EachTime = [](D d, F) { StartFiles::Type(d, 1046, "1"); }}},
        // The source file and a pair of key fields, which live only while the dialog is open.
        {31,
         {.EachTime =
              [](D d, F f) {
                  f.Choose(d, 1022, {"other.csv"});
                  StartFiles::Type(d, 1001, "1");
                  StartFiles::Type(d, 1003, "1");
              }}},
        {33, {.EachTime = [](D d, F f) { f.Choose(d, 1022, {"other.csv"}); }, .Yes = true}},
        // The files to rename, and every rule applied to them (each stores its own values).
        {36,
         {.EachTime =
              [](D d, F f) {
                  f.Choose(d, 1019, {"text.txt", "b.csv"});
              },
          .BeforeStart =
              [](D d) {
                  for (int rule : {1024, 1033, 1035, 1034}) StartFiles::Click(d, rule);
              },
          .Yes = true}},
        // A term the file does not hold: a search with hits writes its result through the
        // office suite when a document is the result type, which takes seconds.
        {59,
         {.First = [](D d, F) { StartFiles::Type(d, 1001, "大阪"); },
          .EachTime = [](D d, F f) { f.Choose(d, 1019, {"text.txt"}); }}},
        // The look-alike survey under the options chosen, its hits checked.
        {61, {.BeforeStart = [](D d) { StartFiles::Click(d, 1017); }}},
        // Two texts typed for comparing.
        {63,
         {.EachTime =
              [](D d, F) {
                  StartFiles::Type(d, 1001, "東京都千代田区丸の内");
                  StartFiles::Type(d, 1007, "東京都千代田区大手町");
              }}},
        // The source files; the field numbers, which live only while the dialog is open,
        // and the second condition, the one the first start was given, chosen again.
        {64,
         {.EachTime = [](D d, F f) { f.Choose(d, 1002, {"other.csv"}); },
          .Again =
              [](D d, F) {
                  StartFiles::Type(d, 1007, "1");
                  StartFiles::Select(d, 1078);
              }}},
        // A formula: field 1 marked first, field 2 marked 「＋」.
        {65,
         {.EachTime =
              [](D d, F) {
                  auto* grid = dynamic_cast<wxGrid*>(d.FindWindow(1069));
                  ASSERT_TRUE(grid);
                  for (int col : {0, 1, 1}) {
                      wxGridEvent e(grid->GetId(), wxEVT_GRID_LABEL_LEFT_CLICK, grid, -1, col);
                      grid->GetEventHandler()->ProcessEvent(e);
                  }
              },
          .Yes = true}},
        {67, fileList(1019, {"other.csv", "b.csv"})},
        {69, fileList(1022, {"other.csv"})},
        {73, fileList(1022, {"other.csv"})},
        {74, fileList(1019, {"other.csv", "b.csv"}, true)},
        // A condition in the first slot, the one each opening shows first (the changes
        // go on in the second); its check at the start passes with it.
        {80, {.First = [](D d, F) { StartFiles::Type(d, 1040, "東京"); }}},
        // Two files dropped on the list, the first chosen, and two of its columns swapped.
        {87,
         {.First =
              [](D d, F) {
                  StartFiles::Type(d, 1001, "1");
                  StartFiles::Type(d, 1007, "2");
              },
          .EachTime =
              [](D d, F f) {
                  f.Drop(d, 1069, {"other.csv", "b.csv"});
                  auto* list = dynamic_cast<wxListCtrl*>(d.FindWindow(1069));
                  ASSERT_TRUE(list && list->GetItemCount() > 0);
                  list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
              },
          .BeforeStart = [](D d) { StartFiles::Click(d, 1021); }}},
    };
    return needs;
}

// Gives the dialog of processing `number` what its start needs at this opening (`first`:
// its first opening).
inline void GiveStartNeeds(int number, CShoriDlgFrame& dlg, const StartFiles& files, bool first) {
    const auto& all = StartNeedsByProcessing();
    const auto needs = all.find(number);
    if (needs == all.end()) return;
    const StartNeeds& n = needs->second;
    if (first && n.First) n.First(dlg, files);
    if (n.EachTime) n.EachTime(dlg, files);
    if (!first && n.Again) n.Again(dlg, files);
}

// The processings that ask for their file before anything else (processing 1 before it
// opens its dialog) are given one through the fake choosers: the file to read or to
// open, or the name to save under. False for the others.
inline bool GiveFileFirst(int number, FakeUi& ui, const StartFiles& files) {
    if (number == 0 || number == 1) {
        ui.QueueOpenFiles({files.Path("other.csv")});
        return true;
    }
    if (number == 2) {
        ui.QueuePath(files.Path("joined.txt"));
        return true;
    }
    return false;
}

// The box of the batch open's first record to read: the edit in the group of the files
// that are no workbooks.
inline wxTextCtrl* FirstRecordBox(wxWindow& dlg) {
    for (wxWindow* w : dlg.GetChildren()) {
        auto* box = dynamic_cast<wxStaticBox*>(w);
        if (box && Utf8FromWx(box->GetLabel()).find("Excelファイル以外") != std::string::npos)
            for (wxWindow* c : box->GetChildren())
                if (auto* text = dynamic_cast<wxTextCtrl*>(c)) return text;
        if (wxTextCtrl* found = FirstRecordBox(*w)) return found;
    }
    return nullptr;
}

// What the walk of every processing gives a dialog after its start needs, so that the
// run finds something to change in the walk's data (DataText: the first two fields
// marked, every record the target): a text the data hold, a key field, a check. A
// processing that still only ends in a message fails the walk by name.
inline const std::map<int, std::function<void(CShoriDlgFrame&, const StartFiles&)>>& WorkByProcessing() {
    using D = CShoriDlgFrame&;
    using F = const StartFiles&;
    using S = StartFiles;
    static const std::map<int, std::function<void(CShoriDlgFrame&, const StartFiles&)>> work = {
        // Lines of twenty bytes.
        {1, [](D d, F) { S::Type(d, 1001, "20"); }},
        // Records whose marked fields hold 「田」 deleted.
        {7, [](D d, F) { S::Type(d, 1020, "田"); }},
        // The other file's second field added by the first field as key.
        {11,
         [](D d, F) {
             S::Type(d, 1001, "1");
             S::Type(d, 1007, "1");
             S::Type(d, 1014, "2");
         }},
        // Split at 「田」.
        {12,
         [](D d, F) {
             S::Select(d, 1003);
             S::Type(d, 1007, "田");
         }},
        // A string added in front.
        {13,
         [](D d, F) {
             S::Select(d, 1011);
             S::Type(d, 1002, "X");
         }},
        // The numbers of field 1 replaced by the other file's second field.
        {14,
         [](D d, F) {
             S::Type(d, 1007, "1");
             S::Type(d, 1009, "2");
         }},
        // Cut to one byte, padded with 「*」.
        {15, [](D d, F) { S::Type(d, 1007, "*"); }},
        // 「山田」 in the names replaced.
        {16,
         [](D d, F) {
             S::Type(d, 1001, "山田");
             S::Type(d, 1002, "中田");
         }},
        {17,
         [](D d, F) {
             S::Type(d, 1001, "田");
             S::Type(d, 1002, "中");
         }},
        {18,
         [](D d, F) {
             S::Type(d, 1001, "東京");
             S::Type(d, 1007, "大阪");
         }},
        // The text between 「山」 and 「郎」 deleted.
        {19,
         [](D d, F) {
             S::Select(d, 1018);
             S::Type(d, 1001, "山");
             S::Type(d, 1002, "郎");
         }},
        // Half of the values blank, over field 1: fields emptied.
        {20, [](D d, F) { S::Type(d, 1122, "50"); }},
        // The records whose name the other file holds deleted (all but the third).
        {22,
         [](D d, F) {
             S::Type(d, 1001, "2");
             S::Type(d, 1007, "2");
         }},
        {23, [](D d, F) { S::Check(d, 1076); }},
        {40, [](D d, F) { S::Check(d, 1024); }},
        // The leading run of 「1」 deleted.
        {47, [](D d, F) { S::Type(d, 1001, "1"); }},
        {60,
         [](D d, F) {
             S::Type(d, 1001, "田");
             S::Type(d, 1007, "中");
         }},
        // Field 2 the sub-key of key field 1.
        {62,
         [](D d, F) {
             S::Click(d, 1026);
             S::Type(d, 1009, "2");
         }},
        // The third record deleted: its name has a letter between digits.
        {68,
         [](D d, F) {
             S::Type(d, 1000, "2");
             S::Check(d, 1001);
             S::Select(d, 1020);
         }},
        // Field 1 copied into field 2, which contains 「田」.
        {79,
         [](D d, F) {
             S::Type(d, 1007, "2");
             S::Select(d, 1005);
             S::Type(d, 1010, "田");
         }},
        // The empty first field of the added record closed up (RecordsByProcessing).
        {51,
         [](D d, F) {
             S::Select(d, 1033);
             S::Select(d, 1003);
         }},
        // The added record with both marked fields empty deleted.
        {52, [](D d, F) { S::Select(d, 1000); }},
        // The digits of field 1 deleted.
        {55, [](D d, F) { S::Check(d, 1024); }},
        // The added record's 「三」 made a digit.
        {56, [](D d, F) { S::Select(d, 1003); }},
        // The added record's note in round brackets made a footnote.
        {85, [](D d, F) { S::Select(d, 1033); }},
        // The start folder's files opened as one: the list of what is opened is
        // confirmed as it stands.
        {24,
         [](D d, F f) {
             auto& batch = dynamic_cast<CBatchDlg&>(d);
             batch.SetMode(0)->SetValue(true);
             batch.FolderBox()->ChangeValue(wxString::FromUTF8(f.Folder));
             batch.ConfirmNames = [](const std::string&, std::vector<std::string>&) { return true; };
             // The text files read from their second record on (ResultByProcessing checks it).
             wxTextCtrl* first = FirstRecordBox(d);
             ASSERT_TRUE(first) << "no box of the first record to read";
             first->ChangeValue("2");
         }},
        // A CSV file chosen at the start made a workbook beside it.
        {26,
         [](D d, F f) {
             dynamic_cast<CCsvToXls&>(d).Folder().Select(0);
             f.Fake.QueueOpenFiles({f.Path("other.csv")});
         }},
        // A workbook of one sheet (made of other.csv) chosen at the start, its sheet written as
        // CSV beside it.
        {27,
         [](D d, F f) {
             dynamic_cast<CXlsToCsv&>(d).Folder().Select(0);
             ASSERT_EQ(CXlsSub().WriteCsvFilesToWorkbook(1, 1, {f.Path("other.csv")}, f.Path("book.xlsx"), 0),
                       1);
             f.UseSuite(R"(      printf 'a,1\n' > "$out/$b-Sheet1.csv")");
             f.Fake.QueueOpenFiles({f.Path("book.xlsx")});
         }},
        // A document dropped on the list, made a text beside it.
        {83,
         [](D d, F f) {
             auto& doc = dynamic_cast<CDocToTxt&>(d);
             doc.Folder().Select(0);
             std::ofstream(f.Path("letter.docx"), std::ios::binary) << "x";
             doc.AddDroppedFiles({f.Path("letter.docx")});
             f.UseSuite(R"(      printf 'text\n' > "$out/$b.$ext")");
         }},
        // 「東京」 searched in a text file, the result written as text beside the desktop.
        {59,
         [](D d, F) {
             S::Type(d, 1001, "東京");
             S::Select(d, 1004);
         }},
        // The records with 「山田太郎」 in field 2 deleted (all but the third).
        {80,
         [](D d, F) {
             S::Type(d, 1010, "2");
             S::Type(d, 1040, "山田太郎");
         }},
        // Two files joined.
        {32,
         [](D d, F f) {
             f.Choose(d, 1019, {"other.csv", "b.csv"});
         }},
        {84,
         [](D d, F) {
             S::Type(d, 1001, "山田太郎");
             S::Type(d, 1007, "X");
         }},
        // Field 2 (starting with 「山」) and field 3 (ending with 「都」) joined.
        {86,
         [](D d, F) {
             S::Type(d, 1001, "山");
             S::Type(d, 1007, "都");
         }},
        // Field 2 kept only in the first record of each key of field 3.
        {89,
         [](D d, F) {
             S::Select(d, 1002);
             S::Type(d, 1046, "3");
             S::Type(d, 1051, "2");
         }},
        // Field 1 totalled by the key of field 3.
        {76,
         [](D d, F) {
             S::Type(d, 1001, "3");
             S::Type(d, 1007, "1");
         }},
        // Repeats of field 3 counted into the dialog's list.
        {75, [](D d, F) { S::Type(d, 1046, "3"); }},
        // Field 2 distributed by the duplicates of field 3.
        {50,
         [](D d, F) {
             S::Type(d, 1046, "3");
             S::Type(d, 1051, "2");
         }},
        // Field 2's 「山田」 distributed.
        {48,
         [](D d, F) {
             S::Type(d, 1001, "2");
             S::Type(d, 5000, "山田");
         }},
        // Lines broken at ten bytes.
        {38, [](D d, F) { S::Type(d, 1046, "10"); }},
        // What is not a number taken for 0: the formula gives field 1's number.
        {65, [](D d, F) { S::Check(d, 1024); }},
        // The days from today to the added record's date in field 1 (RecordsByProcessing).
        {88,
         [](D d, F) {
             S::Select(d, 1003);
             S::Select(d, 1021);
             S::Type(d, 1007, "1");
         }},
        // The check digit of field 1 into a new field.
        {81,
         [](D d, F) {
             S::Select(d, 1016);
             S::Select(d, 1041);
         }},
        {64, [](D d, F) { S::Type(d, 1007, "1"); }},
    };
    return work;
}

// What a choice of a dialog (a processing's number and the radio button's or check box's
// id) needs besides the walk's work for its start to go through: the walk runs every
// choice, and one that needs an input (a fill text, a number) runs with one.
struct ChoiceInput {
    std::function<void(CShoriDlgFrame&)> Give;
    const char* What = "";
};
inline const std::map<std::pair<int, int>, ChoiceInput>& ChoiceInputs() {
    using D = CShoriDlgFrame&;
    using S = StartFiles;
    // Every text a choice of 13 takes: the pad character, the pattern with its 「*」, the
    // pair of enclosing texts, the text between a letter and a digit.
    const auto texts13 = [](D d) {
        S::Type(d, 1001, "Z");
        S::Type(d, 1005, "*");
        S::Type(d, 1006, "<");
        S::Type(d, 1007, ">");
        S::Type(d, 1008, "M");
    };
    // The texts around a term of 60 and a character class of each side.
    const auto sides60 = [](D d) {
        S::Type(d, 1054, "山");
        S::Type(d, 1056, "郎");
        S::Check(d, 1024);
        S::Check(d, 1074);
    };
    // The texts A and B of 66 and its mask.
    const auto texts66 = [](D d) {
        S::Type(d, 1054, "山");
        S::Type(d, 1056, "郎");
        S::Type(d, 1009, "*");
    };
    static const std::map<std::pair<int, int>, ChoiceInput> inputs = {
        {{10, 1008}, {[](D d) { S::Type(d, 1001, "Z"); }, "the text put between the joined fields"}},
        {{13, 1010}, {texts13, "the pad character"}},
        {{13, 1013}, {texts13, "the text between a letter and a digit"}},
        {{13, 1014}, {texts13, "the text between a digit and a letter"}},
        {{13, 1016}, {texts13, "the pad character"}},
        {{13, 1023}, {texts13, "the pattern with 「*」"}},
        {{13, 1035}, {texts13, "the enclosing texts"}},
        {{17, 1003},
         {[](D d) {
              S::Type(d, 1001, "山?太");
              S::Type(d, 1002, "中");
          },
          "a term and its replacement with the character skipped"}},
        {{19, 1021}, {[](D d) { S::Type(d, 1003, "Z"); }, "the text put in place of the enclosed text"}},
        {{37, 1092}, {[](D d) { S::Type(d, 1042, "txt"); }, "the extension typed"}},
        {{49, 1005}, {[](D d) { S::Type(d, 1001, "田"); }, "the text the fields of record 1 hold"}},
        {{80, 1031}, {[](D d) { S::Type(d, 1042, "FK"); }, "the character types (kanji)"}},
        {{51, 1005}, {[](D d) { S::Type(d, 1001, "Z"); }, "the text set in the freed fields at the right"}},
        {{53, 1005}, {[](D d) { S::Type(d, 1001, "Z"); }, "the text put in place of the field"}},
        {{53, 1008}, {[](D d) { S::Type(d, 1001, "Z"); }, "the text added at the end"}},
        {{53, 1013}, {[](D d) { S::Type(d, 1001, "Z"); }, "the text added in front"}},
        {{60, 1005}, {sides60, "the text before the term"}},
        {{60, 1024},
         {[](D d) {
              S::Select(d, 1008);
              S::Check(d, 1024);
          },
          "the character classes before the term chosen"}},
        {{60, 1074},
         {[](D d) {
              S::Select(d, 1015);
              S::Check(d, 1074);
          },
          "the character classes after the term chosen"}},
        {{60, 1008}, {sides60, "a character class before the term"}},
        {{60, 1010}, {sides60, "a character class after the term"}},
        {{60, 1012}, {sides60, "the text after the term"}},
        {{60, 1013}, {sides60, "the text before the term"}},
        {{60, 1015}, {sides60, "a character class after the term"}},
        {{61, 1005}, {[](D d) { S::Click(d, 1017); }, "the survey under that character type"}},
        {{61, 1013}, {[](D d) { S::Click(d, 1017); }, "the survey under that character type"}},
        {{61, 1024}, {[](D d) { S::Click(d, 1017); }, "the survey under that option"}},
        {{66, 1011}, {texts66, "the text A"}},
        {{66, 1016}, {texts66, "the texts A and B"}},
        {{66, 1021}, {texts66, "the texts A and B"}},
        {{66, 1030}, {texts66, "the text A"}},
        {{66, 1059}, {texts66, "the mask with 「*」"}},
        {{79, 1013},
         {[](D d) {
              S::Type(d, 1011, "0");
              S::Type(d, 1012, "99");
          },
          "the range of numbers"}},
    };
    return inputs;
}

// The choices whose dialog refuses every input (each a processing's number and the
// control's id, with the reason): the walk passes over them, and over no other refused
// start.
inline const std::map<std::pair<int, int>, const char*>& ChoicesRefusingEveryInput() {
    static const std::map<std::pair<int, int>, const char*> refusing = {};
    return refusing;
}

// Whether a file's bytes are no text (a workbook, a document: a NUL byte among them).
inline bool IsBinaryFile(const std::string& bytes) {
    return bytes.find('\0') != std::string::npos;
}

// Where a file a run wrote beside the data breaks what the working copy keeps: its name
// (its path under the walk's folder) holds a character CP932 has not, or a text file
// breaks the CR LF line ends (the last line too) or takes apart a double-byte character
// the data (`data`, CP932) held whole. A binary file, and the file of a processing that
// writes bytes as they are (WrittenAsTheyAre), is held to its name alone. "" when it
// keeps them.
inline std::string WrittenFileFault(const std::string& name, const std::string& bytes,
                                    const std::string& data, bool asTheyAre = false) {
    bool lossless = true;
    const std::string native = Utf8ToCp932(name, "?", &lossless);
    if (!lossless || Cp932ToUtf8(native) != name)
        return "a file it writes is named in whole characters, and \"" + name +
               "\" holds one the data's characters do not give";
    if (IsBinaryFile(bytes) || asTheyAre) return {};
    if (const std::string fault = LineEndFault(bytes); !fault.empty())
        return "the file " + name + " it wrote breaks the CR LF line ends: " + fault;
    if (const std::string fault = SplitCharacterFault(data, bytes); !fault.empty())
        return "the file " + name + " it wrote: " + fault;
    return {};
}

// The processings whose files keep the bytes of what they were made from, line ends and
// all, as they are meant to: held to WrittenFileFault's names alone, each for its reason.
inline const std::map<int, const char*>& WrittenAsTheyAre() {
    static const std::map<int, const char*> rows = {
        {1, "it cuts a file's bytes into records of N bytes, any line break among them kept"},
        {2, "it saves the data without their line breaks"},
        {33, "it splits a file's bytes in two at a position, as they are"},
    };
    return rows;
}

// What a run left, as ResultByProcessing reads it (UTF-8): the choice it ran with (its
// dialog's radio button or check box, 0 for the start), the data before it, the working
// copy after it, and each file it wrote beside the data by its path under the walk's
// folder ("" for a binary one).
struct RunResult {
    int Choice = 0;
    std::string Data, After;
    std::map<std::string, std::string> Files;
};

// The fields of a UTF-8 record, cut as the store cuts them.
inline std::vector<std::string> FieldsOfText(const std::string& line) {
    std::vector<std::string> fields = FieldsOf(Utf8ToCp932(line), ',');
    for (std::string& f : fields) f = Cp932ToUtf8(f);
    return fields;
}

// The record lines of a UTF-8 text, their CRs taken off.
inline std::vector<std::string> RecordsOfText(const std::string& text) {
    std::vector<std::string> lines = LinesOf(text);
    for (std::string& l : lines)
        if (!l.empty() && l.back() == '\r') l.pop_back();
    return lines;
}

// A file's name without its folders and extension.
inline std::string FileStem(const std::string& path) {
    return std::filesystem::path(path).stem().string();
}

// What the walk checks of a processing's result beyond its record count, on its start and
// on each choice of its dialog: "" when the run left what the walk's WorkByProcessing
// and RecordsByProcessing ask of it, else what is wrong. A choice whose right answer the
// rule does not know passes.
inline const std::map<int, std::function<std::string(const RunResult&)>>& ResultByProcessing() {
    static const std::map<int, std::function<std::string(const RunResult&)>> results = {
        // 「Ａ＼Ｂ」 by each kind: the letters made half-width by the kinds that take letters
        // to half width, small by the lower-case kind (which takes double-byte letters too),
        // kept by the others; ＼ kept by every kind (the symbols' tables pair "\" with ￥).
        {21,
         [](const RunResult& r) -> std::string {
             const std::vector<std::string> was = RecordsOfText(r.Data), is = RecordsOfText(r.After);
             if (was.empty() || FieldsOfText(was.back()).size() < 2 ||
                 FieldsOfText(was.back())[1] != "Ａ＼Ｂ")
                 return {};
             const std::string expected = r.Choice == 1070 || r.Choice == 1074 ? "A＼B"
                                          : r.Choice == 1086                   ? "ａ＼ｂ"
                                                                               : "Ａ＼Ｂ";
             const std::vector<std::string> fields =
                 is.empty() ? std::vector<std::string>() : FieldsOfText(is.back());
             const std::string probe = fields.size() > 1 ? fields[1] : std::string();
             if (probe == expected) return {};
             return "it converts each character whole, and 「Ａ＼Ｂ」 in field 2 of the last record became "
                    "「" +
                    probe + "」, where this kind makes 「" + expected + "」";
         }},
        // The start folder's files opened from their second record on: no file's first record.
        {24,
         [](const RunResult& r) -> std::string {
             std::string read;
             for (const std::string& line : RecordsOfText(r.After)) {
                 if (line == "1,山田太郎,東京都,100-0001,03-1234-5678" || line == "東京都千代田区1丁目")
                     return "it read a file's first record \"" + line +
                            "\", where it was told to read from record 2";
                 if (line == "2,山田太郎,東京都,100-0001,03-1234-5678") read = line;
             }
             return read.empty() ? "it did not read the files' second records" : "";
         }},
        // Every record in the file named after its key, field 1, without the characters a
        // file name cannot hold: on the start and with the extension and heading choices
        // (the key options and parts name the files otherwise). A key holding 0x5C second
        // bytes (ソ表, RecordsByProcessing) names its file too.
        {37,
         [](const RunResult& r) -> std::string {
             if (r.Choice != 0 && r.Choice != 1037 && (r.Choice < 1090 || r.Choice > 1093)) return {};
             const std::vector<std::string> records = RecordsOfText(r.Data);
             // With the heading, the first record heads every file and goes into none of its own.
             for (size_t i = r.Choice == 1037 ? 1 : 0; i < records.size(); ++i) {
                 std::string name = FieldsOfText(records[i])[0];
                 std::erase_if(name, [](char c) {
                     return static_cast<unsigned char>(c) < 0x20 ||
                            std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos;
                 });
                 if (name.empty() || name == "." || name == "..") continue;
                 const auto file = std::find_if(r.Files.begin(), r.Files.end(),
                                                [&](const auto& f) { return FileStem(f.first) == name; });
                 if (file == r.Files.end())
                     return "it writes each record into the file named after its key, and wrote no file "
                            "named 「" +
                            name + "」 for record " + std::to_string(i + 1) + " 「" + records[i] + "」";
                 const std::vector<std::string> lines = RecordsOfText(file->second);
                 if (!file->second.empty() &&
                     std::find(lines.begin(), lines.end(), records[i]) == lines.end())
                     return "it writes each record into the file named after its key, and " + file->first +
                            " does not hold record " + std::to_string(i + 1) + " 「" + records[i] + "」";
             }
             return {};
         }},
        // Key 62's sub-keys of field 2 (RecordsByProcessing): two whole, and two up to the
        // first half-width blank, which a full-width blank does not end.
        {62,
         [](const RunResult& r) -> std::string {
             if (r.Choice != 0 && r.Choice != 1084 && r.Choice != 1086) return {};
             const auto total = std::find_if(r.Files.begin(), r.Files.end(),
                                             [](const auto& f) { return FileStem(f.first) == "Total"; });
             if (total == r.Files.end()) return "it wrote no Total.csv";
             for (const std::string& line : RecordsOfText(total->second)) {
                 const std::vector<std::string> fields = FieldsOfText(line);
                 if (fields.size() < 3 || fields[1] != "62") continue;
                 if (fields[2] == "2") return {};
                 return "it counts the sub-keys of key 62, 「山田　太郎 様」 and 「山田　次郎 様」, as 2 "
                        "(whole or up "
                        "to the first half-width blank), and Total.csv gives 「" +
                        line + "」";
             }
             return "Total.csv has no line for key 62";
         }},
        // A.csv and B.csv hold a line for every record of the data.
        {70,
         [](const RunResult& r) -> std::string {
             const size_t records = RecordsOfText(r.Data).size();
             for (const std::string part : {"A", "B"}) {
                 const auto file = std::find_if(r.Files.begin(), r.Files.end(),
                                                [&](const auto& f) { return FileStem(f.first) == part; });
                 if (file == r.Files.end()) return "it wrote no " + part + ".csv";
                 if (const size_t lines = LinesOf(file->second).size(); lines != records)
                     return file->first + " holds " + std::to_string(lines) + " lines, where the data hold " +
                            std::to_string(records) + " records";
             }
             return {};
         }},
        // The records whose field 2 is 「山田太郎」 deleted (or kept, with 1101), the
        // condition turned round with 1078: an empty field 2 is not 「山田太郎」; a record
        // without field 2 meets the condition whichever way it is turned.
        {80,
         [](const RunResult& r) -> std::string {
             if (r.Choice != 0 && r.Choice != 1078 && r.Choice != 1100 && r.Choice != 1101) return {};
             const bool reverse = r.Choice == 1078, leave = r.Choice == 1101;
             const std::vector<std::string> lines = RecordsOfText(r.After);
             for (size_t i = 0; i < lines.size(); ++i) {
                 const std::vector<std::string> fields = FieldsOfText(lines[i]);
                 const std::string second = fields.size() > 1 ? fields[1] : std::string();
                 // A record without field 2 passes the slot over, which meets the condition.
                 const bool met = fields.size() < 2 || (second == "山田太郎") != reverse;
                 if (met != leave)
                     return std::string("it ") + (leave ? "keeps only" : "deletes") +
                            " the records whose field 2 is " + (reverse ? "not " : "") +
                            "「山田太郎」, and left record " + std::to_string(i + 1) + " 「" + lines[i] +
                            "」" +
                            (fields.size() < 2 ? " (without field 2)"
                             : second.empty()  ? " (its field 2 empty)"
                                               : "");
             }
             return {};
         }},
    };
    return results;
}

} // namespace dv::test

// Every processing of the table, run as the user runs it, through the dispatcher: the one
// that has a window opens its own dialog (its class, caption and profile section are
// those of its row in kDialogs, ProcessingFixtures.h), with control ids that are unique
// within it and that none of the dialog frame's shared controls or the main frame's
// commands use; a dialog with a record range of its own shows the target records when
// none are chosen. Given what its start needs (StartNeedsByProcessing) and something to
// work on (WorkByProcessing, RecordsByProcessing), a dialog started and a processing
// without one run either changes the data with an undo level that gives them back byte
// for byte, or writes a file, opens data, shows a window or fills a list in the dialog:
// a run that ends only in a message, or in silence, fails naming the processing, so the
// checks of every processing's work run. What a run leaves is held against its rows: the
// working copy's CR LF line ends, the records as many as its kind leaves and none written
// twice (RecordEffectByProcessing), what ResultByProcessing asks of its data, its messages
// its own or shared ones (MessageOwners.h), and its help text's numbered sections titled
// as its dialog's groups. A dialog that offers a target range runs a second time over a
// range chosen in the grid that leaves out the first record and the last, its range text
// showing it: the records before the range come out as the first records of the result
// and those after it as the last, byte for byte, unless OutsideRangeByProcessing gives
// the processing's kind another effect (empty fields added to keep one layout). A
// processing that rewrites records runs again with each radio button and check box of its
// dialog, and is seen rewriting every shape of record (WalkShapes.h) in one of its runs,
// or fails naming the shape, unless ShapesNotMetByProcessing says why it never meets one.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <wx/anybutton.h>
#include <wx/checkbox.h>
#include <wx/ctrlsub.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/propgrid/propgrid.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "app/Dispatcher.h"
#include "app/MainFrame.h"
#include "app/MainView.h"
#include "app/ProcessingTable.h"
#include "common/AppState.h"
#include "common/ProgressScope.h"
#include "common/RemText.h"
#include "platform/Cp932.h"
#include "platform/WxText.h"
#include "support/FakeUi.h"
#include "support/GuiFixtures.h"
#include "support/ProgramFolder.h"
#include "support/RecordingProfile.h"
#include "view/ChildView.h"
#include "view/FieldRewrite.h"
#include "view/MainStore.h"
#include "view/ShoriDlgFrame.h"

#include "MessageOwners.h"
#include "NumbersSeen.h"
#include "OtherProcessingNamed.h"
#include "ProcessingFixtures.h"

#include "KeptByKind.h"

namespace dv::test {
namespace {

// The dialogs of the loaded data without a target-record control, each for its reason.
const std::map<int, std::string> kNoTargetRecords = {
    {3, "it converts the whole file"},
    {1003, "it converts the whole file"},
    {4, "it splits every line of the whole file at the same columns"},
    {6, "duplicates are looked for over the whole file"},
    {8, "it breaks or joins the lines of the whole file"},
    {20, "it makes values for a count of records it is given"},
    {28, "every record goes into a file of its own"},
    {1028, "every record goes into a file of its own"},
    {31, "its records are matched against the whole other file"},
    {38, "it breaks the lines of the whole file"},
    {40, "it surveys the whole file"},
    {50, "duplicates are looked for over the whole file"},
    {67, "it joins whole files"},
    {70, "it splits the whole file by columns"},
    {82, "it counts the characters of every record"},
    {90, "it makes a series over every record"},
};

// The number a processing planted by a test runs under: no processing takes it (the map's
// rows and their variants stay below it).
constexpr int kPlanted = 999;

// Every file under `folder` with its bytes, by path.
std::map<std::string, std::string> FilesUnder(const std::string& folder);

// The ids `inline constexpr int NAME = 123;` of a header under src/, inside the
// namespace `inside` when given.
std::map<int, std::string> DefinedIds(const char* header, const std::string& inside = {}) {
    std::ifstream in(FromProgramFolder(DRAVELTON_SRC_DIR) + "/" + header);
    const std::regex definition(R"(inline constexpr int (\w+) = (\d+);)");
    std::map<int, std::string> ids;
    bool within = inside.empty();
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
        if (!inside.empty() && line.rfind("namespace " + inside + " {", 0) == 0) within = true;
        if (!inside.empty() && within && line.rfind("} // namespace " + inside, 0) == 0) within = false;
        if (within && std::regex_search(line, m, definition)) ids[std::stoi(m[2])] = m[1];
    }
    return ids;
}

// The dialogs' own controls that have one of the dialog frame's ids, where the frame does
// not show that control: each is of another kind than the frame's (a radio button, a
// check box, an edit for a button), so no handler of the frame takes its events. A new
// one fails: give the control an id of its own.
const std::set<std::pair<int, int>> kOwnControlsOnSharedIds = {
    {7, 1020},  {13, 1020}, {19, 1020}, {20, 1025}, {25, 1020}, {33, 1025},
    {36, 1025}, {47, 1020}, {48, 1025}, {60, 1025}, {62, 1025}, {68, 1019},
    {68, 1020}, {79, 1025}, {88, 1025}, {89, 1020}, {90, 1025},
};

// Whether `w` is of the kind the dialog frame makes for its shared control `id`: the
// pane's check box, the read-only edits, the unit label, else a button.
bool IsFramesKind(int id, wxWindow& w) {
    if (id == fid::HelpToggle) return dynamic_cast<wxCheckBox*>(&w) != nullptr;
    if (id == fid::HelpPane || id == fid::OutputFolder || id == fid::TargetRecords || id == fid::TargetFields)
        return dynamic_cast<wxTextCtrl*>(&w) != nullptr;
    if (id == fid::UnitLabel) return dynamic_cast<wxStaticText*>(&w) != nullptr;
    return dynamic_cast<wxAnyButton*>(&w) != nullptr;
}

// Every control of the window with an id of its own (not one the toolkit gave), by id.
void CollectIds(wxWindow* parent, std::multimap<int, wxWindow*>& out) {
    for (wxWindow* w : parent->GetChildren()) {
        if (w->IsTopLevel()) continue;
        const int id = w->GetId();
        if (id > 0 && !(id >= wxID_LOWEST && id <= wxID_HIGHEST)) out.emplace(id, w);
        CollectIds(w, out);
    }
}

// The rows of all the lists in w (report lists, drop-down lists and result grids): a dialog that shows
// its result in a list of its own (and stays open) adds rows there.
int ListRows(wxWindow* w) {
    int rows = 0;
    if (auto* list = dynamic_cast<wxListCtrl*>(w)) rows += list->GetItemCount();
    if (auto* items = dynamic_cast<wxItemContainer*>(w)) rows += static_cast<int>(items->GetCount());
    if (auto* grid = dynamic_cast<wxPropertyGrid*>(w))
        for (auto it = grid->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it) ++rows;
    for (wxWindow* child : w->GetChildren()) rows += ListRows(child);
    return rows;
}

// The help sections titled otherwise than the dialog's group of their number, each for
// its reason.
const std::map<std::pair<int, int>, std::string> kHelpTitlesOfTheirOwn = {
    {{6, 4},
     "「重複データの処理順」 names the group 「重複データの出力順」 as the help text has always read"},
};

// A numbered heading's title, "3 条件" of "3 条件：", the number first.
std::pair<int, std::string> Heading(const std::string& line) {
    size_t d = 0;
    while (d < line.size() && line[d] >= '0' && line[d] <= '9') ++d;
    if (d == 0 || d + 1 >= line.size() || line[d] != ' ' || line[0] == '0') return {0, {}};
    std::string title = line;
    for (const std::string colon : {"：", ":"})
        if (const size_t at = title.find(colon); at != std::string::npos) title.resize(at);
    while (!title.empty() && title.back() == ' ') title.pop_back();
    return {std::stoi(line.substr(0, d)), title};
}

// The numbered groups the dialog shows ("2 ソート設定"), by number.
void NumberedGroups(wxWindow* parent, std::map<int, std::string>& out) {
    for (wxWindow* w : parent->GetChildren()) {
        if (w->IsTopLevel()) continue;
        if (dynamic_cast<wxStaticBox*>(w) || dynamic_cast<wxStaticText*>(w))
            if (const auto [n, title] = Heading(Utf8FromWx(w->GetLabel())); n > 0) out.emplace(n, title);
        NumberedGroups(w, out);
    }
}

// The numbered sections of processing `number`'s help text (a line after an empty one
// that starts with a number and a blank), by number.
std::map<int, std::string> HelpSections(int number) {
    std::map<int, std::string> sections;
    std::istringstream text(Cp932ToUtf8(GetRemText(number + 1)));
    bool afterEmpty = false;
    for (std::string line; std::getline(text, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (afterEmpty)
            if (const auto [n, title] = Heading(line); n > 0) sections.emplace(n, title);
        afterEmpty = line.empty();
    }
    return sections;
}

std::string Describe(wxWindow* w) {
    return ClassName(*w) + " \"" + Utf8FromWx(w->GetLabel()) + "\"";
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::map<std::string, std::string> FilesUnder(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files[entry.path().string()] = ReadFile(entry.path().string());
    return files;
}

// Gives the dialog of processing `number` what its start needs and what the walk gives
// its run to work on (StartNeedsByProcessing, WorkByProcessing).
void GiveWork(int number, CShoriDlgFrame& dlg, const StartFiles& files) {
    GiveStartNeeds(number, dlg, files, true);
    const auto needs = StartNeedsByProcessing().find(number);
    if (needs != StartNeedsByProcessing().end() && needs->second.BeforeStart) needs->second.BeforeStart(dlg);
    if (const auto work = WorkByProcessing().find(number); work != WorkByProcessing().end())
        work->second(dlg, files);
}

// The records the walk opens after DataText's for processing `number`: every shape a
// record can take (WalkShapes), then the one it works on (RecordsByProcessing), placed
// last unless `workFirst`; the last line without its CR LF.
std::string WalkRecords(Data data, int number, bool workFirst = false) {
    if (data == Data::None) return {};
    const auto added = RecordsByProcessing().find(number);
    const std::string work = added != RecordsByProcessing().end() ? added->second : std::string();
    const std::string shapes = WalkShapes(data == Data::Tsv ? '\t' : ',', data == Data::OneField);
    std::string more = workFirst ? work + shapes : shapes + work;
    more.resize(more.size() - 2);
    return more;
}

// The progress bars a run shows on the status bar, each from its start to where it goes
// back to empty: one that went back before it reached its maximum (or went past it), a
// bar set up for a count (InitProgress) that never moved before its end (left empty, or
// from empty to its maximum in one step), and a bar left neither full nor empty at the
// run's end. A bar of 0 to 100 (the status bar's own range, set as a scope begins and
// ends, or a share of the file's bytes) may go to its maximum in one step on the walk's
// small data; a bar of a count (the walk's records, its fields) moves on the way.
class ProgressBars {
public:
    explicit ProgressBars(FakeUi& ui) : ui_(ui) {
        ui_.OnProgressPos = [this](int pos) {
            const bool newRange = ui_.ProgressUpper != seenUpper_;
            seenUpper_ = ui_.ProgressUpper;
            if (pos > 0) {
                high_ = std::max(high_, pos);
                upper_ = ui_.ProgressUpper;
                shown_ = true;
                if (pos < upper_) moved_ = true;
                return;
            }
            Close();
            // A range set for a count right before the bar starts from empty.
            if (newRange && ui_.ProgressUpper != 100 && ui_.ProgressUpper > 1) {
                shown_ = true;
                upper_ = ui_.ProgressUpper;
            }
        };
    }
    ~ProgressBars() { ui_.OnProgressPos = nullptr; }
    ProgressBars(const ProgressBars&) = delete;
    ProgressBars& operator=(const ProgressBars&) = delete;

    void End() {
        ui_.OnProgressPos = nullptr;
        if (ui_.ProgressPos != 0 && ui_.ProgressPos != ui_.ProgressUpper && fault_.empty())
            fault_ = "a progress bar ends at its maximum or empty, and the run left it at " +
                     std::to_string(ui_.ProgressPos) + " of " + std::to_string(ui_.ProgressUpper);
        Close();
    }
    std::string Fault() const { return fault_; }

private:
    void Close() {
        if (high_ > 0 && high_ != upper_ && fault_.empty())
            fault_ = "a progress bar ends at its maximum, and one of the run's went back to empty at " +
                     std::to_string(high_) + " of " + std::to_string(upper_);
        if (shown_ && !moved_ && upper_ > 1 && upper_ != 100 && fault_.empty())
            fault_ = "a progress bar moves as the run goes, and one of the run's (0 to " +
                     std::to_string(upper_) + ") " +
                     (high_ > 0 ? "went from empty to its maximum in one step" : "never left empty") +
                     " (SetProgressPos as the records are done, every InitProgress step)";
        high_ = 0;
        shown_ = moved_ = false;
    }
    FakeUi& ui_;
    int high_ = 0, upper_ = 0, seenUpper_ = 0;
    bool shown_ = false, moved_ = false;
    std::string fault_;
};

// The fields and records a start is given as the user sees them (1-based): the grid's
// marked fields and the values of the dialog's spins, the data's counts, and the target
// records `first` to `last` (0-based, the data's first and last when none are chosen).
void SpinValues(wxWindow* parent, std::set<int>& out) {
    for (wxWindow* w : parent->GetChildren()) {
        if (auto* spin = dynamic_cast<wxSpinCtrl*>(w)) out.insert(spin->GetValue());
        SpinValues(w, out);
    }
}

SeenNumbers SeenAtStart(const CChildView& view, wxWindow* dlg, int first, int last) {
    SeenNumbers seen;
    for (int f = 0; f < view.Store.FieldCount && f < static_cast<int>(view.Store.FieldMarks.size()); ++f)
        if (view.Store.FieldMarks[static_cast<size_t>(f)]) seen.Fields.insert(f + 1);
    if (dlg) SpinValues(dlg, seen.Fields);
    seen.FieldCount = view.Store.FieldCount;
    seen.RecordCount = view.Store.RecordCount;
    seen.First = first + 1;
    seen.Last = last + 1;
    return seen;
}

// Clicks the dialog's start as the user clicks it; false when it has none or it is disabled.
bool ClickStart(CShoriDlgFrame& dlg) {
    wxWindow* start = dlg.FindWindow(wxID_OK);
    if (!start || !start->IsEnabled()) return false;
    wxCommandEvent click(wxEVT_BUTTON);
    click.SetEventObject(start);
    click.SetId(wxID_OK);
    start->GetEventHandler()->ProcessEvent(click);
    return true;
}

// While it lives, the program's folder is `folder`.
struct ProgramFolderIn {
    std::string Kept = App().ProgramFolder;
    explicit ProgramFolderIn(const std::string& folder) { App().ProgramFolder = folder; }
    ~ProgramFolderIn() { App().ProgramFolder = Kept; }
    ProgramFolderIn(const ProgramFolderIn&) = delete;
    ProgramFolderIn& operator=(const ProgramFolderIn&) = delete;
};

// Attaches `runner` under kPlanted for its life: the number is nobody's, so no real
// runner is taken away, and none is left behind.
struct PlantedRunner {
    explicit PlantedRunner(ProcessingRunner runner) {
        EXPECT_EQ(FindProcessing(kPlanted), nullptr) << "a processing took the planted number";
        EXPECT_FALSE(Dispatcher().HasRunner(kPlanted)) << "the planted number has a runner";
        Dispatcher().Attach(kPlanted, std::move(runner));
    }
    ~PlantedRunner() { Dispatcher().Attach(kPlanted, {}); }
    PlantedRunner(const PlantedRunner&) = delete;
    PlantedRunner& operator=(const PlantedRunner&) = delete;
};

struct EveryProcessing : ProcessingWindow {
    EveryProcessing() : ProcessingWindow("everyprocessing", 12) {}
    // Each walk finds the profile as it was, whatever an earlier walk's choices saved, and
    // leaves it so.
    RecordingProfile& profile = dynamic_cast<RecordingProfile&>(App().GetProfile());
    void SetUp() override {
        ProcessingWindow::SetUp();
        profile.KeepOldValues();
    }
    void TearDown() override {
        profile.PutBackOldValues();
        ProcessingWindow::TearDown();
    }

    // Whether processing `number`, run again on the walk's data with the record it works on
    // placed before the shapes (no longer the last), changes the data.
    bool ChangesWithWorkFirst(int number, Data data) {
        Open(data, WalkRecords(data, number, true));
        view->Store.SelFirstRecord = view->Store.SelLastRecord = -1;
        view->Store.FieldMarks.fill(0);
        for (int f = 0; f < std::min(view->Store.FieldCount, 2); ++f)
            view->Store.FieldMarks[static_cast<size_t>(f)] = 1;
        view->Store.CurrentField = 0;
        const int undoBefore = view->Store.UndoAvailable;
        const StartFiles files(folder.Path, number, ui);
        OnEachDialog step(frame, [&](CShoriDlgFrame& dlg) {
            GiveWork(number, dlg, files);
            ClickStart(dlg);
        });
        step.Start(20);
        frame->RunProcessing(number);
        WaitUntil([&] { return !frame->ReadDataState().StringCountOpen; });
        step.Stop();
        Pump(2);
        return view->Store.IsLoaded() && view->Store.UndoAvailable != undoBefore;
    }

    // The walk's setting, made once by BeginWalk: the dialogs by number, the ids of the
    // dialog frame's shared controls and of the main frame's commands, whose each message
    // is; questions answered Yes, what a run writes beside the desktop in the test's
    // folder, the program's folder the source tree's.
    std::map<int, const DialogRow*> rows;
    std::map<int, std::string> shared, frameCommands;
    std::optional<MessageOwners> owners;
    std::optional<DesktopIn> desktop;
    std::optional<ProgramFolderIn> program;
    std::set<int> withDialog;
    void BeginWalk();

    // Walks `runner`, planted under kPlanted as `e`, on `data`; what the walk told of it.
    std::string WalkPlanted(const ProcessingEntry& e, Data data, ProcessingRunner runner);

    // Walks processing `e` on `data`: its first run, the run over a target range, each
    // choice of its dialog, and the shapes of record its runs rewrote.
    void Walk(const ProcessingEntry& e, Data data);
    void WalkFirstRuns(const ProcessingEntry& e, Data data);
    void WalkChoices(const ProcessingEntry& e, Data data);

    // What the first run leaves for the choices and the shapes: the dialog's radio
    // buttons and check boxes as it was started (id, value, label), and the shapes of
    // record its runs rewrote, with whether one rewrote records.
    struct Choice {
        int Id;
        bool Radio, Value;
        std::string Label;
    };
    std::vector<Choice> choices;
    std::set<Shape> shapesSeen;
    bool rewrote = false, worked = false; // worked: its choices run (WalkFirstRuns)
    // A processing planted under kPlanted is held to the rows of processing `plantedAs`,
    // its run to those of that processing's choice `plantedChoice`.
    int plantedAs = 0, plantedChoice = 0;
    int RowsOf(int number) const { return number == kPlanted && plantedAs ? plantedAs : number; }
    // Holds the files a run of `number` with `choice` wrote (`written`, paths under the
    // walk's folder, from `filesBefore` on) to what the working copy keeps, and the run's
    // working copy and files to ResultByProcessing; `which` names the run.
    void CheckWhatItLeft(const std::string& which, int number, int choice, const std::string& before,
                         const std::string& after, const std::vector<std::string>& written);
    // The records the walk opens after DataText's: a row's trial of the shapes it says
    // the processing never meets (UTF-8) in place of the shapes and the work, when set.
    std::string trial;
    std::string RecordsFor(Data data, int number) const {
        if (trial.empty()) return WalkRecords(data, number);
        return trial.substr(0, trial.size() - 2);
    }
    // Notes the shapes of the records a run that turned `before` into `after` rewrote.
    void NoteShapes(int number, const std::string& before, const std::string& after, Data data) {
        const KeptRow row = KeptRowOf(number);
        if (!RewritesRecords(row.What) || before == after) return;
        rewrote = true;
        for (Shape s : ShapesRewritten(row, before, after, data == Data::Tsv ? '\t' : ','))
            shapesSeen.insert(s);
    }
};

// The radio buttons and check boxes of a dialog that are its own (not the dialog frame's
// shared controls), shown and enabled, with their values.
void OwnChoices(wxWindow* parent, const std::map<int, std::string>& shared,
                std::vector<EveryProcessing::Choice>& out) {
    for (wxWindow* w : parent->GetChildren()) {
        if (w->IsTopLevel()) continue;
        const int id = w->GetId();
        // A control on one of the frame's ids, of another kind than the frame's, is the
        // dialog's own (kOwnControlsOnSharedIds).
        const bool own = id > 0 && !(id >= wxID_LOWEST && id <= wxID_HIGHEST) &&
                         (!shared.count(id) || !IsFramesKind(id, *w)) && w->IsShown() && w->IsEnabled();
        if (auto* radio = dynamic_cast<wxRadioButton*>(w); radio && own)
            out.push_back({id, true, radio->GetValue(), Utf8FromWx(radio->GetLabel())});
        if (auto* box = dynamic_cast<wxCheckBox*>(w); box && own)
            out.push_back({id, false, box->GetValue(), Utf8FromWx(box->GetLabel())});
        OwnChoices(w, shared, out);
    }
}

// Sets the radio button or check box `id` of the dialog to `value` as the user does.
void SetChoice(CShoriDlgFrame& dlg, const EveryProcessing::Choice& c, bool value) {
    if (c.Radio) {
        if (value) StartFiles::Select(dlg, c.Id);
        return;
    }
    auto* box = dynamic_cast<wxCheckBox*>(dlg.FindWindow(c.Id));
    if (!box || box->GetValue() == value) return;
    box->SetValue(value);
    wxCommandEvent e(wxEVT_CHECKBOX, c.Id);
    e.SetEventObject(box);
    e.SetInt(value ? 1 : 0);
    box->GetEventHandler()->ProcessEvent(e);
}

void EveryProcessing::BeginWalk() {
    for (const DialogRow& r : kDialogs) rows[r.Number] = &r;
    // The ids the dialog frame's shared controls take and the main frame's commands.
    shared = DefinedIds("view/ShoriDlgFrame.h", "fid");
    ASSERT_GT(shared.size(), 10u) << "the shared controls' ids of ShoriDlgFrame.h";
    frameCommands = DefinedIds("app/CommandIds.h");
    ASSERT_FALSE(frameCommands.empty());
    // Questions before and during a run are answered Yes, so that a run goes through;
    // what a run writes beside the desktop goes into the test's folder.
    ui.UnqueuedAnswer = mb::IdYes;
    desktop.emplace(folder.Path);
    // The address dictionary and the random names are read beside the program: the walk
    // takes them from the source tree, whatever folder the test runs in.
    program.emplace(FromProgramFolder(DRAVELTON_RES_DIR) + "/");
    // Whose each message is: a run shows its own messages and shared ones.
    std::map<int, std::string> dialogClasses;
    for (const DialogRow& r : kDialogs) dialogClasses[r.Number] = r.Class;
    const std::string src = FromProgramFolder(DRAVELTON_SRC_DIR);
    owners.emplace(src, src + "/../docs", FromProgramFolder(DRAVELTON_RES_DIR), dialogClasses);
}

void EveryProcessing::CheckWhatItLeft(const std::string& which, int number, int choice,
                                      const std::string& before, const std::string& after,
                                      const std::vector<std::string>& written) {
    RunResult result{choice, Cp932ToUtf8(before), Cp932ToUtf8(after), {}};
    for (const std::string& path : written) {
        const std::string bytes = ReadFile(path);
        const std::string under = std::filesystem::path(path).lexically_relative(folder.Path).string();
        if (const std::string fault =
                WrittenFileFault(under, bytes, before, WrittenAsTheyAre().count(RowsOf(number)) != 0);
            !fault.empty())
            ADD_FAILURE() << which << ": " << fault;
        result.Files[under] = IsBinaryFile(bytes) ? std::string() : Cp932ToUtf8(bytes);
    }
    if (const auto rule = ResultByProcessing().find(RowsOf(number)); rule != ResultByProcessing().end())
        if (const std::string fault = rule->second(result); !fault.empty())
            ADD_FAILURE() << which << ": " << fault << " (ResultByProcessing, ProcessingFixtures.h)";
}

// When each file under `folder` was last written, by path.
std::map<std::string, std::filesystem::file_time_type> WriteTimesUnder(const std::string& folder) {
    std::map<std::string, std::filesystem::file_time_type> times;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) times[entry.path().string()] = entry.last_write_time();
    return times;
}

// The files under `folder` that are not in `before` as they were there, or were written
// again since `times` (with the same bytes).
std::vector<std::string>
WrittenSince(const std::string& folder, const std::map<std::string, std::string>& before,
             const std::map<std::string, std::filesystem::file_time_type>& times = {}) {
    std::vector<std::string> written;
    const auto now = WriteTimesUnder(folder);
    for (const auto& [path, bytes] : FilesUnder(folder)) {
        const auto was = before.find(path);
        const auto when = times.find(path);
        if (was == before.end() || was->second != bytes ||
            (when != times.end() && when->second != now.at(path)))
            written.push_back(path);
    }
    return written;
}

void EveryProcessing::Walk(const ProcessingEntry& e, Data data) {
    const std::string name = "processing " + std::to_string(e.Number) + " (" + e.IdName + ")";
    choices.clear();
    shapesSeen.clear();
    rewrote = worked = false;
    WalkFirstRuns(e, data);
    if (!worked) return;
    WalkChoices(e, data);
    if (rewrote)
        for (const std::string& fault : ShapesFaults(name, e.Number, shapesSeen, data == Data::OneField))
            ADD_FAILURE() << fault;
}

std::string EveryProcessing::WalkPlanted(const ProcessingEntry& e, Data data, ProcessingRunner runner) {
    const PlantedRunner planted(std::move(runner));
    ::testing::TestPartResultArray faults;
    {
        const ::testing::ScopedFakeTestPartResultReporter intercept(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &faults);
        Walk(e, data);
    }
    std::string told;
    for (int i = 0; i < faults.size(); ++i) told += std::string(faults.GetTestPartResult(i).message()) + "\n";
    return told;
}

// Runs the dialog of processing `e` once for each of its choices: each radio button not
// chosen at the first run chosen, each check box turned the other way, the others as the
// first run started them, on the walk's data (opened afresh, a change taken back by its
// undo), given the input it needs (ChoiceInputs: a fill text, a number). A choice that
// changes the data is held to what the processing's kind keeps (KeptWithChoice), and the
// shapes of record it rewrote are noted; one that changes nothing is passed over, and one
// the dialog refuses fails by name unless the dialog refuses every input with it
// (ChoicesRefusingEveryInput).
void EveryProcessing::WalkChoices(const ProcessingEntry& e, Data data) {
    const std::string name = "processing " + std::to_string(e.Number) + " (" + e.IdName + ")";
    const std::vector<Choice> started = choices;
    const char delimiter = data == Data::Tsv ? '\t' : ',';
    std::string before;
    for (const Choice& c : started) {
        if (c.Radio && c.Value) continue;
        const std::string which = name + ", with " + (c.Radio ? "its radio button " : "its check box ") +
                                  std::to_string(c.Id) + " \"" + c.Label + "\" " +
                                  (c.Radio || !c.Value ? "chosen" : "cleared");
        SCOPED_TRACE(which);
        if (before.empty() || !view->Store.IsLoaded() || ReadFile(view->Store.WorkingPath) != before) {
            Open(data, RecordsFor(data, e.Number));
            before = ReadFile(view->Store.WorkingPath);
        }
        view->Store.SelFirstRecord = view->Store.SelLastRecord = -1;
        view->Store.FieldMarks.fill(0);
        for (int f = 0; f < std::min(view->Store.FieldCount, 2); ++f)
            view->Store.FieldMarks[static_cast<size_t>(f)] = 1;
        view->Store.CurrentField = 0;
        const int undoBefore = view->Store.UndoAvailable;
        const StartFiles files(folder.Path, e.Number, ui);
        const auto input = ChoiceInputs().find({e.Number, c.Id});
        std::string refusal; // the message of a start the dialog refused
        std::map<std::string, std::string> filesBefore;
        std::map<std::string, std::filesystem::file_time_type> writtenAt;
        OnEachDialog step(frame, [&](CShoriDlgFrame& dlg) {
            GiveWork(e.Number, dlg, files);
            // The check boxes as the first run started them, then the radio buttons: a
            // check box's handler may choose a radio button of its group.
            for (const Choice& other : started)
                if (!other.Radio) SetChoice(dlg, other, other.Value);
            for (const Choice& other : started)
                if (other.Radio && other.Value) SetChoice(dlg, other, true);
            SetChoice(dlg, c, c.Radio || !c.Value);
            if (input != ChoiceInputs().end()) input->second.Give(dlg);
            const size_t messages = ui.Messages.size();
            filesBefore = FilesUnder(folder.Path);
            writtenAt = WriteTimesUnder(folder.Path);
            ClickStart(dlg);
            if (dlg.IsModal())
                for (size_t m = messages; m < ui.Messages.size(); ++m)
                    if ((ui.Messages[m].Flags & mb::IconMask) == mb::IconError) refusal = ui.Messages[m].Text;
        });
        step.Start(20);
        frame->RunProcessing(e.Number);
        WaitUntil([&] { return !frame->ReadDataState().StringCountOpen; });
        step.Stop();
        Pump(2);
        const auto refusing = ChoicesRefusingEveryInput().find({e.Number, c.Id});
        if (!refusal.empty() && refusing == ChoicesRefusingEveryInput().end())
            ADD_FAILURE() << which << ": the dialog refused the start (\"" << refusal
                          << "\"), so the choice never ran: give it its input in ChoiceInputs "
                             "(ProcessingFixtures.h), or name it in ChoicesRefusingEveryInput there with the "
                             "reason where the dialog refuses every input with it";
        else if (refusal.empty() && refusing != ChoicesRefusingEveryInput().end())
            ADD_FAILURE() << which
                          << ": the dialog started, where ChoicesRefusingEveryInput (ProcessingFixtures.h) "
                          << "says it refuses every input (" << refusing->second << "): take its row out";
        const bool changed = view->Store.IsLoaded() && view->Store.UndoAvailable != undoBefore;
        const std::string after = changed ? ReadFile(view->Store.WorkingPath) : before;
        if (!filesBefore.empty())
            CheckWhatItLeft(which, e.Number, c.Id, before, after,
                            WrittenSince(folder.Path, filesBefore, writtenAt));
        if (!changed) continue;
        view->Store.UndoRedo(frame, 1);
        Pump(2);
        if (after == before) continue;
        const KeptRow kept = KeptWithChoice(e.Number, c.Id);
        if (const std::string fault = LineEndFault(after); !fault.empty())
            ADD_FAILURE() << which
                          << ": the working copy after the run breaks the CR LF line ends: " << fault;
        if (const std::string fault = SplitCharacterFault(before, after); !fault.empty())
            ADD_FAILURE() << which << ": " << fault;
        if (const std::string fault = EmptyLineFault(before, after, delimiter, kept.Targets); !fault.empty())
            ADD_FAILURE() << which << ": " << fault;
        if (const std::string fault = KeptFault(kept, before, after, delimiter); !fault.empty())
            ADD_FAILURE() << which << ": " << fault << " (its row in KeptByChoice, KeptByKind.h)";
        else if (const std::string traps = TrapsKeptFault(e.Number, c.Id, kept, before, after, delimiter);
                 !traps.empty())
            ADD_FAILURE() << which << ": " << traps << " (its row in TrapsNotKeptByProcessing, KeptByKind.h)";
        if (RewritesRecords(kept.What))
            for (Shape s : ShapesRewritten(kept, before, after, delimiter)) shapesSeen.insert(s);
    }
}

void EveryProcessing::WalkFirstRuns(const ProcessingEntry& e, Data data) {
    const std::string name = "processing " + std::to_string(e.Number) + " (" + e.IdName + ")";
    SCOPED_TRACE(name);
    const int rowsOf = RowsOf(e.Number);
    Open(data, RecordsFor(data, rowsOf));
    // No record chosen, the first two fields marked, nothing kept from before.
    if (data != Data::None) {
        view->Store.SelFirstRecord = view->Store.SelLastRecord = -1;
        view->Store.FieldMarks.fill(0);
        for (int f = 0; f < std::min(view->Store.FieldCount, 2); ++f)
            view->Store.FieldMarks[static_cast<size_t>(f)] = 1;
        view->Store.CurrentField = 0;
    }
    App().GetProfile().WriteString("Last", "SelRecord", "");
    const std::string before = view->Store.IsLoaded() ? ReadFile(view->Store.WorkingPath) : std::string();
    const int undoBefore = view->Store.UndoAvailable;
    size_t messages = ui.Messages.size(), choosers = ui.Choosers.size();
    const size_t messagesAtStart = messages;
    const StartFiles files(folder.Path, e.Number, ui);
    const auto row = rows.find(e.Number);
    bool started = false;
    bool listed = false; // the start filled a result list in the dialog
    bool ranged = false; // the dialog on the loaded data offers a target range
    // The files before the run, or before the start: what a start is given (a
    // workbook, a document) is no output of its run.
    std::map<std::string, std::string> filesBefore;
    // The fields and records it was started on, as the user sees them.
    SeenNumbers seen =
        data != Data::None ? SeenAtStart(*view, nullptr, 0, view->Store.RecordCount - 1) : SeenNumbers{};

    OnEachDialog step(frame, [&](CShoriDlgFrame& dlg) {
        withDialog.insert(e.Number);
        const std::string cls = ClassName(dlg);
        if (row == rows.end()) {
            ADD_FAILURE() << name << " opens the dialog " << cls << " [" << dlg.Section()
                          << "], but has no row in kDialogs (tests/app/EveryProcessingDialogs.inc)";
        } else {
            EXPECT_EQ(cls, row->second->Class) << name << " opens another processing's dialog: " << cls
                                               << " in place of " << row->second->Class;
            EXPECT_EQ(dlg.Section(), row->second->Section)
                << name << ": the dialog " << cls << " keeps its options in another profile section";
        }
        // A variant (1003, 1028) has a name of its own after its base's number.
        const std::string title = Utf8FromWx(dlg.GetTitle());
        const std::string expected = ProcessingTitle(e.Number % 1000);
        const size_t numberEnd = expected.find("≫");
        if (e.Number < 1000)
            EXPECT_EQ(title, expected) << name << ": the dialog's caption";
        else
            EXPECT_EQ(title.substr(0, numberEnd), expected.substr(0, numberEnd))
                << name << ": the dialog's caption";
        // The help text's numbered sections are titled as the dialog's numbered groups.
        if (e.Number < 1000) {
            std::map<int, std::string> groups;
            NumberedGroups(&dlg, groups);
            for (const auto& [n, title] : HelpSections(e.Number))
                if (const auto g = groups.find(n);
                    g != groups.end() && g->second != title && !kHelpTitlesOfTheirOwn.count({e.Number, n}))
                    ADD_FAILURE() << name << ": the help text's section \"" << title
                                  << "\" (res/help/RemTexts.inc) is not the dialog's group \"" << g->second
                                  << "\"";
        }
        std::multimap<int, wxWindow*> ids;
        CollectIds(&dlg, ids);
        for (auto it = ids.begin(); it != ids.end(); it = ids.upper_bound(it->first)) {
            const int id = it->first;
            const size_t count = ids.count(id);
            // A shared control of the dialog frame is the frame's own once; any
            // other control with its id is taken for it by the frame's handlers.
            const auto s = shared.find(id);
            if (count > 1) {
                std::string which;
                for (auto [f, l] = ids.equal_range(id); f != l; ++f)
                    which.append(" ").append(Describe(f->second));
                std::string whose;
                if (s != shared.end()) whose.append(" (the dialog frame's ").append(s->second).append(")");
                ADD_FAILURE() << name << ": control id " << id << whose << " used " << count << " times in "
                              << cls << ":" << which;
            }
            // A control of the dialog's own with a shared id: the frame's handlers
            // take it for theirs, whether or not the frame shows that control.
            if (s != shared.end() && count == 1 && !IsFramesKind(id, *it->second) &&
                !kOwnControlsOnSharedIds.count({e.Number, id}))
                ADD_FAILURE() << name << ": control id " << id << " of " << cls << " is the dialog frame's "
                              << s->second << ", but the control is the dialog's own "
                              << Describe(it->second);
            if (const auto f = frameCommands.find(id); f != frameCommands.end())
                ADD_FAILURE() << name << ": control id " << id << " of " << cls
                              << " is the main frame's command " << f->second << " (CommandIds.h)";
        }
        // No record chosen: a dialog of the loaded data shows all of them as its
        // target records, but those listed as needing none.
        if (auto* range = dynamic_cast<wxTextCtrl*>(dlg.FindWindow(fid::TargetRecords))) {
            ranged = data != Data::None;
            EXPECT_FALSE(range->GetValue().empty())
                << name << ": with no record chosen, " << cls
                << " shows no target records (ShowOwnTargetRecords in InitShori)";
            if (kNoTargetRecords.count(e.Number))
                ADD_FAILURE() << name << ": " << cls << " shows the target records now; take it out of "
                              << "kNoTargetRecords (" << kNoTargetRecords.at(e.Number) << ")";
        } else if (data != Data::None && !kNoTargetRecords.count(e.Number)) {
            ADD_FAILURE() << name << ": " << cls << " works on the loaded data but has no target-record "
                          << "control (RecordRange in its Options' Features), and kNoTargetRecords "
                          << "does not list it";
        }
        // What its start needs, given through its own controls and the file
        // choosers; those choosers and messages are no outcome of the run.
        GiveWork(e.Number, dlg, files);
        if (data != Data::None) OwnChoices(&dlg, shared, choices);
        messages = ui.Messages.size();
        choosers = ui.Choosers.size();
        filesBefore = FilesUnder(folder.Path);
        seen = SeenAtStart(*view, &dlg, 0, view->Store.RecordCount - 1);
        const int rowsBefore = ListRows(&dlg);
        started = ClickStart(dlg);
        listed = started && ListRows(&dlg) > rowsBefore;
    });
    GiveFileFirst(e.Number, ui, files);
    filesBefore = FilesUnder(folder.Path);
    PrepareOpening(e.Number, *view);
    ProgressBars bars(ui);
    step.Start(20);
    frame->RunProcessing(e.Number);
    WaitUntil([&] { return !frame->ReadDataState().StringCountOpen; });
    step.Stop();
    Pump(2);
    bars.End();
    EndOpening(*view);
    EXPECT_FALSE(ProgressScope::Running())
        << name << ": a ProgressScope is still running after the run (the status bar shows it busy)";
    // The files the run wrote or rewrote beside the data, the desktop or its own files.
    const std::vector<std::string> outputs = WrittenSince(folder.Path, filesBefore);
    const bool opened = frame->ReadDataState().Loaded != (data != Data::None);
    for (size_t m = messagesAtStart; m < ui.Messages.size(); ++m) {
        if (const std::string fault = owners->Fault(e.Number, ui.Messages[m].Text); !fault.empty())
            ADD_FAILURE() << name << ": " << fault << " (MessageOwners.h)";
        if (const std::string fault = NumbersSeenFault(ui.Messages[m].Text, seen);
            data != Data::None && !fault.empty())
            ADD_FAILURE() << name << ": " << fault;
        if (const std::string other = OtherProcessingNamed(e.Number, ui.Messages[m].Text); !other.empty())
            ADD_FAILURE() << name << ": a message names its own processing or none, and it shows \""
                          << ui.Messages[m].Text << "\", which names " << other;
    }

    const bool shown = ui.Messages.size() > messages || ui.Choosers.size() > choosers ||
                       !step.OtherWindows.empty() || listed ||
                       frame->ReadDataState().Loaded != (data != Data::None);
    // A dialog may refuse to open, but says why.
    if (row != rows.end() && !withDialog.count(e.Number) && !shown)
        ADD_FAILURE() << name << ": the runner opened no dialog; its row in kDialogs names "
                      << row->second->Class;
    if (withDialog.count(e.Number) && !started) return; // shows only
    const bool changed = view->Store.IsLoaded() && view->Store.UndoAvailable != undoBefore;
    // Its choices run where the start rewrote records or wrote files, or changed the data
    // of a processing that ResultByProcessing knows the right answers of.
    worked = data != Data::None &&
             (!outputs.empty() ||
              (changed && (RewritesRecords(KeptRowOf(rowsOf).What) || ResultByProcessing().count(rowsOf))));
    // A run that did its work leaves each progress bar it showed at its end.
    if (changed || !outputs.empty() || listed || opened)
        if (const std::string fault = bars.Fault(); !fault.empty()) ADD_FAILURE() << name << ": " << fault;
    const std::string after = view->Store.IsLoaded() ? ReadFile(view->Store.WorkingPath) : std::string();
    // Every commit leaves the working copy with CR LF line ends, the last line ended.
    if (view->Store.IsLoaded() && after != before)
        if (const std::string fault = LineEndFault(after); !fault.empty())
            ADD_FAILURE() << name << ": the working copy after the run breaks the CR LF line ends: " << fault;
    // No character is taken apart where the data held it whole.
    if (changed && data != Data::None)
        if (const std::string fault = SplitCharacterFault(before, after); !fault.empty())
            ADD_FAILURE() << name << ": " << fault;
    // No record becomes an empty line unless the run deletes it.
    if (changed && data != Data::None && before != after) {
        const std::set<int> targets = KeptRowOf(rowsOf).Targets;
        if (const std::string fault = EmptyLineFault(before, after, data == Data::Tsv ? '\t' : ',', targets);
            !fault.empty())
            ADD_FAILURE() << name << ": " << fault;
    }
    // What its kind keeps of the records, on data of every shape, first: a record
    // that lost fields may equal its neighbour, which is no record written twice.
    // Then the records as many as the processing's kind leaves, none written twice.
    if (changed && data != Data::None && before != after) {
        const KeptRow kept = KeptRowOf(rowsOf);
        const std::string keptFault = KeptFault(kept, before, after, data == Data::Tsv ? '\t' : ',');
        if (!keptFault.empty())
            ADD_FAILURE() << name << ": " << keptFault << " (its row in KeptByProcessing, KeptByKind.h)";
        else if (const std::string fault = TrapsKeptFault(rowsOf, plantedChoice, kept, before, after,
                                                          data == Data::Tsv ? '\t' : ',');
                 !fault.empty())
            ADD_FAILURE() << name << ": " << fault << " (its row in TrapsNotKeptByProcessing, KeptByKind.h)";
        const auto effect = RecordEffectByProcessing().find(rowsOf);
        const std::string fault = RecordEffectFault(
            effect != RecordEffectByProcessing().end() ? effect->second : RecordEffect{}, before, after);
        if (!fault.empty() && (keptFault.empty() || !fault.starts_with("it writes no record twice")))
            ADD_FAILURE() << name << ": " << fault
                          << " (its row in RecordEffectByProcessing, ProcessingFixtures.h)";
        NoteShapes(rowsOf, before, after, data);
    }
    // The files it wrote are held to what the working copy keeps; its working copy and
    // its files to what ResultByProcessing asks.
    if (view->Store.IsLoaded() || !outputs.empty())
        CheckWhatItLeft(name, e.Number, plantedChoice, before, after, outputs);
    // Its work is in the record RecordsByProcessing adds, the last of the data and of
    // the range: a run that leaves that record as it was, while it changes others or
    // while it changes that record placed before the others, left the range's last
    // record out.
    const bool withWork = ranged && trial.empty() && RecordsByProcessing().count(rowsOf);
    const bool lastKept = withWork && changed && before != after && !after.empty() &&
                          LinesOf(after).back() == LinesOf(before).back();
    const bool lastLeftOut =
        lastKept ||
        (withWork && before == after &&
         (changed || (!shown || (outputs.empty() && !listed && !opened && step.OtherWindows.empty()))) &&
         ChangesWithWorkFirst(e.Number, data));
    if (lastLeftOut)
        ADD_FAILURE() << name << ": the run left out the last record of its range: the data's last record, "
                      << "which RecordsByProcessing adds for it to work on, came out as it went in, "
                      << (lastKept ? "where the run changed others"
                                   : "and the run changed it placed before the others");
    else if (changed && before == after)
        ADD_FAILURE() << name << ": the run added an undo level but left the data as they were";
    if (before != after && data != Data::None && view->Store.IsLoaded()) {
        EXPECT_TRUE(changed) << name << ": the run changed the data without an undo level";
        if (changed) {
            view->Store.UndoRedo(frame, 1);
            Pump(2);
            EXPECT_EQ(ReadFile(view->Store.WorkingPath), before)
                << name << ": undo does not give the data back byte for byte";
        }
    } else if (!changed && !shown && !lastLeftOut) {
        ADD_FAILURE() << name << ": the run ended in silence: no change of the data, no output, no message";
    } else if (!changed && outputs.empty() && !listed && !opened && step.OtherWindows.empty()) {
        // Only a message: the checks of a change, an output or a result did not run.
        std::string said;
        for (size_t m = messages; m < ui.Messages.size(); ++m) said += " \"" + ui.Messages[m].Text + "\"";
        if (!lastLeftOut)
            ADD_FAILURE() << name << ": the run only ended in a message (" << said
                          << " ), so nothing of its work was checked: give its start something to "
                             "change (WorkByProcessing or RecordsByProcessing in ProcessingFixtures.h)";
    }
    if (!ranged) return;

    // Run again over a target range that leaves out the first record and the last,
    // chosen in the grid as the user chooses it (the dialog's range text shows it):
    // the records outside the range come out as they went in, in their places.
    if (!view->Store.IsLoaded() || ReadFile(view->Store.WorkingPath) != before)
        Open(data, RecordsFor(data, e.Number));
    const int first = 1, last = view->Store.RecordCount - 2;
    view->Store.SelFirstRecord = first;
    view->Store.SelLastRecord = last;
    view->Store.FieldMarks.fill(0);
    for (int f = 0; f < std::min(view->Store.FieldCount, 2); ++f)
        view->Store.FieldMarks[static_cast<size_t>(f)] = 1;
    view->Store.CurrentField = 0;
    const std::string rangeText = std::to_string(first + 1) + " ～ " + std::to_string(last + 1);
    const StartFiles again(folder.Path, e.Number, ui);
    bool rangeStarted = false;
    SeenNumbers rangeSeen = SeenAtStart(*view, nullptr, first, last);
    const size_t rangeMessages = ui.Messages.size();
    OnEachDialog rangeStep(frame, [&](CShoriDlgFrame& dlg) {
        if (auto* range = dynamic_cast<wxTextCtrl*>(dlg.FindWindow(fid::TargetRecords))) {
            EXPECT_EQ(Utf8FromWx(range->GetValue()), rangeText)
                << name << ": with records " << rangeText << " chosen in the grid, the dialog "
                << ClassName(dlg) << " shows other target records";
        }
        GiveWork(e.Number, dlg, again);
        rangeSeen = SeenAtStart(*view, &dlg, first, last);
        rangeStarted = ClickStart(dlg);
    });
    rangeStep.Start(20);
    frame->RunProcessing(e.Number);
    WaitUntil([&] { return !frame->ReadDataState().StringCountOpen; });
    rangeStep.Stop();
    Pump(2);
    for (size_t m = rangeMessages; m < ui.Messages.size(); ++m)
        if (const std::string fault = NumbersSeenFault(ui.Messages[m].Text, rangeSeen); !fault.empty())
            ADD_FAILURE() << name << ": over the target range " << rangeText << ", " << fault;
    if (!rangeStarted) {
        ADD_FAILURE() << name << ": with records " << rangeText
                      << " chosen in the grid, the dialog's start was not clicked";
        return;
    }
    if (!view->Store.IsLoaded()) return;
    const std::string overRange = ReadFile(view->Store.WorkingPath);
    if (const std::string fault = LineEndFault(overRange); !fault.empty())
        ADD_FAILURE() << name << ": the working copy after a run over the target range " << rangeText
                      << " breaks the CR LF line ends: " << fault;
    const auto outside = OutsideRangeByProcessing().find(e.Number);
    const OutsideRange kind =
        outside != OutsideRangeByProcessing().end() ? outside->second.Kind : OutsideRange::Unchanged;
    if (const std::string fault =
            OutsideRangeFault(before, overRange, first, last, kind, data == Data::Tsv ? '\t' : ',');
        !fault.empty())
        ADD_FAILURE() << name << ": a run over the target range " << rangeText
                      << " changed a record outside it: " << fault
                      << " (the records outside the target range come out as they went in, unless "
                         "its row in OutsideRangeByProcessing, ProcessingFixtures.h, says otherwise)";
    else if (kind != OutsideRange::Unchanged && overRange != before &&
             OutsideRangeFault(before, overRange, first, last).empty())
        ADD_FAILURE() << name << ": a run over the target range " << rangeText
                      << " left the records outside it unchanged; take it out of "
                         "OutsideRangeByProcessing ("
                      << outside->second.Why << ")";
}

TEST_F(EveryProcessing, OpensItsOwnDialogAndItsRunChangesWritesOrShowsItsWork) {
    ASSERT_NO_FATAL_FAILURE(BeginWalk());
    for (Data data : {Data::None, Data::Csv, Data::Tsv, Data::OneField})
        for (const ProcessingEntry& e : ProcessingTable())
            if (DataFor(e.Pre) == data && Dispatcher().HasRunner(e.Number)) Walk(e, data);
    // Every row of kDialogs is a processing whose dialog opened.
    for (const DialogRow& r : kDialogs)
        EXPECT_TRUE(withDialog.count(r.Number) || !Dispatcher().HasRunner(r.Number))
            << "processing " << r.Number << ": kDialogs names " << r.Class << ", which did not open";
}

// Every reasoned row of ShapesNotMetByProcessing holds against the processing: run as the
// walk runs it (its start and each choice) on its row's trial, records of the shapes the
// row names holding its work, it rewrites none of them. A row that works at random is
// not tried; the first record cannot be, as the trial follows DataText's records.
TEST_F(EveryProcessing, EachReasonedRowHoldsWhenItsShapesAreTried) {
    ASSERT_NO_FATAL_FAILURE(BeginWalk());
    for (const auto& [number, row] : ShapesNotMetByProcessing()) {
        if (row.AtRandom) continue;
        const ProcessingEntry* e = FindProcessing(number);
        ASSERT_TRUE(e && Dispatcher().HasRunner(number)) << "processing " << number;
        const std::string name = "processing " + std::to_string(number) + " (" + e->IdName + ")";
        if (row.Trial.empty()) continue; // not tried yet
        SCOPED_TRACE(name + ", on its row's trial");
        trial = row.Trial;
        choices.clear();
        shapesSeen.clear();
        rewrote = false;
        WalkFirstRuns(*e, DataFor(e->Pre));
        if (rewrote) WalkChoices(*e, DataFor(e->Pre));
        trial.clear();
        if (!rewrote)
            ADD_FAILURE() << name
                          << " rewrote no record of its row's trial (ShapesNotMetByProcessing): give the "
                          << "trial its work";
        for (Shape s : row.Shapes)
            if (shapesSeen.count(s))
                ADD_FAILURE()
                    << "the row of " << name << " in ShapesNotMetByProcessing (KeptByKind.h) says it never "
                    << "meets " << ShapeText(s) << " (" << row.Why
                    << "), and it rewrote such a record of the row's trial: take the shape out of its "
                    << "row and give the walk such a record (RecordsByProcessing, ProcessingFixtures.h)";
    }
}

// A processing planted as a newcomer adds one by the map, under a number no processing
// takes (kPlanted, ID_PLANTED: the map's rows and their variants stay below it) without
// a window: it trims the full-width blanks at the end of the
// marked fields 1 and 2 (a field of blanks alone becomes empty), or only collapses runs
// of them, with one of the mistakes the walk's data show only where such a record is
// rewritten.
struct Planted {
    bool Field1Only = false;    // reads field 1 alone: writes it with a 0 before a field of one byte
    bool OnlyRuns = false;      // collapses runs of blanks: it rewrites only a record holding one
    bool LowLeadsOnly = false;  // takes lead bytes in 0x81–0x9F alone
    bool EmptyLine = false;     // writes a record whose field it emptied as an empty line
    bool DropEmptyLast = false; // drops the empty last field of a record it rewrites
    bool QuotesAgain = false;   // doubles the inner quotes of a record it rewrites again
};

std::string PlantedRecord(const Planted& p, std::string_view line) {
    const auto lead = [&p](char c) {
        const auto b = static_cast<unsigned char>(c);
        return (b >= 0x81 && b <= 0x9F) || (!p.LowLeadsOnly && b >= 0xE0 && b <= 0xFC);
    };
    const auto length = [&](std::string_view text, size_t i) {
        return lead(text[i]) && i + 1 < text.size() ? 2 : 1;
    };
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < line.size(); i += length(line, i))
        if (line[i] == ',')
            fields.emplace_back();
        else
            fields.back().append(line.substr(i, length(line, i)));
    const std::string blank = "\x81\x40";
    bool changed = false, emptied = false;
    if (p.Field1Only && fields[0].size() == 1) {
        fields[0].insert(0, "0");
        changed = true;
    }
    for (size_t f = 0; f < 2 && f < fields.size() && !p.Field1Only; ++f) {
        std::vector<std::string> chars;
        for (size_t i = 0; i < fields[f].size(); i += length(fields[f], i))
            if (!p.OnlyRuns || chars.empty() || chars.back() != blank || fields[f].compare(i, 2, blank) != 0)
                chars.push_back(fields[f].substr(i, length(fields[f], i)));
        while (!p.OnlyRuns && !chars.empty() && chars.back() == blank) chars.pop_back();
        std::string now;
        for (const std::string& c : chars) now += c;
        if (now == fields[f]) continue;
        changed = true;
        emptied = emptied || now.empty();
        fields[f] = now;
    }
    if (!changed) return std::string(line);
    if (p.EmptyLine && emptied) return {};
    if (p.DropEmptyLast && fields.size() > 1 && fields.back().empty()) fields.pop_back();
    if (p.QuotesAgain)
        for (std::string& f : p.Field1Only ? std::span(fields).first(1) : std::span(fields))
            for (size_t at = f.find("\"\""); at != std::string::npos; at = f.find("\"\"", at + 4))
                f.replace(at, 2, "\"\"\"\"");
    return JoinFields(fields, ',');
}

// Each mistake of the planted processing fails the walk by its number and what it broke:
// a processing that only collapses runs of blanks never rewrites a record of the shapes
// its mistakes break, and fails naming the shapes; one that trims rewrites a record of
// them, and fails naming the rule and the record.
TEST_F(EveryProcessing, FailsNamingThePlantedProcessingAndTheShapeOfItsMistake) {
    ASSERT_NO_FATAL_FAILURE(BeginWalk());
    const ProcessingEntry planted{kPlanted,         0, "ID_PLANTED", "", "", "", "", Precondition::Ready,
                                  EnableRule::Ready};
    const struct {
        const char* What;
        Planted Plant;
        std::vector<std::string> Faults; // parts of the faults the walk names
    } cases[] = {
        // The data's last record holds a run of blanks and ends in an empty field.
        {"runs collapsed, an empty last field dropped",
         {.OnlyRuns = true, .DropEmptyLast = true},
         {"processing 999 (ID_PLANTED): it keeps each record's field count and every field but its targets "
          "(1, 2) "
          "byte for byte, in its place: record 23 has 4 fields, where it had 5",
          "— a record whose last field is empty, the last record, a field past 255 bytes",
          "the walk never saw processing 999 (ID_PLANTED) rewrite a record one of whose fields it empties",
          "the walk never saw processing 999 (ID_PLANTED) rewrite a record with quotes doubled inside a "
          "quoted field"}},
        {"a record whose field it emptied written as an empty line",
         {.EmptyLine = true},
         {"processing 999 (ID_PLANTED): no record of the data becomes an empty line unless the run deletes "
          "it"}},
        {"an empty last field dropped",
         {.DropEmptyLast = true},
         {"processing 999 (ID_PLANTED): it keeps each record's field count and every field but its targets "
          "(1, 2) "
          "byte for byte, in its place: record 21 has 4 fields, where it had 5"}},
        {"quotes doubled again",
         {.QuotesAgain = true},
         {"processing 999 (ID_PLANTED): it keeps each record's field count and every field but its targets "
          "(1, 2) "
          "byte for byte, in its place: field 3 of record 21 became"}},
        // A processing that reads field 1 alone (its row, none, names fields 1 and 2) meets
        // no shape in the fields after it: the quoted fields and the trap characters the
        // data hold there are none it met.
        {"field 1 alone, its quotes doubled again",
         {.Field1Only = true, .QuotesAgain = true},
         {"the walk never saw processing 999 (ID_PLANTED) rewrite a record with quotes doubled inside a "
          "quoted "
          "field",
          "the walk never saw processing 999 (ID_PLANTED) rewrite a record with the delimiter inside a "
          "quoted "
          "field"}},
        {"field 1 alone, lead bytes in 0x81–0x9F alone",
         {.Field1Only = true, .LowLeadsOnly = true},
         {"the walk never saw processing 999 (ID_PLANTED) rewrite a field holding a character led by "
          "0xE0–0xFC "
          "whose second byte reads as an ASCII character",
          "the walk never saw processing 999 (ID_PLANTED) rewrite a field holding a character led by "
          "0xE0–0xFC "
          "whose second byte 0x81 with the 0x40 after it reads as the full-width blank"}},
        {"lead bytes in 0x81–0x9F alone",
         {.LowLeadsOnly = true},
         {"processing 999 (ID_PLANTED): no double-byte character is taken apart, and record 23 holds 0xE0 "
          "without "
          "its second byte"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string told = WalkPlanted(planted, Data::Csv, [plant = c.Plant](UiOwner owner) {
            WorkStore& store = *MainStore();
            RunFieldsProcessing(store, owner, [&] {
                return RewriteAllRecords(store, owner, [&](int, std::string_view line, std::string& out) {
                    out = PlantedRecord(plant, line);
                });
            });
        });
        for (const std::string& fault : c.Faults)
            EXPECT_NE(told.find(fault), std::string::npos)
                << c.What << ": the walk did not fail with \"" << fault << "\"; it told:\n"
                << told;
    }
}

// The records of the working copy (CP932, without their CR LF).
std::vector<std::string> WorkingRecords() {
    std::vector<std::string> lines = LinesOf(ReadFile(MainStore()->WorkingPath));
    for (std::string& l : lines)
        if (!l.empty() && l.back() == '\r') l.pop_back();
    return lines;
}

// Writes `lines` (CP932) to `path`, each ended in CR LF but the last where `endLast` is
// false; false when the file cannot be made.
bool WriteLines(const std::string& path, const std::vector<std::string>& lines, bool endLast = true) {
    std::ofstream out(path, std::ios::binary);
    for (size_t i = 0; i < lines.size(); ++i)
        out << lines[i] << (i + 1 < lines.size() || endLast ? "\r\n" : "");
    return static_cast<bool>(out);
}

// Fields 1 and 2 of every record rewritten by `convert`, one character (CP932) at a time;
// `doubleByte` tells how the planted run reads a lead byte.
void ConvertFields12(
    UiOwner owner, const std::function<bool(unsigned char)>& doubleByte,
    const std::function<void(std::string_view ch, std::string& out, size_t& skip)>& convert) {
    WorkStore& store = *MainStore();
    RunFieldsProcessing(store, owner, [&] {
        return RewriteAllRecords(store, owner, [&](int, std::string_view line, std::string& out) {
            std::vector<std::string> fields = FieldsOf(std::string(line), ',');
            for (size_t f = 0; f < 2 && f < fields.size(); ++f) {
                std::string now;
                const std::string& was = fields[f];
                for (size_t i = 0; i < was.size();) {
                    const size_t n =
                        doubleByte(static_cast<unsigned char>(was[i])) && i + 1 < was.size() ? 2 : 1;
                    size_t skip = 0;
                    convert(std::string_view(was).substr(i, n), now, skip);
                    i += n + skip;
                }
                fields[f] = now;
            }
            out = JoinFields(fields, ',');
        });
    });
}

// A planted mistake of a processing of the map, run under kPlanted and held to that
// processing's rows with one of its choices: the walk fails naming the processing.
struct PlantedMistake {
    const char* What;
    int As, Choice;
    std::function<void(UiOwner, const std::string& folder)> Run;
    std::vector<std::string> Faults; // parts of what the walk tells
};

// The mistakes a processing makes in the files it writes beside the data and in the
// characters it must keep whole, each planted in the test alone: the walk reads back
// every file a run writes and holds it and the working copy to the processing's rows.
TEST_F(EveryProcessing, FailsNamingThePlantedMistakesOfWhatAProcessingWrites) {
    ASSERT_NO_FATAL_FAILURE(BeginWalk());
    const ProcessingEntry planted{kPlanted,         0, "ID_PLANTED", "", "", "", "", Precondition::Ready,
                                  EnableRule::Ready};
    const auto fullToHalfLetter = [](std::string_view ch) -> std::string {
        const auto b = [&](size_t i) { return static_cast<unsigned char>(ch[i]); };
        if (ch.size() == 2 && b(0) == 0x82 && b(1) >= 0x60 && b(1) <= 0x79)
            return std::string(1, char('A' + b(1) - 0x60));
        if (ch.size() == 2 && b(0) == 0x82 && b(1) >= 0x81 && b(1) <= 0x9A)
            return std::string(1, char('a' + b(1) - 0x81));
        return std::string(ch);
    };
    const PlantedMistake cases[] = {
        {"file names whose 0x5C second bytes (ソ, 表) are made '/'",
         37,
         0,
         [](UiOwner, const std::string& folder) {
             std::map<std::string, std::vector<std::string>> byKey;
             for (const std::string& line : WorkingRecords()) byKey[FieldsOf(line, ',')[0]].push_back(line);
             std::filesystem::create_directories(folder + "/by-key");
             for (const auto& [own, lines] : byKey) {
                 std::string key = own;
                 std::erase(key, '"');
                 std::replace(key.begin(), key.end(), '\\', '/');
                 if (!key.empty()) WriteLines(folder + "/by-key/" + Cp932ToUtf8(key) + ".csv", lines);
             }
         },
         {"processing 999 (ID_PLANTED): it writes each record into the file named after its key, and wrote "
          "no "
          "file named 「ソ表」"}},
        {"sub-keys up to the first blank of either width",
         62,
         1086,
         [](UiOwner, const std::string& folder) {
             std::map<std::string, std::set<std::string>> subKeys;
             std::map<std::string, int> count;
             for (const std::string& line : WorkingRecords()) {
                 const std::vector<std::string> f = FieldsOf(line, ',');
                 if (f.size() < 2) continue;
                 std::string sub = f[1];
                 sub = sub.substr(0, std::min(sub.find(' '), sub.find("\x81\x40")));
                 subKeys[f[0]].insert(sub);
                 ++count[f[0]];
             }
             std::vector<std::string> lines = {
                 Utf8ToCp932("№,キー項目1,サブキー項目の出現回数,キー項目の出現回数")};
             int n = 0;
             for (const auto& [key, subs] : subKeys)
                 lines.push_back(std::to_string(++n) + "," + key + "," + std::to_string(subs.size()) + "," +
                                 std::to_string(count[key]));
             WriteLines(folder + "/Total.csv", lines);
         },
         {"processing 999 (ID_PLANTED): it counts the sub-keys of key 62"}},
        {"the byte after ＼ dropped",
         21,
         1074,
         [&](UiOwner owner, const std::string&) {
             ConvertFields12(
                 owner, [](unsigned char b) { return IsLeadByte(static_cast<char>(b)); },
                 [&](std::string_view ch, std::string& out, size_t& skip) {
                     out += fullToHalfLetter(ch);
                     if (ch == "\x81\x5F") skip = 1;
                 });
         },
         {"processing 999 (ID_PLANTED): it converts each character whole, and 「Ａ＼Ｂ」 in field 2 of the "
          "last "
          "record became 「A＼a」"}},
        {"a user-defined character read as two single bytes, its second made full-width",
         21,
         0,
         [](UiOwner owner, const std::string&) {
             ConvertFields12(
                 owner,
                 [](unsigned char b) { return IsLeadByte(static_cast<char>(b)) && (b < 0xF0 || b > 0xF9); },
                 [](std::string_view ch, std::string& out, size_t&) {
                     if (ch == "@")
                         out += "\x81\x97";
                     else if (ch.size() == 1 && ch[0] >= '0' && ch[0] <= '9')
                         out += std::string("\x82") + char(0x4F + ch[0] - '0');
                     else
                         out += ch;
                 });
         },
         {"processing 999 (ID_PLANTED): it writes every character of a field it rewrites back whole, and "
          "record "
          "17 holds " +
          kUserDefined + " 0 times"}},
        {"the condition turned round but for an empty field",
         80,
         1078,
         [](UiOwner owner, const std::string&) {
             WorkStore& store = *MainStore();
             RunFieldsProcessing(store, owner, [&] {
                 return StreamAllRecords(store, owner, [](int, std::string_view line, std::string& out) {
                     const std::vector<std::string> f = FieldsOf(std::string(line), ',');
                     const std::string second = f.size() > 1 ? f[1] : std::string();
                     if (f.size() < 2 || (!second.empty() && second != Utf8ToCp932("山田太郎")))
                         return RecordAction::Drop;
                     out = line;
                     return RecordAction::Write;
                 });
             });
         },
         {"processing 999 (ID_PLANTED): it deletes the records whose field 2 is not 「山田太郎」, and left "
          "record ",
          "「3,,東京都,100-0001,」 (its field 2 empty)"}},
        {"the last record written without its line end",
         70,
         0,
         [](UiOwner, const std::string& folder) {
             std::vector<std::string> front, back;
             for (const std::string& line : WorkingRecords()) {
                 const size_t comma = line.find(',');
                 front.push_back(line.substr(0, comma));
                 back.push_back(comma == std::string::npos ? std::string() : line.substr(comma + 1));
             }
             std::filesystem::create_directories(folder + "/split");
             WriteLines(folder + "/split/A.csv", front, false);
             WriteLines(folder + "/split/B.csv", back, false);
         },
         {"processing 999 (ID_PLANTED): the file split/A.csv it wrote breaks the CR LF line ends: the last "
          "line"}},
    };
    for (const PlantedMistake& c : cases) {
        SCOPED_TRACE(c.What);
        plantedAs = c.As;
        plantedChoice = c.Choice;
        const ProcessingEntry* as = FindProcessing(c.As);
        ASSERT_TRUE(as);
        const std::string told =
            WalkPlanted(planted, DataFor(as->Pre),
                        [run = c.Run, path = folder.Path](UiOwner owner) { run(owner, path); });
        plantedAs = plantedChoice = 0;
        for (const std::string& fault : c.Faults)
            EXPECT_NE(told.find(fault), std::string::npos)
                << c.What << ": the walk did not fail with \"" << fault << "\"; it told:\n"
                << told;
    }
}

// The rule of the target range itself, on records 2 to 4 of five (1-based): what passes
// it and what fails it, naming the record.
TEST(OutsideRangeRule, PassesChangesInsideTheRangeAndNamesTheFirstRecordChangedOutsideIt) {
    const std::string data = "a,1\r\nb,2\r\nc,3\r\nd,4\r\ne,5\r\n";
    struct Case {
        const char* What;
        std::string After;
        OutsideRange Kind;
        std::string Fault; // a part of the fault; "" when the run keeps the rule
    };
    const Case cases[] = {
        {"nothing changed", data, OutsideRange::Unchanged, ""},
        {"records inside changed, deleted and added", "a,1\r\nB,2\r\nx\r\ny\r\nz\r\ne,5\r\n",
         OutsideRange::Unchanged, ""},
        {"every record inside deleted", "a,1\r\ne,5\r\n", OutsideRange::Unchanged, ""},
        {"the first record changed", "A,1\r\nb,2\r\nc,3\r\nd,4\r\ne,5\r\n", OutsideRange::Unchanged,
         "record 1, before the target range 2 ～ 4, became \"A,1\""},
        {"the last record changed", "a,1\r\nb,2\r\nc,3\r\nd,4\r\ne,6\r\n", OutsideRange::Unchanged,
         "record 5 of 5, after the target range 2 ～ 4, became \"e,6\" as record 5 of 5"},
        {"the last record moved into the range", "a,1\r\nb,2\r\nc,3\r\ne,5\r\nd,4\r\n",
         OutsideRange::Unchanged,
         "record 5 of 5, after the target range 2 ～ 4, became \"d,4\" as record 5 of 5"},
        {"the first record moved into the range", "b,2\r\na,1\r\nc,3\r\nd,4\r\ne,5\r\n",
         OutsideRange::Unchanged, "record 1, before"},
        {"the first record deleted", "b,2\r\nc,3\r\nd,4\r\ne,5\r\n", OutsideRange::Unchanged,
         "record 1, before"},
        {"every record deleted", "", OutsideRange::Unchanged, "5 records became 0, fewer than the 2 outside"},
        {"the line end dropped outside", "a,1\nb,2\r\nc,3\r\nd,4\r\ne,5\r\n", OutsideRange::Unchanged,
         "record 1, before"},
        {"empty fields added outside", "a,,1\r\nb,x,2\r\nc,x,3\r\nd,x,4\r\n,e,5,\r\n",
         OutsideRange::EmptyFields, ""},
        {"empty fields added where none may be", "a,,1\r\nb,2\r\nc,3\r\nd,4\r\ne,5\r\n",
         OutsideRange::Unchanged, "record 1, before"},
        {"a filled field added outside", "a,1\r\nb,2\r\nc,3\r\nd,4\r\ne,x,5\r\n", OutsideRange::EmptyFields,
         "record 5 of 5, after"},
        {"a field emptied outside", "a,\r\nb,2\r\nc,3\r\nd,4\r\ne,5\r\n", OutsideRange::EmptyFields,
         "record 1, before"},
    };
    for (const Case& c : cases) {
        const std::string fault = OutsideRangeFault(data, c.After, 1, 3, c.Kind);
        if (c.Fault.empty())
            EXPECT_EQ(fault, "") << c.What;
        else
            EXPECT_NE(fault.find(c.Fault), std::string::npos) << c.What << ": " << fault;
    }
}

// A record of the data never becomes an empty line but where the run deletes it: what
// passes the rule and what fails it, naming the rule first and the record.
TEST(EmptyLineRule, PassesDeletedAndEmptiedRecordsAndNamesARecordWrittenAsAnEmptyLine) {
    const std::string data = "1,a,x\r\n00,\xE3\x80\x80,y\r\nb\r\n2,c\r\n";
    const struct {
        const char* What;
        std::string After;
        std::string Fault; // the start of the fault; "" when the run keeps the rule
    } cases[] = {
        {"fields emptied, delimiters kept", "1,a,x\r\n,,y\r\nb\r\n2,c\r\n", ""},
        {"a record deleted", "1,a,x\r\nb\r\n2,c\r\n", ""},
        {"a record of one field emptied", "1,a,x\r\n00,\xE3\x80\x80,y\r\n\r\n2,c\r\n", ""},
        {"a record of its targets only deleted whole", "1,a,x\r\n00,\xE3\x80\x80,y\r\nb\r\n\r\n", ""},
        {"a record whose fields were emptied written as an empty line", "1,a,x\r\n\r\nb\r\n2,c\r\n",
         "no record of the data becomes an empty line unless the run deletes it, and record 2 of 4 is empty "
         "where the data's record 2 was \"00,"},
    };
    for (const auto& c : cases) {
        const std::string fault = EmptyLineFault(Utf8ToCp932(data), Utf8ToCp932(c.After), ',', {1, 2});
        if (c.Fault.empty())
            EXPECT_EQ(fault, "") << c.What;
        else
            EXPECT_TRUE(fault.starts_with(c.Fault)) << c.What << ": " << fault;
    }
}

// The shapes of record a rewrite shows: a record's own (quoted fields as the quoting rule
// reads them, an empty last field, one field), the trap characters of the fields it read
// or rewrote, a field emptied, the first and the last record; and the fault of a shape
// never seen, named before the remedy, and of a row's shape that was seen.
TEST(ShapesRule, NotesTheShapesOfARewrittenRecordAndNamesAShapeNeverSeen) {
    using S = Shape;
    const struct {
        const char* What;
        std::string Was, Is;
        std::set<Shape> Shapes;
    } cases[] = {
        {"left as it was", "1,a,", "1,a,", {}},
        {"quoted fields it changed, an empty last field",
         "3,\"a,b\",\"c\"\"d\"\"\",",
         "3,\"a,c\",\"c\"\"e\"\"\",",
         {S::DelimiterInQuotes, S::QuotesDoubled, S::EmptyLastField}},
        {"quotes inside a field that is not quoted", "1,a\"\"b,c", "2,a\"\"b,c", {}},
        {"quoted fields the run neither read nor changed",
         "3,x,\"a,b\",\"c\"\"d\"\"\"",
         "4,x,\"a,b\",\"c\"\"d\"\"\"",
         {}},
        {"a quoted field it changed, past the targets",
         "3,x,\"a,b\",q",
         "3,x,\"a,c\",q",
         {S::DelimiterInQuotes}},
        {"a field past 255 bytes it rewrote",
         "1," + std::string(256, 'y') + ",z",
         "1," + std::string(255, 'y') + ",z",
         {S::LongField}},
        {"a field past 255 bytes it kept",
         "1,x," + std::string(256, 'y'),
         "2,x," + std::string(256, 'y'),
         {}},
        {"the second byte of ポ, the stored TAB, is no empty last field",
         Utf8ToCp932("1|x|ポ"),
         Utf8ToCp932("2|x|ポ"),
         {}},
        {"one field, emptied", "x", "", {S::OneField, S::EmptiedField}},
        {"a field emptied", "00,a,b", ",a,b", {S::EmptiedField}},
        {"trap characters of a rewritten field",
         Utf8ToCp932("1,ソ太求@牾珱鷭濬焉@,x"),
         Utf8ToCp932("1,ソ太求@牾珱鷭濬焉,x"),
         {S::Lead81Ascii, S::Lead81Kana, S::Lead81Blank, S::Lead81Lead, S::LeadE0Ascii, S::LeadE0Kana,
          S::LeadE0Blank, S::LeadE0Lead}},
        {"trap characters of a field kept", Utf8ToCp932("1,x,ソ焉@"), Utf8ToCp932("2,x,ソ焉@"), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RewrittenShapes(c.Was, c.Is, c.Was.find('|') != std::string::npos ? '|' : ',', 1, 3, false),
                  c.Shapes)
            << c.What;
    // A record of one field read from its fields: ポ's second byte is no delimiter.
    EXPECT_EQ(RewrittenShapes(Utf8ToCp932("ポ"), Utf8ToCp932("ポx"), '|', 1, 3, false),
              (std::set<Shape>{S::OneField, S::Lead81Ascii}));
    // Of a row's targets, those the run changed in a record count: a run that rewrites
    // field 1 alone is not seen reading the traps and quotes of field 2.
    const KeptRow row; // fields 1 and 2 in place
    const std::string before = Utf8ToCp932("1,\"濬\"\"a,b\"\"\",x\r\n2,焉@,y\r\n"),
                      after = Utf8ToCp932("01,\"濬\"\"a,b\"\"\",x\r\n02,焉@,y\r\n");
    EXPECT_EQ(ShapesRewritten(row, before, after, ','), (std::set<Shape>{S::FirstRecord, S::LastRecord}));
    EXPECT_EQ(ShapesRewritten(row, before, Utf8ToCp932("1,\"濬\"\"a,b\"\"\",x\r\n2,焉@焉@,y\r\n"), ','),
              (std::set<Shape>{S::LastRecord, S::LeadE0Lead, S::LeadE0Blank}));
    // Read targets count; the first and the last record.
    EXPECT_EQ(RewrittenShapes(Utf8ToCp932("1,ソ"), Utf8ToCp932("2,ソ"), ',', 0, 1, false, {2}),
              (std::set<Shape>{S::Lead81Ascii, S::FirstRecord, S::LastRecord}));

    std::set<Shape> seen(std::begin(kShapes), std::end(kShapes));
    seen.erase(S::EmptyLastField);
    const std::vector<std::string> faults = ShapesFaults("processing 999 (ID_PLANTED)", 999, seen, false);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_TRUE(
        faults[0].starts_with("the walk never saw processing 999 (ID_PLANTED) rewrite a record whose last "
                              "field is empty: give it such a record holding its work"))
        << faults[0];
    EXPECT_TRUE(ShapesFaults("processing 999", 999, seen, true).empty())
        << "records of one field end in no empty field";
    // Processing 13's row says it never empties a field.
    seen.insert(S::EmptyLastField);
    const std::vector<std::string> listed = ShapesFaults("processing 13", 13, seen, false);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_TRUE(
        listed[0].starts_with("the walk saw processing 13 rewrite a record one of whose fields it empties, "
                              "which its row in ShapesNotMetByProcessing"))
        << listed[0];
}

// The numbers of fields and records in a message are the user's (1-based), of the fields
// and records the run was started on: what passes and what fails, the rule named first.
TEST(NumbersSeenRule, PassesTheUsersNumbersAndNamesAZeroBasedFieldOrRecord) {
    SeenNumbers seen;
    seen.Fields = {1, 2};
    seen.FieldCount = 5;
    seen.RecordCount = 21;
    seen.First = 1;
    seen.Last = 21;
    const struct {
        const char* Text;
        std::string Fault; // a part of the fault; "" when the message keeps the rule
    } cases[] = {
        {"対象レコード : 1 ～ 21\n対象フィールド : 1, 2\n上記の範囲で実行しますか", ""},
        {"フィールド数 : 10\nレコード件数 : 12", ""},
        {"削除 12レコード\n残り 9レコード", ""},
        {"第2フィールドが空です", ""},
        {"対象フィールド : 0, 1", "names field 0 as a target (the run's fields are 1, 2)"},
        {"対象フィールド : 1, 3", "names field 3 as a target"},
        {"フィールド0の値が数値ではありません", "names field 0"},
        {"2番目のフィールドと1番目のフィールド", ""},
        {"0番目のフィールド", "names field 0"},
        {"対象レコード : 0 ～ 20", "names records 0 ～ 20 as its targets (records 1 ～ 21)"},
        {"対象レコード : 2 ～ 20", "names records 2 ～ 20"},
        {"0レコード目が長すぎます", "names record 0 (of 21)"},
        {"22行目", "names record 22"},
    };
    for (const auto& c : cases) {
        const std::string fault = NumbersSeenFault(c.Text, seen);
        if (c.Fault.empty())
            EXPECT_EQ(fault, "") << c.Text;
        else
            EXPECT_TRUE(
                fault.starts_with("a message names fields and records by the numbers the user sees") &&
                fault.find(c.Fault) != std::string::npos)
                << c.Text << ": " << fault;
    }
}

// What each kind keeps, on four records of three fields (fields 1 and 2 the targets of the
// field kinds): what passes it and what fails it, the rule named before the record.
TEST(KeptRule, PassesWhatEachKindMayDoAndNamesTheRuleAndTheFirstRecordThatBreaksIt) {
    const std::string data = "1,a,x\r\n2,b,\r\n2,\"c,d\"\r\n3,e,\"\"q\"\"\r\n";
    using K = Keeps;
    struct Case {
        const char* What;
        K Kind;
        std::string After;
        std::string Fault; // the start of the fault; "" when the run keeps the rule
    };
    const Case cases[] = {
        {"targets rewritten", K::OtherFieldsInPlace, "9,A,x\r\n9,B,\r\n9,C,d\"\r\n9,E,\"\"q\"\"\r\n", ""},
        {"an empty last field dropped", K::OtherFieldsInPlace,
         "1,a,x\r\n2,b\r\n2,\"c,d\"\r\n3,e,\"\"q\"\"\r\n",
         "it keeps each record's field count and every field but its targets (1, 2) byte for byte, in its "
         "place: record 2 has 2 fields, where it had 3"},
        {"quotes doubled again", K::OtherFieldsInPlace,
         "1,a,x\r\n2,b,\r\n2,\"c,d\"\r\n3,e,\"\"\"\"q\"\"\"\"\r\n",
         "it keeps each record's field count and every field but its targets (1, 2) byte for byte, in its "
         "place: field 3 of record 4 became"},
        {"a record joined with TAB", K::OtherFieldsInPlace,
         "1,a,x\r\n2\tb\t\r\n2,\"c,d\"\r\n3,e,\"\"q\"\"\r\n", "it keeps each record's field count"},
        {"two records swapped", K::OtherFieldsInPlace, "2,b,\r\n1,a,x\r\n2,\"c,d\"\r\n3,e,\"\"q\"\"\r\n",
         "it keeps each record's field count"},
        {"a field added after the targets", K::OtherFieldsInOrder,
         "1,a,N,x\r\n2,b,N,\r\n2,\"c,N,d\"\r\n3,e,N,\"\"q\"\"\r\n", ""},
        {"a field added after the last field", K::OtherFieldsInOrder,
         "1,a,x,N\r\n2,b,,N\r\n2,\"c,d\",N\r\n3,e,\"\"q\"\",N\r\n",
         "it keeps every field of a record but its targets (1, 2) byte for byte and in their order, the "
         "records in theirs: record 1 lost or changed its field 3 \"x\""},
        {"the last field lost", K::OtherFieldsInOrder,
         "1,a,N\r\n2,b,N,\r\n2,\"c,d\",N\r\n3,e,N,\"\"q\"\"\r\n",
         "it keeps every field of a record but its targets (1, 2) byte for byte and in their order, the "
         "records "
         "in theirs: record 1 lost or changed its field 3 \"x\""},
        {"fields swapped", K::FieldsOfTheRecord, "a,1,x\r\nb,2,\r\n\"c,2,d\"\r\ne,3,\"\"q\"\"\r\n", ""},
        {"an empty field added", K::FieldsOfTheRecord, "a,1,x\r\nb,2,,\r\n\"c,2,d\"\r\ne,3,\"\"q\"\",\r\n",
         ""},
        {"a field made", K::FieldsOfTheRecord, "a,1,x\r\nb,2,z\r\n\"c,2,d\"\r\ne,3,\"\"q\"\"\r\n",
         "it keeps each record's fields byte for byte, each as often, the records in their order (empty ones "
         "may "
         "be added): record 2 has the field \"z\", which the record did not hold"},
        {"a field lost", K::FieldsOfTheRecord, "a,1,x\r\nb,2\r\n\"c,2,d\"\r\ne,3,\"\"q\"\"\r\n",
         "it keeps each record's fields byte for byte, each as often, the records in their order (empty ones "
         "may "
         "be added): record 2 lost its field \"\""},
        {"records deleted", K::Records, "1,a,x\r\n3,e,\"\"q\"\"\r\n", ""},
        {"kept records reversed", K::Records, "3,e,\"\"q\"\"\r\n1,a,x\r\n",
         "it keeps the records it leaves byte for byte and in their order: record 2 of the result \"1,a,x\" "
         "is "
         "out of the data's order"},
        {"a kept record changed", K::Records, "1,a,x\r\n2,b\r\n", "it keeps the records it leaves"},
        {"sorted, ties in order", K::RecordsByKey, "3,e,\"\"q\"\"\r\n2,b,\r\n2,\"c,d\"\r\n1,a,x\r\n", ""},
        {"sorted, a key's records reversed", K::RecordsByKey,
         "3,e,\"\"q\"\"\r\n2,\"c,d\"\r\n2,b,\r\n1,a,x\r\n",
         "it keeps every record byte for byte, each as often, the records of one key of field 1 in their "
         "order: "
         "record 2 of the result"},
        {"shuffled", K::RecordsInAnyOrder, "2,\"c,d\"\r\n3,e,\"\"q\"\"\r\n2,b,\r\n1,a,x\r\n", ""},
        {"a record lost to a copy", K::RecordsInAnyOrder, "1,a,x\r\n1,a,x\r\n2,\"c,d\"\r\n3,e,\"\"q\"\"\r\n",
         "it keeps every record byte for byte, each as often: record 2"},
        {"records joined by two", K::RecordsJoined, "1,a,x2,b,\r\n2,\"c,d\"3,e,\"\"q\"\"\r\n", ""},
        {"records joined with the delimiter", K::RecordsJoined, "1,a,x,2,b,\r\n2,\"c,d\",3,e,\"\"q\"\"\r\n",
         ""},
        {"the last record alone", K::RecordsJoined, "1,a,x2,b,2,\"c,d\"\r\n3,e,\"\"q\"\"\r\n", ""},
        {"records joined with TAB", K::RecordsJoined, "1,a,x\t2,b,\r\n2,\"c,d\"\t3,e,\"\"q\"\"\r\n",
         "it keeps the data's records byte for byte and in their order, each joined to the one before it "
         "with the "
         "delimiter or with nothing: record 1 of the result \"1,a,x\t2,b,\" does not go on with the data's "
         "record 2"},
        {"the last record lost", K::RecordsJoined, "1,a,x2,b,\r\n2,\"c,d\"\r\n",
         "it keeps the data's records byte for byte and in their order, each joined to the one before it "
         "with the "
         "delimiter or with nothing: the data's records from 4 were lost"},
        {"dedupe's kept records, sorted", K::SomeRecordsInAnyOrder, "3,e,\"\"q\"\"\r\n1,a,x\r\n", ""},
        {"a record written twice", K::SomeRecordsInAnyOrder, "1,a,x\r\n1,a,x\r\n",
         "it keeps the records it leaves byte for byte, none more often than the data hold it: record 2"},
        {"anything", K::LineEndsOnly, "z\r\n", ""},
    };
    for (const Case& c : cases) {
        KeptRow row;
        row.What = c.Kind;
        if (c.Kind == K::RecordsByKey) row.Targets = {1};
        const std::string fault = KeptFault(row, data, c.After, ',');
        if (c.Fault.empty())
            EXPECT_EQ(fault, "") << c.What;
        else
            EXPECT_TRUE(fault.starts_with(c.Fault)) << c.What << ": " << fault;
    }
    // A field the run added never stands in for one it lost: "1,a,x," → "1,a,x,," is the
    // empty last field dropped and an empty field added among the targets.
    const std::string greedy = KeptFault({K::OtherFieldsInOrder}, "1,a,x,\r\n", "1,a,x,,\r\n", ',');
    EXPECT_TRUE(
        greedy.starts_with("it keeps every field of a record but its targets (1, 2) byte for byte and in "
                           "their order, the records in theirs: record 1 lost or changed its field 3 "
                           "\"x\""))
        << greedy;
    EXPECT_NE(greedy.find("a record whose last field is empty"), std::string::npos) << greedy;
    EXPECT_EQ(KeptFault({K::OtherFieldsInOrder}, "1,a,x,\r\n", "1,a,,x,\r\n", ','), "");
    // A record without targets keeps its fields whole and in order, the new ones before
    // or after them.
    const KeptRow none{K::OtherFieldsInOrder, {}, ""};
    EXPECT_EQ(KeptFault(none, "1,a,\r\n", "N,1,a,\r\n", ','), "");
    EXPECT_NE(KeptFault(none, "1,a,\r\n", "1,N,a,\r\n", ','), "");
}

// A trap character of a record rewritten in its place is written back whole: one read as
// two characters and written as another valid one (牾 0xE0 0xB1 read as 0xE0 and ｱ, ｱ
// made ア: 0xE0 0x83 0x41) fails naming the character and the record's shapes; a
// processing whose row lets it delete or convert them passes.
TEST(TrapsKeptRule, NamesATrapCharacterWrittenAsAnotherValidOne) {
    const std::string data = Utf8ToCp932("1,牾焉@,x\r\n2,濬,\r\n");
    const KeptRow row;
    EXPECT_EQ(TrapsKeptFault(999, 0, row, data, Utf8ToCp932("1,牾焉@牾,y\r\n2,X濬,\r\n"), ','), "")
        << "traps written back whole";
    const std::string misread = Utf8ToCp932("1,") + "\xE0\x83\x41" + Utf8ToCp932("焉@,x\r\n2,濬,\r\n");
    const std::string fault = TrapsKeptFault(999, 0, row, data, misread, ',');
    EXPECT_TRUE(fault.starts_with("it writes every character of a field it rewrites back whole, and record 1 "
                                  "holds 牾 0 times, where it held it 1"))
        << fault;
    EXPECT_NE(TrapsKeptFault(999, 0, row, data, Utf8ToCp932("1,牾焉@,x\r\n2,,\r\n"), ',')
                  .find("record 2 holds 濬 0 times, where it held it 1 (a character lost, or read as two and "
                        "written as another) — a record one of whose fields it empties, a record whose last "
                        "field is empty, the last record"),
              std::string::npos);
    EXPECT_EQ(TrapsKeptFault(15, 0, row, data, misread, ','), "") << "15 cuts the fields";
}

} // namespace
} // namespace dv::test

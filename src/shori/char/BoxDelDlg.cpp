/*
 * Builds the dialog for the enclosed-string processing and turns its controls into a
 * BoxDelOptions. The constructor creates the controls, InitShori fills them from the profile, and
 * OnStart checks and saves the choices step by step before it starts a worker. Extraction runs
 * read-only and leaves the dialog open, while the other actions go through RunShori, which reports
 * the count after the data are committed. The button arrays are in the order of the option values,
 * so a button's index is the value saved.
 */
#include "shori/char/BoxDelDlg.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "common/Desktop.h"
#include "common/Message.h"
#include "common/Numbers.h"
#include "common/SjisChar.h"
#include "document/WorkStore.h"
#include "platform/WxText.h"
#include "shori/char/BoxDel.h"
#include "view/ListCtrl.h"
#include "view/MainStore.h"

namespace dv {

namespace {
constexpr const char* kOutFile = "OutFile.txt";
}

CBoxDel::CBoxDel(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("囲み文字列処理"),
                     {.Section = "BoxDel",
                      .Features = FontButton | ViewScroll | RecordRange | FieldRange | AllFieldsButton,
                      .TargetMode = Target::Setup,
                      // The scroll pair off the ids of the dialog's own controls (1020 is one of them).
                      .ScrollLeftId = 1298,
                      .ScrollRightId = 1299}) {
    // The controls of a group are created as children of its static box, not of the dialog.
    wxStaticBoxSizer* g3 = AddGroup("3 囲み文字：");
    wxWindow* b3 = g3->GetStaticBox();
    const char* brackets[] = {"(　)　半角",   "（　）　全角", "｢　｣　半角",
                              "「　」　全角", "【　】",       "『　』",
                              "\"　\"　半角", "”　”　全角",   "右の囲み文字 (左囲み文字)"};
    auto* grid = new wxFlexGridSizer(4, 2, 8);
    for (size_t i = 0; i < bracket_.size(); ++i) {
        // wxRB_GROUP on the first button starts a group which the following ones join, so one of
        // the nine is chosen at a time. The order must match the cases of BuiltInBrackets, with
        // the user's pair last.
        bracket_[i] = new wxRadioButton(b3, 1010 + static_cast<int>(i), WxFromUtf8(brackets[i]),
                                        wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        // The ninth button is left out of the grid because it shares a row with the two text boxes
        // below.
        if (i < 8) grid->Add(bracket_[i]);
    }
    g3->Add(grid, 0, wxALL, 2);
    auto* userRow = new wxBoxSizer(wxHORIZONTAL);
    userRow->Add(bracket_[8], 0, wxALIGN_CENTER_VERTICAL);
    userLeft_ = new wxTextCtrl(b3, 1001, "", wxDefaultPosition, wxSize(70, -1));
    userRight_ = new wxTextCtrl(b3, 1002, "", wxDefaultPosition, wxSize(70, -1));
    userRow->Add(userLeft_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    userRow->Add(userRight_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    userRow->Add(new wxStaticText(b3, wxID_ANY, WxFromUtf8("(右囲み文字)")), 0,
                 wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    g3->Add(userRow, 0, wxALL, 2);

    wxStaticBoxSizer* g4 = AddGroup("4 処理内容：");
    wxWindow* b4 = g4->GetStaticBox();
    const char* actions[] = {"囲み文字列を削除する(&D)", "囲み文字列を右の文字列に置換する(&R)",
                             "囲み文字列をデスクトップにファイルを作成して保存する(&F)",
                             "囲み文字を右の囲み文字に置換する(&Q) [*]"};
    // The index is the value of Shori: 0 delete, 1 replace, 2 extract, 3 change the brackets.
    // Reordering the buttons would change what a saved setting means.
    for (size_t i = 0; i < action_.size(); ++i)
        action_[i] = new wxRadioButton(b4, 1020 + static_cast<int>(i), WxFromUtf8(actions[i]),
                                       wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
    repMoji_ = new wxTextCtrl(b4, 1003, "", wxDefaultPosition, wxSize(120, -1));
    boxL_ = new wxTextCtrl(b4, 1004, "", wxDefaultPosition, wxSize(60, -1));
    boxR_ = new wxTextCtrl(b4, 1005, "", wxDefaultPosition, wxSize(60, -1));
    g4->Add(action_[0], 0, wxALL, 2);
    auto* repRow = new wxBoxSizer(wxHORIZONTAL);
    repRow->Add(action_[1], 0, wxALIGN_CENTER_VERTICAL);
    repRow->Add(repMoji_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    g4->Add(repRow, 0, wxALL, 2);
    g4->Add(action_[2], 0, wxALL, 2);
    auto* newRow = new wxBoxSizer(wxHORIZONTAL);
    newRow->Add(action_[3], 0, wxALIGN_CENTER_VERTICAL);
    newRow->Add(new wxStaticText(b4, wxID_ANY, WxFromUtf8("(左)")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    newRow->Add(boxL_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
    newRow->Add(new wxStaticText(b4, wxID_ANY, WxFromUtf8("(右)")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    newRow->Add(boxR_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
    g4->Add(newRow, 0, wxALL, 2);

    wxStaticBoxSizer* g5 = AddGroup("5 その他：");
    wxWindow* b5 = g5->GetStaticBox();
    onlyNum_ = new wxCheckBox(b5, 1030, WxFromUtf8("囲み文字列が半角数字のみのときだけ処理する(&N)"));
    targetOwn_ = new wxCheckBox(b5, 1031, WxFromUtf8("囲み文字も処理対象にする(&M) ※ 4の[*]以外のとき"));
    g5->Add(onlyNum_, 0, wxALL, 2);
    g5->Add(targetOwn_, 0, wxALL, 2);

    // Typing into a box selects the option it belongs to.
    auto selectOnFocus = [](wxTextCtrl* box, wxRadioButton* option) {
        box->Bind(wxEVT_SET_FOCUS, [option](wxFocusEvent& e) {
            option->SetValue(true);
            // The text control needs the focus event for its own handling too, such as showing the
            // caret, so it is passed on.
            e.Skip();
        });
    };
    selectOnFocus(userLeft_, bracket_[8]);
    selectOnFocus(userRight_, bracket_[8]);
    selectOnFocus(repMoji_, action_[1]);
}

// OnStart saves the strings of a built-in pair as well, so the two user boxes show the brackets
// last used, whichever button was chosen.
bool CBoxDel::InitShori() {
    BoxDelOptions o;
    o.Load(App().GetProfile());
    // The index is not checked here; the range in BoxDelOptions::Settings must keep it within the
    // array.
    bracket_[static_cast<size_t>(o.BoxMoji)]->SetValue(true);
    SetDataText(userLeft_, o.BoxMojiL);
    SetDataText(userRight_, o.BoxMojiR);
    action_[static_cast<size_t>(o.Shori)]->SetValue(true);
    SetDataText(repMoji_, o.RepMoji);
    SetDataText(boxL_, o.BoxL);
    SetDataText(boxR_, o.BoxR);
    onlyNum_->SetValue(o.OnlyNum != 0);
    targetOwn_->SetValue(o.TargetOwn != 0);
    return true;
}

// The options start from their defaults and are filled in the order of the dialog, each part being
// saved once it passes its check. Leaving early therefore keeps the parts already saved: if the
// new closing bracket is turned down, the new opening one is stored but the action is not.
void CBoxDel::OnStart() {
    Profile& p = App().GetProfile();
    const std::string& delimiter = App().FieldDelimiter;
    auto holdsDelimiter = [&](const std::string& s) {
        // An empty delimiter can split nothing, so no text is held to contain it. The search at
        // character starts keeps the second byte of a double-byte character from matching.
        return !delimiter.empty() && FindAtCharStart(s, delimiter) != std::string::npos;
    };
    // A text holding the delimiter may add fields: asked with the box focused.
    auto acceptsDelimiter = [&](wxTextCtrl* box, const std::string& s) {
        if (!holdsDelimiter(s)) return true;
        box->SetFocus();
        return MessageBoxById(static_cast<wxWindow*>(this), "", 30342, mb::YesNo | mb::IconQuestion) ==
               mb::IdYes;
    };
    BoxDelOptions o;
    o.BoxMoji = GetCheckedRadioIndex(bracket_.data(), static_cast<int>(bracket_.size()));
    // The user's brackets may not be empty, since the search needs both strings. The built-in
    // pairs need no check.
    if (o.BoxMoji == 8) {
        o.BoxMojiL = DataText(userLeft_);
        if (o.BoxMojiL.empty()) return Refuse(30008, userLeft_);
        o.BoxMojiR = DataText(userRight_);
        if (o.BoxMojiR.empty()) return Refuse(30008, userRight_);
    } else {
        std::tie(o.BoxMojiL, o.BoxMojiR) = BuiltInBrackets(o.BoxMoji);
    }
    o.SaveGroup(p, BoxDelOptions::BracketsGroup);
    // Shori must be set before the groups below are saved, because their settings are written only
    // under a matching action.
    o.Shori = GetCheckedRadioIndex(action_.data(), static_cast<int>(action_.size()));
    if (o.Shori == 1) {
        o.RepMoji = DataText(repMoji_);
        if (o.RepMoji.empty()) return Refuse(30008, repMoji_);
        if (!acceptsDelimiter(repMoji_, o.RepMoji)) return;
        o.SaveGroup(p, BoxDelOptions::ReplacementGroup);
    }
    if (o.Shori == 3) {
        // Unlike the replacement string, the new brackets may be empty, which takes the old ones
        // away and keeps the text between them.
        o.BoxL = DataText(boxL_);
        if (!acceptsDelimiter(boxL_, o.BoxL)) return;
        o.SaveGroup(p, BoxDelOptions::OpeningGroup);
        o.BoxR = DataText(boxR_);
        if (!acceptsDelimiter(boxR_, o.BoxR)) return;
        o.SaveGroup(p, BoxDelOptions::ClosingGroup);
    }
    o.OnlyNum = onlyNum_->GetValue() ? 1 : 0;
    o.TargetOwn = targetOwn_->GetValue() ? 1 : 0;
    // This comes after the checks, so the action and the two switches are stored only for a run
    // that is about to start.
    o.Save(p);

    WorkStore& store = *MainStore();
    UiOwner owner = static_cast<wxWindow*>(this);
    if (o.Shori == 2) {
        // The data are only read: no output, no undo level; the dialog stays open.
        const std::string path = GetDesktopOutputPath(owner, kOutFile);
        // Without a path there is nowhere to write, so the run ends before any data are read.
        if (path.empty()) return;
        if (RunReadOnly(
                [&] { return ExtractEnclosedStrings(store, owner, ViewRecordRange(store), o, path) == 1; }))
            MessageBoxById(owner, std::string("『") + kOutFile + "』という名前でデスクトップにファイルを",
                           30011, mb::IconInformation);
        return;
    }
    long long count = 0;
    bool nothing = false;
    // The count is reported once the grid shows the new data, before the dialog closes.
    RunOptions report;
    // The lambda refers to `count`, so it shows the total as it stands after the worker has
    // finished, not the 0 it has now. It also uses `owner` and `o`, which live until OnStart
    // returns.
    report.AfterCommit = [&] {
        FrameLink().RecalcLayout();
        MessageBoxById(owner, InsertThousandsSeparators(std::to_string(count)), o.Shori == 0 ? 30144 : 30066,
                       mb::IconInformation);
    };
    const bool done = RunShori(
        [&] {
            if (ProcessEnclosedStrings(store, this, ViewRecordRange(store), o, count) != 1)
                return WorkerOutcome::Failed;
            // `nothing` tells an empty result from a failure, since RunShori answers false for
            // either. It stays false when the worker fails, and the message below is then not
            // shown.
            nothing = count == 0;
            return nothing ? WorkerOutcome::NothingToChange : WorkerOutcome::Done;
        },
        report);
    // Finding no enclosure closes a modal dialog just as a finished run would, with the processing
    // time shown first.
    if (!done && nothing) {
        FrameLink().ShowProcessingTime();
        MessageBoxById(owner, "条件に合致する", 30096, mb::IconInformation);
        if (IsModal()) EndModal(wxID_OK);
    }
}

} // namespace dv

/*
 * Builds the multi-file search dialog, fills it from the profile, and turns its controls into a
 * search whose result goes to a file. OnStart checks and saves the choices in groups, then hands
 * the settings and paths to SearchFiles, which calls back into BetweenFiles. StopRequested and
 * MayClose link that callback with the cancel command: while a search runs, cancelling only raises
 * a flag, and the dialog closes after the user confirms. SearchFileKept carries the remembered
 * choices and file list between the profile and the controls, in both directions.
 */
#include "tools/SearchFileDlg.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "common/AppState.h"
#include "common/Desktop.h"
#include "common/Message.h"
#include "common/Paths.h"
#include "common/StringTable.h"
#include "platform/Cp932.h"
#include "platform/FileStatus.h"
#include "platform/WxText.h"
#include "tools/FileSetListWx.h"
#include "tools/SearchFile.h"
#include "view/ListCtrl.h"

namespace dv {

namespace {

const char* const SearchSection = "SearchFile";

// A row of radio buttons (the first starts a group) in `sizer`.
template <size_t N>
void AddRadios(wxWindow* parent, wxSizer* sizer, wxRadioButton* (&radios)[N], const char* const (&labels)[N],
               const int (&ids)[N]) {
    // N is deduced from the button, label and id arrays together, so lists of different lengths do
    // not compile. Array order matters beyond the layout, because the index of the checked button
    // is what gets saved and passed to the search.
    for (size_t i = 0; i < N; ++i) {
        // wxRB_GROUP on the first button ends the previous group. Without it, two rows created one
        // after the other would act as a single choice.
        radios[i] = new wxRadioButton(parent, ids[i], W(labels[i]), wxDefaultPosition, wxDefaultSize,
                                      i == 0 ? wxRB_GROUP : 0);
        sizer->Add(radios[i], 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    }
}

wxBoxSizer* Row() {
    return new wxBoxSizer(wxHORIZONTAL);
}

} // namespace

// Creates the controls in the order of the numbered steps on screen. The order inside lengths_,
// names_, conditions_ and types_ is part of the saved format, since InitShori uses the stored
// numbers as indexes into these arrays.
CSearchFile::CSearchFile(wxWindow* parent)
    : CShoriDlgFrame(parent, W("複数ファイル検索"), Options{.Section = SearchSection}) {
    wxBoxSizer* body = Body();
    wxSizer* buttons = nullptr;
    // Besides returning the list, this call hands back the sizer of its button row through the
    // last argument. The delete and restore buttons go into that row, so it has to come before
    // them.
    list_ = AddFileSetList(this, body, "1 対象ファイル：", "対象ファイルを選択して下のリストに追加します",
                           &buttons);
    auto* del = new wxBitmapButton(this, 1017, wxArtProvider::GetBitmapBundle(wxART_DELETE, wxART_BUTTON));
    del->SetToolTip(W("選択したファイルを下のリストから削除します"));
    buttons->Add(del, 0, wxRIGHT, 4);
    auto* restore = new wxButton(this, 1020, W("前回復元(&Z)"));
    restore->SetBitmap(wxArtProvider::GetBitmapBundle(wxART_UNDO, wxART_BUTTON));
    buttons->Add(restore, 0, wxRIGHT, 4);
    buttons->Add(new wxStaticText(this, wxID_ANY, "(max:100)"), 0, wxALIGN_CENTER_VERTICAL);

    auto* termRow = Row();
    termRow->Add(new wxStaticText(this, wxID_ANY, W("2 検索語句：")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                 4);
    term_ = new wxTextCtrl(this, 1001, "");
    termRow->Add(term_, 1);
    body->Add(termRow, 0, wxEXPAND | wxTOP | wxBOTTOM, 6);

    body->Add(new wxStaticText(this, wxID_ANY, W("3 出力設定：")));
    auto* lengthRow = Row();
    lengthRow->Add(new wxStaticText(this, wxID_ANY, W("(1) 前後にセットする文字列の長さ(バイト)：")), 0,
                   wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    AddRadios(this, lengthRow, lengths_, {"200(&1)", "400(&2)", "600(&3)", "800(&4)", "1,000(&5)"},
              {1003, 1005, 1013, 1008, 1016});
    body->Add(lengthRow, 0, wxLEFT | wxTOP, 8);
    auto* nameRow = Row();
    nameRow->Add(new wxStaticText(this, wxID_ANY, W("(2) ヒットファイル名などの付加：")), 0,
                 wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    AddRadios(this, nameRow, names_, {"付けない(&A)", "ファイル名付加(&N)", "フルパス付加(&8)"},
              {1033, 1036, 1041});
    body->Add(nameRow, 0, wxLEFT | wxTOP, 8);
    auto* lineRow = Row();
    underLine_ = new wxCheckBox(this, 1024, W("(3) ヒットごとに下線をセットする(&U)"));
    lineRow->Add(underLine_, 0, wxRIGHT, 8);
    lineRow->Add(new wxStaticText(this, wxID_ANY, W("※ XML 以外")));
    body->Add(lineRow, 0, wxLEFT | wxTOP, 8);
    skipInside_ = new wxCheckBox(
        this, 1050, W("(4) 直前のヒットの前後にセットする文字列の中に含まれていた検索語句は無視する(&G)"));
    body->Add(skipInside_, 0, wxLEFT | wxTOP, 8);
    exclude_ = new wxCheckBox(this, 1058,
                              W("(5) "
                                "前後にセットする文字列中に、下の語句が含まれるかを調べ、つぎの条件に合致した"
                                "ときにヒットとする(&B)"));
    body->Add(exclude_, 0, wxLEFT | wxTOP, 8);
    auto* abRow = Row();
    abRow->Add(new wxStaticText(this, wxID_ANY, W("語句A")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    termA_ = new wxTextCtrl(this, 1007, "");
    abRow->Add(termA_, 1, wxRIGHT, 8);
    abRow->Add(new wxStaticText(this, wxID_ANY, W("語句B")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    termB_ = new wxTextCtrl(this, 1009, "");
    abRow->Add(termB_, 1);
    body->Add(abRow, 0, wxEXPAND | wxLEFT | wxTOP, 24);
    auto* conditionGrid = new wxGridSizer(3, 4, 8);
    // The first two conditions concern term A alone and the other four concern A and B. OnStart
    // relies on this split when it asks for term B from index 2 upwards, so a new condition has to
    // respect it.
    const char* const conditionLabels[6] = {"Aが含まれる(&R)",
                                            "Aが含まれない(&L)",
                                            "AもBも含まれる(&Q)",
                                            "AまたはBが含まれる(&Y)",
                                            "Aが含まれ、Bが含まれない(&V)",
                                            "AもBも含まれない(&K)"};
    const int conditionIds[6] = {1090, 1084, 1086, 1087, 1091, 1092};
    AddRadios(this, conditionGrid, conditions_, conditionLabels, conditionIds);
    body->Add(conditionGrid, 0, wxLEFT | wxTOP, 24);
    // Picking a condition also ticks the option it belongs to, so the choice takes effect without
    // a second click. SetValue on a radio button sends no such event, so restoring a saved
    // condition in InitShori leaves the check box as it was loaded.
    for (wxRadioButton* r : conditions_)
        r->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { exclude_->SetValue(true); });
    auto* markRow = Row();
    marker_ = new wxCheckBox(this, 1037, W("(6) 検索語句をマーキングする(&M)"));
    markRow->Add(marker_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    colour_ = new wxColourPickerCtrl(this, 1035, *wxYELLOW);
    markRow->Add(colour_, 0, wxRIGHT, 8);
    markRow->Add(new wxStaticText(this, wxID_ANY, W("※ TXT, XML 以外")), 0, wxALIGN_CENTER_VERTICAL);
    body->Add(markRow, 0, wxLEFT | wxTOP, 8);

    auto* typeRow = Row();
    typeRow->Add(new wxStaticText(this, wxID_ANY, W("4 結果出力ファイル：")), 0,
                 wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    AddRadios(this, typeRow, types_, {"TXT(&T)", "DOC(&D)", "PDF(&P)", "XML(&X)", "HTML(&H)"},
              {1004, 1068, 1010, 1012, 1015});
    body->Add(typeRow, 0, wxTOP, 8);
    allText_ = new wxCheckBox(
        this, 1051,
        W("5 対象ファイルのテキストを合体させ、AllText.txtというファイル名でデスクトップに保存する(&9)"));
    body->Add(allText_, 0, wxTOP | wxBOTTOM, 8);

    del->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDeleteSelectedFiles(); });
    restore->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRestoreFileList(); });
    // The cancel button, Esc and the close box all arrive as the cancel command.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancelCommand(); }, wxID_CANCEL);
}

// Puts the remembered choices into the controls. AddLen, AddFileName, ExcludeHit and FileType
// index the radio arrays directly, so they must lie within 0 to 4, 0 to 2, 0 to 5 and 0 to 4. The
// file list is left empty here; OnRestoreFileList brings it back on request.
bool CSearchFile::InitShori() {
    SearchFileKept k;
    k.Load(App().GetProfile());
    SetDataText(term_, k.Goku);
    lengths_[k.AddLen]->SetValue(true);
    names_[k.AddFileName]->SetValue(true);
    underLine_->SetValue(k.UnderLine != 0);
    skipInside_->SetValue(k.OneHit != 0);
    exclude_->SetValue(k.Exclude != 0);
    conditions_[k.ExcludeHit]->SetValue(true);
    SetDataText(termA_, k.ExcludeGokuA);
    SetDataText(termB_, k.ExcludeGokuB);
    marker_->SetValue(k.Marker != 0);
    // The colour is packed with red in the lowest byte, then green, then blue. For example 65535
    // is 0x00FFFF, which gives red 255, green 255 and blue 0, a yellow.
    const int c = k.RefMarker;
    colour_->SetColour(wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    types_[k.FileType]->SetValue(true);
    allText_->SetValue(k.AllText != 0);
    // Laid out and fitted again after the values are set.
    Layout();
    Fit();
    return true;
}

// Removes the selected rows after a question that starts with their number. Nothing happens when
// the list is empty or no row is selected.
void CSearchFile::OnDeleteSelectedFiles() {
    const int selected = list_->GetSelectedItemCount();
    if (list_->GetItemCount() == 0 || selected == 0) return;
    const std::string prefix = std::to_string(selected) + LoadStringById(30902) + "\n";
    if (MessageBoxById(this, prefix, 30035, mb::YesNo | mb::IconQuestion) == mb::IdNo) return;
    // Runs from the last row to the first, because deleting a row moves the later ones up. Going
    // forwards, the second of two adjacent selected rows would be skipped.
    for (long r = list_->GetItemCount() - 1; r >= 0; --r)
        if (list_->GetItemState(r, wxLIST_STATE_SELECTED)) list_->DeleteItem(r);
    // The first column holds row numbers as text, so the gaps left by deleted rows have to be
    // closed.
    RenumberListRows(list_);
    AutoSizeListColumns(list_);
}

// Replaces the current list with the one saved by the last start. Rows come back even when their
// files no longer exist; those rows simply keep their size and time columns empty.
void CSearchFile::OnRestoreFileList() {
    SearchFileKept k;
    k.LoadFiles(App().GetProfile());
    list_->DeleteAllItems();
    for (int n = 0; n < std::min(k.Files, 100); ++n) {
        const std::string& folder = k.Paths[static_cast<size_t>(n)];
        const std::string& name = k.Names[static_cast<size_t>(n)];
        // Without a duplicate check, each row in its saved place.
        const long row = list_->InsertItem(n, wxString::Format("%d", n + 1));
        SetPathCell(list_, row, 1, folder);
        SetPathCell(list_, row, 2, name);
    }
    // Size and times of the files that exist, as a row added by hand shows them.
    const long rows = list_->GetItemCount();
    for (long r = 0; r < rows; ++r) {
        const std::string folder = PathCell(list_, r, 1), name = PathCell(list_, r, 2);
        if (!GetEntryStatus(GetShortPathIfLong(folder + name)).Exists()) continue;
        // AddFileToList appends a row of its own, so it works on a temporary list and the finished
        // cells are copied to row r. This keeps the saved order and leaves the row's number,
        // folder and name alone. The temporary control is destroyed at the end of each pass.
        wxListCtrl scratch(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
        for (int c = 0; c < 7; ++c) scratch.InsertColumn(c, "");
        AddFileToList(&scratch, folder, name);
        // Columns 3 to 6 are copied. The row count is tested because reading row 0 is valid only
        // if a row was really added.
        for (int c = 3; c < 7 && scratch.GetItemCount() > 0; ++c)
            list_->SetItem(r, c, scratch.GetItemText(0, c));
    }
    AutoSizeListColumns(list_);
}

// Stores folder and name of each row, up to ListSlots rows; later rows are not kept. The other
// members of k hold defaults here, which is why just the FileList group is named for saving.
void CSearchFile::SaveFileList() {
    SearchFileKept k;
    k.Files = static_cast<int>(std::min<long>(list_->GetItemCount(), SearchFileKept::ListSlots));
    for (int n = 0; n < k.Files; ++n) {
        k.Paths[static_cast<size_t>(n)] = PathCell(list_, n, 1);
        k.Names[static_cast<size_t>(n)] = PathCell(list_, n, 2);
    }
    k.SaveGroup(App().GetProfile(), SearchFileKept::FileList);
}

// With no search running MayClose is true and the dialog closes at once. During a search it is
// false, so the request waits in StopRequested until the next call of BetweenFiles.
void CSearchFile::OnCancelCommand() {
    StopRequested = true;
    if (MayClose && IsModal()) EndModal(wxID_CANCEL);
}

// A cancel usually arrives during the Yield at the end of one call and is noticed at the start of
// the next, so the question appears before the following file. Returning false tells the search to
// stop.
bool CSearchFile::BetweenFiles() {
    if (StopRequested) {
        if (MessageBoxById(this, "", 30900, mb::YesNo | mb::IconQuestion) == mb::IdYes) {
            MayClose = true;
            // EndModal does not unwind the stack. The false below still goes back through
            // SearchFiles to OnStart, so the members must stay usable until that returns.
            if (IsModal()) EndModal(wxID_CANCEL);
            return false;
        }
        // Cleared after the user chose to go on; otherwise the same question would return before
        // the next file.
        StopRequested = false;
    }
    // Only this dialog takes input meanwhile (the others are disabled).
    wxTheApp->Yield(true);
    return true;
}

// Validates step by step and saves each group as soon as its values are known. A refusal later on
// therefore leaves the earlier groups, and the file list, already stored in the profile.
void CSearchFile::OnStart() {
    if (list_->GetItemCount() == 0) {
        MessageBoxById(this, "", 30052, mb::Ok | mb::IconError);
        return;
    }
    SaveFileList();
    Profile& p = App().GetProfile();
    SearchFileSettings s;
    SearchFileKept k;
    s.SearchTerm = k.Goku = DataText(term_);
    if (s.SearchTerm.empty()) return Refuse(30008, term_);
    for (int i = 0; i < 5; ++i)
        if (lengths_[i]->GetValue()) k.AddLen = i;
    // The button index gives the length in bytes: index 0 gives 200, and index 3 gives 200 * 4 =
    // 800, matching the labels.
    s.ContextLength = 200 * (k.AddLen + 1);
    s.NameMode = k.AddFileName = GetCheckedRadioIndex(names_, 3);
    s.UnderLineOn = k.UnderLine = underLine_->GetValue() ? 1 : 0;
    s.SkipInsideContext = k.OneHit = skipInside_->GetValue() ? 1 : 0;
    s.ExcludeOn = k.Exclude = exclude_->GetValue() ? 1 : 0;
    s.ExcludeCondition = k.ExcludeHit = GetCheckedRadioIndex(conditions_, 6);
    const bool allText = allText_->GetValue();
    k.AllText = allText ? 1 : 0;
    k.SaveGroup(p, SearchFileKept::Choices);
    // The terms are read and saved only while the option is on, so switching it off does not
    // overwrite the remembered ones with empty text.
    if (s.ExcludeOn) {
        s.ExcludeTermA = k.ExcludeGokuA = DataText(termA_);
        if (s.ExcludeTermA.empty()) return Refuse(30008, termA_);
        k.SaveGroup(p, SearchFileKept::ExcludeA);
        if (s.ExcludeCondition >= 2) {
            s.ExcludeTermB = k.ExcludeGokuB = DataText(termB_);
            if (s.ExcludeTermB.empty()) return Refuse(30008, termB_);
            k.SaveGroup(p, SearchFileKept::ExcludeB);
        }
    }
    const wxColour c = colour_->GetColour();
    // The same packing that InitShori takes apart.
    k.RefMarker = c.Red() | (c.Green() << 8) | (c.Blue() << 16);
    k.Marker = marker_->GetValue() ? 1 : 0;
    // A packed colour lies between 0 and 0xFFFFFF, so -1 cannot be mistaken for one and stands for
    // no marking. The colour itself is saved even when marking is off.
    s.MarkerColour = k.Marker ? k.RefMarker : -1;
    s.ResultType = k.FileType = GetCheckedRadioIndex(types_, 5);
    k.SaveGroup(p, SearchFileKept::Marking);

    const std::vector<std::string> paths = FileSetPaths(list_);
    SearchResultFile result;
    StartDesktopResult(s, result);
    int64_t hits = 0;
    FilesRead searched;
    // BetweenFiles lets this dialog's events through during the search, so an enabled OK button
    // could enter OnStart a second time.
    FindWindow(wxID_OK)->Disable();
    RunReadOnly([&] {
        const std::string allTextPath = allText ? GetDesktopOutputPath(this, "AllText.txt") : "";
        // Both flags are set before the first callback. An old cancel must not stop the new
        // search, and a new one must not close the dialog while SearchFiles is still using it.
        StopRequested = false;
        MayClose = false;
        wxWindowDisabler others(this);
        hits = SearchFiles(
            this, s, paths, allTextPath, result, [this] { return BetweenFiles(); }, &searched);
        MayClose = true;
        return true;
    });
    if (hits < 0) { // stopped (the dialog is closed) or the entries could not be kept
        // BetweenFiles may have ended the modal loop already, hence the test before ending it
        // here.
        if (IsModal()) EndModal(wxID_CANCEL);
        return;
    }
    // Without a hit no result is written; the message names the files searched and turns into a
    // warning when some could not be read.
    if (hits == 0)
        MessageBoxById(this, SearchedFilesLine(searched), 30067,
                       mb::Ok | (searched.NotRead > 0 ? mb::IconWarning : mb::IconInformation));
    else
        WriteSearchResult(this, s, hits, result, searched);
    if (IsModal()) EndModal(wxID_OK);
}

} // namespace dv

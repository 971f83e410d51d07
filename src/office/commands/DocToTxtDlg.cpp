/*
 * Keeps the list of documents to convert, along with the choice of outputs and folder, and runs a
 * DocToTxtJob over it. The list control itself is the data store: files enter it from the chooser
 * or by drag and drop, and the paths are read back from its third column at the start. OnStart
 * checks and saves the settings in steps, resolves the output folder, then calls
 * ConvertListedFiles, which leaves its results in outputFolder_, count_ and notMade_. The closing
 * message is chosen from those counts.
 */
#include "office/commands/DocToTxtDlg.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dnd.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "common/AppState.h"
#include "common/FileDialogs.h"
#include "common/Message.h"
#include "common/Paths.h"
#include "office/commands/DocToTxt.h"
#include "platform/Ascii.h"
#include "platform/TempFiles.h"
#include "platform/WxText.h"
#include "view/ListCtrl.h"

namespace dv {

namespace {

const char* const kSection = "DocToTxt";
constexpr int kListId = 1069;
constexpr int kSetFilesId = 1019;
constexpr int kRemoveId = 1020;
constexpr int kTxtId = 1037;
constexpr int kPdfId = 1050;
constexpr int kNoChangeId = 1024;

} // namespace

CDocToTxt::CDocToTxt(wxWindow* parent)
    : CShoriDlgFrame(parent, W("DOC ⇒ TXT. PDF"), Options{.Section = kSection}) {
    wxBoxSizer* body = Body();
    body->Add(new wxStaticText(this, wxID_ANY, W("1 対象ファイル(DOC)：")), 0, wxBOTTOM, 2);
    list_ = new wxListCtrl(this, kListId, wxDefaultPosition, wxSize(640, 200),
                           wxLC_REPORT | wxLC_HRULES | wxLC_VRULES);
    body->Add(list_, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* set = new wxButton(this, kSetFilesId, W("ファイルセット(&F)"));
    set->SetBitmap(wxArtProvider::GetBitmapBundle(wxART_FILE_OPEN, wxART_BUTTON));
    buttons->Add(set, 0, wxRIGHT, 4);
    auto* remove =
        new wxBitmapButton(this, kRemoveId, wxArtProvider::GetBitmapBundle(wxART_CROSS_MARK, wxART_BUTTON));
    remove->SetToolTip(W("選択した行をリストから削除します"));
    buttons->Add(remove);
    body->Add(buttons, 0, wxTOP | wxBOTTOM, 4);

    body->Add(new wxStaticText(this, wxID_ANY, W("2 変換して作成するファイル")), 0, wxTOP, 4);
    auto* kinds = new wxBoxSizer(wxHORIZONTAL);
    makeTxt_ = new wxCheckBox(this, kTxtId, W("TXTファイル (&T)"));
    makePdf_ = new wxCheckBox(this, kPdfId, W("PDFファイル (&P)"));
    kinds->Add(makeTxt_, 0, wxALL, 4);
    kinds->Add(makePdf_, 0, wxALL, 4);
    body->Add(kinds);

    using Place = OutputFolderChooser::Place;
    // The order of the places fixes the meaning of the saved Folder value, 0, 1 or 2, because the
    // selected index is stored as it is. Reordering them would change what existing profiles
    // select.
    folder_ = std::make_unique<OutputFolderChooser>(
        this, body,
        OutputFolderChooser::Options{W("3 保存場所"),
                                     {{Place::Same, W("対象ファイルと同じ場所 (&H)")},
                                      {Place::DesktopNewFolder, W("デスクトップの「新規フォルダ」 (&D)")},
                                      {Place::Folder, W("右のフォルダ (&R)")}},
                                     W("参照(&M)"),
                                     W("場所を開く(&B)")});
    noChange_ =
        new wxCheckBox(this, kNoChangeId, W("4 すでに変換されたファイルがあるときは、変換しない(&N)"));
    body->Add(noChange_, 0, wxTOP | wxBOTTOM, 4);

    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            std::string folder;
            std::vector<std::string> names;
            const int n = SelectFilesToOpen(folder, names, 2);
            // AddFilesToList joins folder and name directly, so the separator is added here. A
            // result of 0 or less leaves the list as it was.
            if (n > 0) AddFilesToList(folder + PathSeparator(), n, names);
        },
        kSetFilesId);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // GetNextItem returns -1 when no row is selected, which RemoveRow ignores. With
            // several rows selected, one click removes the first of them.
            RemoveRow(list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
        },
        kRemoveId);
    list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) { RemoveRow(e.GetIndex()); });
    // The list control takes ownership of the drop target and deletes it.
    list_->SetDropTarget(
        new PathDropTarget([this](const std::vector<std::string>& paths) { AddDroppedFiles(paths); }));
}

CDocToTxt::~CDocToTxt() = default;

// The column order matters to the other methods: column 1 receives the status during a run, and
// column 2 holds the path that is read back.
bool CDocToTxt::InitShori() {
    list_->InsertColumn(0, W("№"), wxLIST_FORMAT_CENTRE, 60);
    list_->InsertColumn(1, W("処理状況"), wxLIST_FORMAT_CENTRE, 120);
    list_->InsertColumn(2, W("ファイルパス"), wxLIST_FORMAT_LEFT, 120);
    list_->InsertColumn(3, W("サイズ"), wxLIST_FORMAT_RIGHT, 120);
    DocToTxtSettings s;
    s.Load(App().GetProfile());
    makeTxt_->SetValue(s.MakeTXT != 0);
    makePdf_->SetValue(s.MakePDF != 0);
    folder_->Select(s.Folder);
    folder_->SetFolderText(s.FolderPath);
    noChange_->SetValue(s.NoChange != 0);
    Layout();
    Fit();
    return true;
}

// Appends after the existing rows: with 3 rows listed, the first new one gets index 3 and number
// 4. Nothing is checked for duplicates here; when a document is listed twice, the job marks the
// later row as failed because its output names are already claimed.
void CDocToTxt::AddFilesToList(const std::string& folder, int count, const std::vector<std::string>& names) {
    const long n = list_->GetItemCount();
    for (int i = 0; i < count && i < static_cast<int>(names.size()); ++i) {
        const std::string path = folder + names[i];
        const long row = list_->InsertItem(n + i, wxString::Format("%ld", n + i + 1));
        list_->SetItem(row, 1, W(docstatus::Waiting));
        SetPathCell(list_, row, 2, path);
        list_->SetItem(row, 3, WxFromUtf8(DocumentSizeText(path)));
    }
    AutoSizeListColumns(list_);
}

void CDocToTxt::AddDroppedFiles(const std::vector<std::string>& paths) {
    std::string folder;
    std::vector<std::string> names;
    for (const auto& p : paths) {
        const std::string name = GetFileNameFromPath(p);
        std::string base, ext;
        SplitExtension(name, base, ext);
        // The first path without a Word extension ends the loop, and the ones before it are kept:
        // a.doc, b.txt, c.doc adds only a.doc.
        if (name.empty() || ext.empty()) break;
        if (!EqualNoCase(ext, ".doc") && !EqualNoCase(ext, ".docx")) break;
        // One folder, taken from the first path, serves all the names, so the dropped files are
        // expected to come from the same place.
        if (folder.empty()) folder = p.substr(0, p.size() - name.size());
        // A directory can also be named like a document; it is skipped and the loop goes on.
        if (GetPathStatus(p).IsDirectory) continue;
        names.push_back(name);
        // Tested after the name is added, so the message comes as soon as the limit is reached;
        // the names gathered up to then are still listed.
        if (static_cast<int>(names.size()) == MaxFilesAtOnce) {
            MessageBoxById(static_cast<wxWindow*>(this), "", 30112, mb::Ok | mb::IconInformation);
            break;
        }
    }
    if (!names.empty()) AddFilesToList(folder, static_cast<int>(names.size()), names);
}

void CDocToTxt::RemoveRow(long row) {
    if (row < 0 || row >= list_->GetItemCount()) return;
    list_->DeleteItem(row);
    // Deleting a row leaves a gap in the number column, so the rows are numbered again.
    RenumberListRows(list_);
}

int CDocToTxt::ConvertListedFiles() {
    // Only the three values the job looks at are filled in. The output place reaches it as the
    // resolved outputFolder_, so Folder and FolderPath keep their defaults.
    DocToTxtSettings s;
    s.MakeTXT = makeTxt_->GetValue() ? 1 : 0;
    s.MakePDF = makePdf_->GetValue() ? 1 : 0;
    s.NoChange = noChange_->GetValue() ? 1 : 0;
    std::vector<std::string> paths;
    // Paths are collected in row order, so the row number given to the status callback is also the
    // row in the list.
    for (long i = 0; i < list_->GetItemCount(); ++i) paths.push_back(PathCell(list_, i, 2));
    DocToTxtJob job(s, outputFolder_);
    job.ConvertListedFiles(paths, [this](size_t row, const char* status) {
        list_->SetItem(static_cast<long>(row), 1, W(status));
        // The conversion runs inside the event handler, so normal repainting would wait until it
        // ends; Update draws the new status at once.
        list_->Update();
    });
    // Copied back because the job sets an empty folder from the first document, and OnStart needs
    // the result to show the folder.
    outputFolder_ = job.OutputFolder;
    count_ = job.Count;
    notMade_ = job.NotMade;
    return 1;
}

void CDocToTxt::OnStart() {
    wxWindow* self = this;
    Profile& p = App().GetProfile();
    DocToTxtSettings s;
    s.MakeTXT = makeTxt_->GetValue() ? 1 : 0;
    s.MakePDF = makePdf_->GetValue() ? 1 : 0;
    // Stored before the check below, so the tick marks are remembered even when both are off and
    // the start is refused.
    s.SaveGroup(p, DocToTxtSettings::MakeGroup);
    if (!makeTxt_->GetValue() && !makePdf_->GetValue()) {
        MessageBoxById(self, "変換して作成する", 30133, mb::Ok | mb::IconError);
        return;
    }
    s.Folder = folder_->Selected();
    s.NoChange = noChange_->GetValue() ? 1 : 0;
    s.SaveGroup(p, DocToTxtSettings::PlaceGroup);
    // This test comes before FolderPath is stored, so an empty box does not overwrite the path
    // saved earlier.
    if (folder_->SelectedPlace() == OutputFolderChooser::Place::Folder && folder_->FolderText().empty()) {
        std::string unused;
        folder_->Resolve(unused); // shows the refusal
        return;
    }
    s.FolderPath = folder_->FolderText();
    s.Save(p);
    // A refused folder ends the start here, with the dialog still open and nothing converted.
    if (!folder_->Resolve(outputFolder_)) return;

    AppState& app = App();
    count_ = notMade_ = 0;
    app.StartProcessingClock();
    {
        // The inner block ends the busy state before the processing time and the closing message
        // are shown.
        BusyScope busy(app.GetUi());
        ConvertListedFiles();
    }
    ShowProcessingTime(app);
    // count_ holds only files made in this run. If every output was already up to date it stays 0,
    // and the run ends in the last branch.
    if (count_ > 0 && notMade_ > 0) {
        // Some documents were not converted: how many files were and were not made.
        OfferToShowFolder(self, outputFolder_, FilesWritten{count_, notMade_});
    } else if (count_ > 0) {
        const std::string prefix = "変換処理件数 : " + std::to_string(count_) + "件\n";
        if (MessageBoxById(self, prefix, 30116, mb::YesNo | mb::IconQuestion) == mb::IdYes)
            OpenFolderInExplorer(self, outputFolder_ + PathSeparator());
    } else {
        MessageBoxById(self, "変換処理した件数は", 30147, mb::Ok | mb::IconError);
    }
    // All three outcomes close the dialog; only the refusals above return early and leave it open.
    EndModal(wxID_OK);
}

} // namespace dv

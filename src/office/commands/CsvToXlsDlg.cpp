/*
 * Lets the user choose where the workbooks go, how wide the columns are and how files are spread
 * over sheets, then runs a CsvToXlsJob. Both start buttons end in StartCsvToXls and differ only in
 * the source number: 0 asks for files, 1 takes the loaded data. The settings are stored before the
 * job runs. The dialog closes only after a successful conversion; otherwise it stays open for
 * another try.
 */
#include "office/commands/CsvToXlsDlg.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/Paths.h"
#include "document/WorkStore.h"
#include "office/commands/ConvertDlgWx.h"
#include "office/commands/CsvToXls.h"
#include "platform/WxText.h"
#include "view/MainStore.h"

namespace dv {

namespace {

const char* const kSection = "CsvToXls";
constexpr int kDataStartId = 1030;

} // namespace

CCsvToXls::CCsvToXls(wxWindow* parent)
    : CShoriDlgFrame(parent, W("ＣＳＶ⇒ＸＬＳ"),
                     Options{.Section = kSection, .StartLabel = W("CSVファイルを指定して開始(&G)")}) {
    wxBoxSizer* body = Body();
    folder_ =
        AddSourceOrFolderPair(this, body, "1 変換したXLSファイルの保存場所", "CSVファイルと同じ場所 (&1)");

    auto* widths = new wxStaticBoxSizer(wxHORIZONTAL, this, W("2 XLSの列幅"));
    widths_[0] = new wxRadioButton(widths->GetStaticBox(), wxID_ANY,
                                   W("セル内のテキストの幅に合せて自動調整する (&A)"), wxDefaultPosition,
                                   wxDefaultSize, wxRB_GROUP);
    widths_[1] = new wxRadioButton(widths->GetStaticBox(), wxID_ANY, W("調整しない (&B)"));
    widths->Add(widths_[0], 0, wxALL, 4);
    widths->Add(widths_[1], 0, wxALL, 4);
    body->Add(widths, 0, wxEXPAND | wxTOP | wxBOTTOM, 4);

    auto* making = new wxStaticBoxSizer(wxVERTICAL, this, W("3 XLSファイルへの書き込み方法"));
    const char* labels[3] = {"複数のXLSファイルの第1シートへ書き込む (&F)",
                             "1個のXLSファイルの第1シートへ書き込む (&L)",
                             "1個のXLSファイルの複数シートへ書き込む (&M)"};
    // Only the first button carries wxRB_GROUP, which makes the three exclude one another.
    for (int i = 0; i < 3; ++i) {
        makeTypes_[i] = new wxRadioButton(making->GetStaticBox(), wxID_ANY, W(labels[i]), wxDefaultPosition,
                                          wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        making->Add(makeTypes_[i], 0, wxALL, 2);
    }
    body->Add(making, 0, wxEXPAND | wxTOP | wxBOTTOM, 4);

    dataStart_ = new wxButton(this, kDataStartId, W("開始(&D)"));
    dataStart_->SetToolTip(W("読み込んでいるCSVデータをXLSファイルに変換します"));
    body->Add(dataStart_, 0, wxALIGN_RIGHT | wxTOP, 4);
    dataStart_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { StartCsvToXls(1); });
}

CCsvToXls::~CCsvToXls() = default;

bool CCsvToXls::InitShori() {
    CsvToXlsSettings s;
    s.Load(App().GetProfile());
    // The chooser's index runs opposite to the setting: XLSFolder 1 is entry 0, beside the CSV
    // files, and XLSFolder 0 is entry 1, the chosen folder.
    folder_->Select(s.XLSFolder ? 0 : 1);
    folder_->SetFolderText(s.FolderPath);
    widths_[s.AutoColumn ? 0 : 1]->SetValue(true);
    // MakeType is declared with the range 1 to 3, and this index depends on it: 3 selects
    // makeTypes_[2].
    makeTypes_[s.MakeType - 1]->SetValue(true);
    const WorkStore* store = MainStore();
    // The loaded data can be converted only if it has more than one field and is separated by
    // commas; TAB-separated data leaves the button disabled.
    dataStart_->Enable(store && store->IsLoaded() && store->FieldCount > 1 && App().FieldDelimiter == ",");
    Layout();
    Fit();
    return true;
}

bool CCsvToXls::StartCsvToXls(int source) {
    wxWindow* self = this;
    Profile& p = App().GetProfile();
    CsvToXlsSettings s;
    std::string output;
    int place = 0;
    if (!TakeOutputPlace(*folder_, place, output)) return false;
    s.XLSFolder = place == 0 ? 1 : 0;
    s.FolderPath = output;
    // Only the place group may be written here, because s still holds the defaults for the column
    // width and the writing method, not the user's choices.
    s.SaveGroup(p, CsvToXlsSettings::PlaceGroup);
    s.AutoColumn = widths_[0]->GetValue() ? 1 : 0;
    s.MakeType = makeTypes_[0]->GetValue() ? 1 : makeTypes_[1]->GetValue() ? 2 : 3;
    s.Save(p);

    CsvToXlsJob job(self, s, output);
    // Loaded data needs no file chooser, so the filter is null for source 1. The lambda uses job
    // by reference, and its OutputFolder is read again below.
    if (!RunConversion(
            this, source == 0 ? "CSVファイル(*.csv)|*.csv||" : nullptr,
            [&](const std::vector<std::string>& files) { return job.ConvertCsvToWorkbooks(source, files); }))
        return false;
    // The folder comes from the job and not from output, since the job fills in the source folder
    // when it was given an empty one.
    if (MessageBoxById(self, "", 30116, mb::YesNo | mb::IconQuestion) == mb::IdYes)
        OpenFolderInExplorer(self, job.OutputFolder + PathSeparator());
    EndModal(wxID_OK);
    return true;
}

} // namespace dv

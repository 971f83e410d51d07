/*
 * Builds controls, fills them from the profile and, on start, turns them back into an
 * XlsToCsvSettings for an XlsToCsvJob to run on. The constructor only creates the controls, and
 * InitShori gives them their stored values. A radio button's index in its array is the number kept
 * in the settings, so InitShori and OnStart both depend on the order of creation. OnStart saves as
 * it reads, so a start that stops halfway has already stored its earlier answers.
 */
#include "office/commands/XlsToCsvDlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "office/bridge/XlsSub.h"
#include "office/commands/ConvertDlgWx.h"
#include "office/commands/XlsToCsv.h"
#include "platform/PathNames.h"
#include "platform/WxText.h"

namespace dv {

namespace {

// Must stay the same text as the constant in XlsToCsv.cpp, under which the settings themselves are
// loaded and saved.
const char* const kSection = "XlsToCsv";

} // namespace

CXlsToCsv::CXlsToCsv(wxWindow* parent)
    : CShoriDlgFrame(parent, W("ＸＬＳ⇒ＣＳＶ"),
                     Options{.Section = kSection, .StartLabel = W("XLSファイルを指定して開始(&G)")}) {
    wxBoxSizer* body = Body();
    folder_ = AddSourceOrFolderPair(this, body, "1 変換したファイルの保存場所", "XLSファイルと同じ場所 (&1)");

    auto* method = new wxStaticBoxSizer(wxVERTICAL, this, W("2 変換方法"));
    wxWindow* mb = method->GetStaticBox();
    jobs_[0] =
        new wxRadioButton(mb, wxID_ANY, W("高速変換(&H)"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    method->Add(jobs_[0], 0, wxALL, 4);
    method->Add(new wxStaticText(mb, wxID_ANY, W("※ 第1シートの有効範囲のみを対象として変換します。")), 0,
                wxLEFT | wxBOTTOM, 24);
    jobs_[1] = new wxRadioButton(mb, wxID_ANY, W("範囲指定変換(&R)"));
    method->Add(jobs_[1], 0, wxALL, 4);

    auto* reading = new wxStaticBoxSizer(wxVERTICAL, mb, W("(1) XLSファイル読み取り時の設定"));
    wxWindow* rb = reading->GetStaticBox();
    range_ = std::make_unique<WorkbookRangeBoxes>(rb, reading, "全列範囲(&B)");
    spcBreak_ = new wxCheckBox(rb, wxID_ANY, W("空白行以下は無視する(&E)"));
    reading->Add(spcBreak_, 0, wxALL, 4);
    method->Add(reading, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);

    auto* making = new wxStaticBoxSizer(wxVERTICAL, mb, W("(2) ファイルの作成方法"));
    const char* makeLabels[3] = {"1シートからファイル1個を作成 (&T)",
                                 "XLSファイル1個からファイル1個を作成 (&M)",
                                 "全XLSファイルからファイル1個を作成 (&Y)"};
    // The order is that of MakeType: 0 per sheet, 1 per workbook, 2 one for all. Only the first
    // button carries wxRB_GROUP; on each of them it would split the choice into three groups.
    for (int i = 0; i < 3; ++i) {
        makeTypes_[i] = new wxRadioButton(making->GetStaticBox(), wxID_ANY, W(makeLabels[i]),
                                          wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        making->Add(makeTypes_[i], 0, wxALL, 2);
    }
    method->Add(making, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    body->Add(method, 0, wxEXPAND | wxTOP | wxBOTTOM, 4);

    auto* types = new wxStaticBoxSizer(wxHORIZONTAL, this, W("3 作成ファイルの種別"));
    fileTypes_[0] = new wxRadioButton(types->GetStaticBox(), wxID_ANY, W("CSV(コンマ区切り)ファイル (&U)"),
                                      wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    fileTypes_[1] = new wxRadioButton(types->GetStaticBox(), wxID_ANY, W("TSV(タブ区切り)ファイル (&V)"));
    types->Add(fileTypes_[0], 0, wxALL, 4);
    types->Add(fileTypes_[1], 0, wxALL, 4);
    body->Add(types, 0, wxEXPAND | wxTOP | wxBOTTOM, 4);
}

CXlsToCsv::~CXlsToCsv() = default;

bool CXlsToCsv::InitShori() {
    XlsToCsvSettings s;
    s.Load(App().GetProfile());
    folder_->Select(s.CSVFolder);
    folder_->SetFolderText(s.FolderPath);
    // Job, MakeType and FileType index the button arrays unchecked; this relies on Load keeping
    // them within the ranges given in XlsToCsvSettings::Settings.
    jobs_[s.Job]->SetValue(true);
    range_->Set(s.Range);
    spcBreak_->SetValue(s.SpcBreak != 0);
    makeTypes_[s.MakeType]->SetValue(true);
    fileTypes_[s.FileType]->SetValue(true);
    Layout();
    Fit();
    return true;
}

void CXlsToCsv::OnStart() {
    wxWindow* self = this;
    Profile& p = App().GetProfile();
    // Each value is saved as soon as it is read.
    XlsToCsvSettings s;
    std::string output;
    if (!TakeOutputPlace(*folder_, s.CSVFolder, output)) return;
    s.FolderPath = output;
    s.SaveGroup(p, XlsToCsvSettings::PlaceGroup);
    // An empty output stays empty, because Run takes that as the sign to use the first workbook's
    // folder; a lone separator would defeat the test.
    if (!output.empty()) output += PathSeparator();
    s.FolderPath = folder_->FolderText();
    s.Job = jobs_[1]->GetValue() ? 1 : 0;
    s.SaveGroup(p, XlsToCsvSettings::JobGroup);
    // A row is saved before its check, so a refused value is stored too; the return leaves the
    // dialog open.
    if (!range_->Read(self, s.Range, [&](int row) { s.SaveGroup(p, XlsToCsvSettings::RangeGroup + row); }))
        return;
    s.SpcBreak = spcBreak_->GetValue() ? 1 : 0;
    s.MakeType = makeTypes_[1]->GetValue() ? 1 : makeTypes_[2]->GetValue() ? 2 : 0;
    s.FileType = fileTypes_[1]->GetValue() ? 1 : 0;
    // Comes before the conversion, so the choices are kept even when RunConversion returns false.
    s.Save(p);

    XlsToCsvJob job(self, s, output);
    if (!RunConversion(this, "XLSファイル(*.xls, *.xlsx)|*.xls;*.xlsx||",
                       [&](const std::vector<std::string>& books) { return job.Run(books); }))
        return;
    // Read from the job, not from output, since Run may have filled in the folder itself.
    const std::string folder = TrimTrailingSeparators(job.OutputFolder);
    OfferToShowFolderAfterReading(self, folder, job.Books);
    EndModal(wxID_OK);
}

} // namespace dv

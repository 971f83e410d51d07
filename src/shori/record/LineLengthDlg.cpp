/*
 * Shows two dialogs that collect a record length and hand the work to the functions of
 * LineLength.h. Both load saved settings into their controls when set up, and on start read the
 * controls back, check them, save them and run. The length edit runs through RunShori on the main
 * store; the line-break dialog works on a file path, calls its worker directly and closes itself
 * with OK only after success.
 */
#include "shori/record/LineLengthDlg.h"

#include <algorithm>
#include <cstdio>

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/Paths.h"
#include "common/ToolFiles.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "platform/TempFiles.h"
#include "platform/WxText.h"
#include "shori/record/LineLength.h"
#include "view/MainStore.h"

namespace dv {

CLineLength::CLineLength(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("レコード長編集"),
                     {.Section = "LineLength", .Features = FontButton}) {
    wxStaticBoxSizer* g = AddGroup("1 編集方法：");
    wxWindow* box = g->GetStaticBox();
    longest_ = new wxRadioButton(box, 1003, WxFromUtf8("全てのレコードを最長行の長さと同じにする (&L)"),
                                 wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    g->Add(longest_, 0, wxALL, 3);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // Created without wxRB_GROUP, so it joins the group opened by longest_ and choosing one clears
    // the other.
    given_ = new wxRadioButton(box, 1005, WxFromUtf8("レコード長指定："));
    row->Add(given_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    length_ = MakeSpin(box, 1046, 1, MaxRecordBytes, 100);
    row->Add(length_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    row->Add(new wxStaticText(box, wxID_ANY, WxFromUtf8("ﾊﾞｲﾄ (1～30000)")), 0, wxALIGN_CENTER_VERTICAL);
    g->Add(row, 0, wxALL, 3);
}

bool CLineLength::InitShori() {
    LineLengthParams p;
    p.Load(App().GetProfile());
    (p.SetMax == 0 ? longest_ : given_)->SetValue(true);
    SetSpinRange(length_, 1, 30000);
    length_->SetValue(p.LineLen);
    return true;
}

void CLineLength::OnStart() {
    WorkStore& store = *MainStore();
    LineLengthParams p;
    p.SetMax = given_->GetValue() ? 1 : 0;
    p.LineLen = std::clamp(length_->GetValue(), 1, 30000);
    // Saved before the check, so the choice of method is kept even when the run is refused; the
    // length is stored only once the run goes ahead.
    p.SaveMethod(App().GetProfile());
    if (!LineLengthNeeded(store, this, p)) return;
    p.Save(App().GetProfile());
    RunShori([&] { return LineLengthWorker(store, this, p) == 1; });
}

CMakeLine::CMakeLine(wxWindow* parent, std::string input)
    : CShoriDlgFrame(parent, WxFromUtf8("改行を挿入して開く"),
                     {.Section = "MakeLine", .Features = FontButton}),
      input_(std::move(input)) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("1 レコード長：")), 0,
             wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    length_ = new wxTextCtrl(this, 1001, "", wxDefaultPosition, wxSize(90, -1));
    row->Add(length_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    row->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("バイト")), 0, wxALIGN_CENTER_VERTICAL);
    Body()->Add(row, 0, wxBOTTOM, 6);
    wxStaticBoxSizer* g = AddGroup("2 改行種別：");
    const char* labels[] = {"CR + LF", "LF", "CR"};
    const int ids[] = {1003, 1005, 1013};
    auto* kinds = new wxBoxSizer(wxHORIZONTAL);
    // The index of each button is the value of CRLF: 0 for CR LF, 1 for LF and 2 for CR. InitShori
    // selects by that index and OnStart maps back to it, so the order must not change.
    for (int i = 0; i < 3; ++i) {
        kinds_[i] = new wxRadioButton(g->GetStaticBox(), ids[i], labels[i], wxDefaultPosition, wxDefaultSize,
                                      i == 0 ? wxRB_GROUP : 0);
        kinds->Add(kinds_[i], 0, wxALL, 3);
    }
    g->Add(kinds);
    auto* previewRow = new wxBoxSizer(wxHORIZONTAL);
    auto* preview = new wxButton(this, 1022, WxFromUtf8("プレビュー(改行確認) (&P)"));
    previewRow->Add(preview, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    previewRow->Add(new wxStaticText(this, wxID_ANY, "(max 1,000)"), 0, wxALIGN_CENTER_VERTICAL);
    Body()->Add(previewRow, 0, wxBOTTOM, 4);
    preview_ = new wxTextCtrl(this, 1007, "", wxDefaultPosition, wxSize(420, 180), wxTE_MULTILINE);
    Body()->Add(preview_, 1, wxEXPAND);
    preview->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPreview(); });
}

bool CMakeLine::InitShori() {
    MakeLineParams p;
    p.Load(App().GetProfile());
    length_->ChangeValue(wxString::Format("%d", p.RecordL));
    kinds_[p.CRLF]->SetValue(true);
    // The first 1,000 bytes of the input, up to a zero byte.
    NativeFile in;
    char head[1000];
    // An open failure and a read failure both end as a negative count, so one check covers them; a
    // file under 1,000 bytes just gives a smaller count.
    const int64_t got = in.Open(GetShortPathIfLong(input_), NativeFile::Mode::Read)
                            ? in.ReadFullAt(0, head, sizeof head)
                            : -1;
    if (got < 0) {
        ShowOpenFailure(this, input_, in.LastError());
        return false;
    }
    const std::string text(head, std::find(head, head + got, '\0'));
    SetDataText(preview_, text);
    return true;
}

// Rewraps the text now in the box, not the file, so edits made there are used and another length
// can be tried on the same text. A length outside the range leaves the box as it is, without a
// message.
void CMakeLine::OnPreview() {
    const long n = ReadLengthWithoutCommas(length_->GetValue().ToStdString());
    if (n < 1 || n > MaxRecordBytes) return;
    SetDataText(preview_, PreviewLineBreaks(DataText(preview_), static_cast<size_t>(n)));
}

void CMakeLine::OnStart() {
    const std::string text = length_->GetValue().ToStdString();
    const long n = ReadLengthAtStart(text);
    // "-1" also reads as -1, so the text itself is tested to give an empty box its own message;
    // "abc" reads as 0 and gets the range message.
    if (n < 0 && text.empty()) {
        Refuse(30008, length_);
        return;
    }
    if (n < 1 || n > MaxRecordBytes) {
        char range[32];
        std::snprintf(range, sizeof range, "1 - %d\n", MaxRecordBytes);
        MessageBoxById(this, range, 30034, mb::Ok | mb::IconError);
        length_->SetFocus();
        return;
    }
    MakeLineParams p;
    p.RecordL = static_cast<int>(n);
    p.CRLF = kinds_[1]->GetValue() ? 1 : kinds_[2]->GetValue() ? 2 : 0;
    // Reached only with a length in range, so a refused one does not replace the saved value.
    p.Save(App().GetProfile());
    App().GetUi().BeginBusy();
    const int done = MakeLineFile(this, input_, p, output_);
    App().GetUi().EndBusy();
    // On failure the worker has already shown its message, and the dialog is not ended.
    if (done == 1) EndModal(wxID_OK);
}

} // namespace dv

/*
 * Builds the dialog that turns delimited data into plain text, fills it from the profile and
 * starts the conversion. The start handler copies the controls into a CsvToTxtOptions, has it
 * checked against the data's current delimiter, and passes it to ConvertDelimitedToText as the
 * worker of RunShori. The run asks for the delimiter to be detected again and refreshes the status
 * panes after the commit.
 */
#include "office/commands/CsvToTxtDlg.h"

#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "document/WorkStore.h"
#include "office/commands/CsvToTxt.h"
#include "platform/WxText.h"
#include "view/MainStore.h"

namespace dv {

CCsvToTxt::CCsvToTxt(wxWindow* parent, int mode)
    : CShoriDlgFrame(parent, W(mode == 1 ? "ＣＳＶ⇒ＴＸＴ" : "≪処理 4≫　ＴＳＶ ⇒ ＴＸＴ"),
                     Options{.Section = CsvToTxtOptions::Section}),
      Mode(mode) {
    wxBoxSizer* body = Body();
    auto* comma = new wxStaticBoxSizer(wxVERTICAL, this, W("1 フィールド区切り文字の処理："));
    wxWindow* cb = comma->GetStaticBox();
    comma_[0] =
        new wxRadioButton(cb, wxID_ANY, W("削除する (&A)"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    comma->Add(comma_[0], 0, wxALL, 4);
    auto* replace = new wxBoxSizer(wxHORIZONTAL);
    comma_[1] = new wxRadioButton(cb, wxID_ANY, W("右の文字に置換する (&B)"));
    moji_ = new wxTextCtrl(cb, wxID_ANY, "", wxDefaultPosition, wxSize(120, -1));
    replace->Add(comma_[1], 0, wxALIGN_CENTER_VERTICAL);
    replace->Add(moji_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    comma->Add(replace, 0, wxALL, 4);
    body->Add(comma, 0, wxEXPAND | wxTOP | wxBOTTOM, 4);
    // Typing a replacement text means replacing.
    moji_->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        comma_[1]->SetValue(true);
        // Skip passes the focus event on, so the text control still does its own focus handling.
        e.Skip();
    });

    auto* length = new wxStaticBoxSizer(wxVERTICAL, this, W("2 レコード長："));
    recMent_[0] =
        new wxRadioButton(length->GetStaticBox(), wxID_ANY, W("最長フィールドの長さに合せて調整する (&D)"),
                          wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    recMent_[1] = new wxRadioButton(length->GetStaticBox(), wxID_ANY, W("調整しない (&E)"));
    length->Add(recMent_[0], 0, wxALL, 4);
    length->Add(recMent_[1], 0, wxALL, 4);
    body->Add(length, 0, wxEXPAND | wxTOP | wxBOTTOM, 4);
}

bool CCsvToTxt::InitShori() {
    CsvToTxtOptions o;
    o.Load(App().GetProfile());
    // Comma 2 selects the second button and other values the first; RecMent is reversed, so 0
    // selects the second button.
    comma_[o.Comma == 2 ? 1 : 0]->SetValue(true);
    SetDataText(moji_, o.Moji);
    recMent_[o.RecMent != 0 ? 0 : 1]->SetValue(true);
    Layout();
    Fit();
    return true;
}

void CCsvToTxt::OnStart() {
    AppState& app = App();
    Profile& p = app.GetProfile();
    CsvToTxtOptions o;
    o.Comma = comma_[0]->GetValue() ? 1 : 2;
    o.RecMent = recMent_[0]->GetValue() ? 1 : 0;
    // Stored before the check, so a refused replacement text still leaves both choices remembered;
    // the text itself is stored only once it has passed.
    o.SaveChoices(p);
    o.Moji = DataText(moji_);
    // A non-zero result is the number of the message to show: replacing with an empty box gives
    // 30008, and the dialog stays open.
    if (const int refusal = CheckCsvToTxtOptions(o, app.FieldDelimiter)) {
        Refuse(refusal, moji_);
        return;
    }
    o.Save(p);
    WorkStore* store = MainStore();
    if (!store) return;
    RunOptions run;
    run.Recalc = true;
    run.Redetect = 1; // the text has no delimiter any more
    run.AfterCommit = [store] { store->UpdateStatusPanes(); };
    RunShori(
        [&] {
            // Only 1 counts as done; a stopped run or a failed read returns 0 and becomes Failed.
            return ConvertDelimitedToText(*store, this, o) == 1 ? WorkerOutcome::Done : WorkerOutcome::Failed;
        },
        run);
}

} // namespace dv

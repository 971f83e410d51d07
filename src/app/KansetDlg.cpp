/*
 * Builds two modal dialogs: one edits general settings, and a second, opened from it, edits five
 * rows of era data. Callers fill a dialog's public fields before ShowModal; wxWidgets then runs
 * TransferDataToWindow to load the controls, and on OK runs Validate and TransferDataFromWindow to
 * carry the input back into those fields. RunSystemSettings writes the accepted settings to the
 * profile and the application state. The era editor and the colour reset change the application
 * state directly from inside the open settings dialog, so cancelling that dialog afterwards does
 * not undo them.
 */
#include "app/KansetDlg.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "common/Message.h"
#include "platform/Cp932.h"
#include "platform/WxText.h"

namespace {

using dv::W;

// The parent window owns and deletes the label, as with every control created here by new, so
// callers may drop the pointer.
wxStaticText* Label(wxWindow* parent, const char* text) {
    return new wxStaticText(parent, wxID_ANY, W(text));
}

} // namespace

// The controls are created without the settings' values, because the public fields are assigned
// only after construction. An empty redrawGrid is allowed; it is tested before the call.
CKansetDlg::CKansetDlg(wxWindow* parent, std::function<void()> redrawGrid)
    : wxDialog(parent, wxID_ANY, W("システムの環境設定")), redrawGrid_(std::move(redrawGrid)) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    firstOpen_ = new wxCheckBox(this, 1024, W("1 起動時に前回のドキュメントを開く(&F)"));
    firstOpen_->SetToolTip(W(
        "チェックがあるときは\n最後に編集していたドキュメントを\nこのソフトの起動時にセットして表示します"));
    makeBackup_ = new wxCheckBox(this, 1037, W("2 上書き保存時、バックアップファイルを作成する(&B)"));
    makeBackup_->SetToolTip(W(
        "チェックがあるときは\nドキュメントを上書き保存時、同じ場所に\nファイル名に(back)を付けて直前のドキュ"
        "メントを保存します"));
    top->Add(firstOpen_, 0, wxALL, 6);
    top->Add(makeBackup_, 0, wxLEFT | wxRIGHT | wxBOTTOM, 6);

    auto* pane = new wxBoxSizer(wxHORIZONTAL);
    pane->Add(Label(this, "3 処理説明欄の背景色："), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    paneColour_ = new wxColourPickerCtrl(this, 1033);
    pane->Add(paneColour_);
    top->Add(pane, 0, wxALL, 6);

    auto* era = new wxBoxSizer(wxHORIZONTAL);
    era->Add(Label(this, "4 現在の元号"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
    era->Add(new wxButton(this, 1020, W("元号の管理(&G)")));
    top->Add(era, 0, wxALL, 6);

    auto* colours = new wxBoxSizer(wxHORIZONTAL);
    colours->Add(Label(this, "5 選択色などの設定"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
    colours->Add(new wxButton(this, 1017, W("デフォルトに戻す(&D)")));
    top->Add(colours, 0, wxALL, 6);

    auto* commaBox = new wxStaticBoxSizer(wxVERTICAL, this, W("6 読み込み時のコンマの置換"));
    // What stands inside the frame takes the static box as its parent, not the dialog, so that it
    // is stacked and drawn properly within the box.
    auto* commaCaption = new wxStaticText(
        commaBox->GetStaticBox(), wxID_ANY,
        W("ダブルクォーテーション(\")やシングルクォーテーション(')で囲まれた\n複数の列を一つの列として扱い、"
          "その中のコンマ(,)を\n下の文字に置換して読み込みます"));
    commaBox->Add(commaCaption, 0, wxALL, 4);
    auto* comma = new wxBoxSizer(wxHORIZONTAL);
    comma->Add(new wxStaticText(commaBox->GetStaticBox(), wxID_ANY, W("置換文字 :")), 0,
               wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    comma_ = new wxTextCtrl(commaBox->GetStaticBox(), 1001, "", wxDefaultPosition, wxSize(60, -1));
    comma_->SetToolTip(
        W("Excelなどで、桁区切りのある金額などが\n含まれるセルがあるシートを保存した\nCSVファイルを読み込む"
          "ときに、ご使用ください"));
    comma->Add(comma_);
    commaBox->Add(comma, 0, wxALL, 4);
    commaBox->Add(
        new wxStaticText(
            commaBox->GetStaticBox(), wxID_ANY,
            W("※ 空欄の場合は、コンマ(,)を除去します\n※ コンマ(,)を指定した場合は、上記の処理をせず、"
              "普通に読み込みます")),
        0, wxALL, 4);
    top->Add(commaBox, 0, wxEXPAND | wxALL, 6);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // The spacer takes up the spare width and pushes both buttons to the right. It works because
    // the row itself is added with wxEXPAND.
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, W("保存して終了(&S)")), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, W("中止(&C)")));
    top->Add(buttons, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);
    // Only the two extra buttons need handlers. wxDialog itself handles wxID_OK, by validating,
    // transferring and closing, and wxID_CANCEL, by closing without a transfer.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { RestoreDefaultColours(); }, 1017);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EditEras(); }, 1020);
    CentreOnParent();
}

bool CKansetDlg::TransferDataToWindow() {
    firstOpen_->SetValue(FirstOpen != 0);
    makeBackup_->SetValue(MakeBackup != 0);
    paneColour_->SetColour(dv::FromRef(PaneBkColour));
    // The field holds CP932 bytes while the control holds Unicode, so the text goes through UTF-8;
    // TransferDataFromWindow takes the same route backwards.
    comma_->SetValue(dv::WxFromUtf8(dv::Cp932ToUtf8(CommaText)));
    return true;
}

bool CKansetDlg::TransferDataFromWindow() {
    FirstOpen = firstOpen_->GetValue() ? 1 : 0;
    MakeBackup = makeBackup_->GetValue() ? 1 : 0;
    PaneBkColour = dv::ToRef(paneColour_->GetColour());
    CommaText = dv::Utf8ToCp932(dv::Utf8FromWx(comma_->GetValue()));
    return true;
}

// Acts on the application state at once after a yes, without waiting for OK. The colours must be
// loaded before the redraw, or the grid would be painted with the old ones.
void CKansetDlg::RestoreDefaultColours() {
    if (dv::MessageBoxById(this, "", 30164, dv::mb::YesNo | dv::mb::IconQuestion) != dv::mb::IdYes) return;
    dv::App().LoadColours(true);
    if (redrawGrid_) redrawGrid_();
}

void CKansetDlg::EditEras() {
    CGenKan dlg(this);
    // The editor works on a copy of the cells, which is handed back only on OK, so cancelling it
    // leaves the eras as they were.
    dlg.EraCells = dv::EraCellsOf(dv::App());
    if (dlg.ShowModal() == wxID_OK) dv::ApplyEraCells(dv::App(), dlg.EraCells);
}

void RunSystemSettings(wxWindow* parent, std::function<void()> redrawGrid) {
    dv::AppState& app = dv::App();
    dv::Profile& profile = app.GetProfile();
    CKansetDlg dlg(parent, std::move(redrawGrid));
    // The two flags are read from the profile, with 0 for a missing key, whereas the colour and
    // the replacement text come from the running application state.
    dlg.FirstOpen = profile.GetInt("SYS", "FirstOpen", 0);
    dlg.MakeBackup = profile.GetInt("SYS", "MakeBackup", 0);
    dlg.PaneBkColour = app.refRemBk;
    dlg.CommaText = app.CommaRep;
    // Leaving here on cancel keeps the profile and the four settings untouched, since all the
    // writes follow.
    if (dlg.ShowModal() != wxID_OK) return;
    profile.WriteInt("SYS", "FirstOpen", dlg.FirstOpen);
    profile.WriteInt("SYS", "MakeBackup", dlg.MakeBackup);
    profile.WriteInt("Last", "refRemBk", dlg.PaneBkColour);
    app.refRemBk = dlg.PaneBkColour;
    app.CommaRep = dlg.CommaText;
}

// ---- CGenKan --------------------------------------------------------------------

CGenKan::CGenKan(wxWindow* parent) : wxDialog(parent, wxID_ANY, W("元号管理")) {
    // Each table is indexed by row, so the order of the ids matters. Ids need to be unique only
    // within one dialog: 1017 is a text field here but a button in the settings dialog.
    static const int initialIds[5] = {1001, 1013, 1017, 1018, 1019};
    static const int dateIds[5] = {1025, 1028, 1029, 1030, 1031};
    static const int nameIds[5] = {1002, 1003, 1004, 1005, 1006};
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    auto* builtIn = new wxBoxSizer(wxHORIZONTAL);
    builtIn->Add(Label(this, "M\nT\nS\nH\nR"), 0, wxRIGHT, 12);
    builtIn->Add(Label(this, "1868/01/25         明治\n1912/07/30         大正\n1926/12/25         昭和\n"
                             "1989/01/08         平成\n2019/05/01         令和"));
    left->Add(builtIn, 0, wxALL, 8);
    left->Add(Label(this, "記号     最初の日           漢字"), 0, wxLEFT | wxTOP, 8);
    // Four columns with gaps of 4 and 6 pixels. Each pass of the loop must add exactly four items,
    // or the later rows would shift sideways.
    auto* grid = new wxFlexGridSizer(4, 4, 6);
    for (int r = 0; r < 5; ++r) {
        grid->Add(Label(this, std::to_string(r + 1).c_str()), 0, wxALIGN_CENTER_VERTICAL);
        initial_[static_cast<size_t>(r)] =
            new wxTextCtrl(this, initialIds[r], "", wxDefaultPosition, wxSize(40, -1));
        date_[static_cast<size_t>(r)] =
            new wxDatePickerCtrl(this, dateIds[r], wxDefaultDateTime, wxDefaultPosition, wxDefaultSize,
                                 wxDP_DROPDOWN | wxDP_SHOWCENTURY);
        name_[static_cast<size_t>(r)] =
            new wxTextCtrl(this, nameIds[r], "", wxDefaultPosition, wxSize(70, -1));
        grid->Add(initial_[static_cast<size_t>(r)]);
        grid->Add(date_[static_cast<size_t>(r)]);
        grid->Add(name_[static_cast<size_t>(r)]);
    }
    left->Add(grid, 0, wxALL, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* help = new wxBitmapButton(this, 1024, wxArtProvider::GetBitmap(wxART_HELP, wxART_BUTTON));
    buttons->Add(help, 0, wxRIGHT, 12);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, W("保存して終了(&S)")), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, W("中止(&C)")));
    left->Add(buttons, 0, wxEXPAND | wxALL, 8);
    top->Add(left, 0, wxEXPAND);

    // The separator and the help text share one panel, so showing or hiding that panel moves both
    // together.
    auto* helpPanel = new wxPanel(this);
    auto* helpSizer = new wxBoxSizer(wxHORIZONTAL);
    helpSizer->Add(new wxStaticLine(helpPanel, 1020, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL), 0,
                   wxEXPAND | wxRIGHT, 8);
    helpSizer->Add(
        new wxStaticText(
            helpPanel, wxID_ANY,
            W("【ヘルプ】\n\n新元号の登録方法\n・「記号」は、半角英字1バイトで入力してください。\n"
              "・その元号の最初の日をカレンダーから選択してセットしてください。\n"
              "※ 日付の右側の▼をクリックするとカレンダーが表示されます。\n"
              "・「漢字」は、漢字2文字で入力してください。\n"
              "・削除したいときは、「記号」を空欄にしてください。\n\n≪ご注意≫\n"
              "　新元号の追加は、1から順にご登録ください。\n"
              "　5回の元号変更まで、プログラムを修正することなく、ここでの設定\nのみでご対応いただけます。")),
        0, wxALL, 8);
    helpPanel->SetSizer(helpSizer);
    helpPane_ = helpPanel;
    top->Add(helpPanel, 0, wxEXPAND);
    // Hidden before the first fit: the dialog opens at its narrow size, centred as such.
    helpPane_->Hide();
    // This also fixes the dialog's minimum size. Taken while the help is hidden, it is the narrow
    // size, which lets ToggleHelp shrink the dialog back again.
    SetSizerAndFit(top);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { ToggleHelp(); }, 1024);
    CentreOnParent();
}

// The cells lie flat, three to a row: initial, first day, name. Row 1, counted from 0, therefore
// uses cells 3, 4 and 5. The first empty initial ends the list, and the rows from there on keep
// their initial controls.
bool CGenKan::TransferDataToWindow() {
    for (int r = 0; r < 5; ++r) {
        const std::string& initial = EraCells[static_cast<size_t>(r * 3)];
        if (initial.empty()) break;
        initial_[static_cast<size_t>(r)]->SetValue(dv::WxFromUtf8(dv::Cp932ToUtf8(initial)));
        name_[static_cast<size_t>(r)]->SetValue(
            dv::WxFromUtf8(dv::Cp932ToUtf8(EraCells[static_cast<size_t>(r * 3 + 2)])));
        const std::string& day = EraCells[static_cast<size_t>(r * 3 + 1)];
        // The texts are already set at this point, so a row whose day is not eight characters long
        // still shows them; only its date picker keeps the value it was created with.
        if (day.size() != 8) continue;
        const int y = std::atoi(day.substr(0, 4).c_str()), m = std::atoi(day.substr(4, 2).c_str()),
                  d = std::atoi(day.substr(6, 2).c_str());
        // wxDateTime must not be built from an impossible date, so the day is checked against the
        // length of that month in that year. "20190501" gives 2019, 5 and 1 and passes; "20190230"
        // is skipped. Month counts from 0, hence m - 1.
        if (m < 1 || m > 12 || d < 1 || d > wxDateTime::GetNumberOfDays(wxDateTime::Month(m - 1), y))
            continue;
        date_[static_cast<size_t>(r)]->SetValue(
            wxDateTime(static_cast<wxDateTime::wxDateTime_t>(d), wxDateTime::Month(m - 1), y));
    }
    return true;
}

// Reads all five rows back from the controls, in the same CP932 and year-month-day form that
// TransferDataToWindow expects, and has them checked together. EraCells is replaced only when the
// rows are accepted, so a refusal leaves the earlier cells intact.
bool CGenKan::Validate() {
    std::array<dv::EraRowInput, 5> rows;
    for (size_t r = 0; r < 5; ++r) {
        rows[r].Initial = dv::Utf8ToCp932(dv::Utf8FromWx(initial_[r]->GetValue()));
        const wxDateTime day = date_[r]->GetValue();
        rows[r].FirstDay = day.IsValid() ? dv::Utf8FromWx(day.Format("%Y%m%d")) : std::string();
        rows[r].Name = dv::Utf8ToCp932(dv::Utf8FromWx(name_[r]->GetValue()));
    }
    dv::EraCells cells;
    const dv::EraRefusal refusal = dv::ValidateEraRows(rows, cells);
    if (refusal.MessageId != 0) {
        dv::MessageBoxById(this, "", refusal.MessageId, dv::mb::IconError);
        const size_t r = static_cast<size_t>(refusal.Row);
        // The refusal's row counts from 0 and its column follows the cell order: 0 initial, 1
        // date, otherwise name. The casts give the branches one common pointer type, which the
        // conditional operator needs.
        wxWindow* control = refusal.Column == 0   ? static_cast<wxWindow*>(initial_[r])
                            : refusal.Column == 1 ? static_cast<wxWindow*>(date_[r])
                                                  : static_cast<wxWindow*>(name_[r]);
        control->SetFocus();
        return false;
    }
    EraCells = cells;
    return true;
}

void CGenKan::ToggleHelp() {
    HelpShown = !HelpShown;
    helpPane_->Show(HelpShown);
    // A hidden panel takes no room in the sizer, so fitting again widens the dialog when the help
    // appears and narrows it when it goes.
    Fit();
}

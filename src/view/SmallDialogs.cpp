/*
 * Holds three small entry dialogs for a date, a number and a text, which start from values kept in
 * the profile. The date and text dialogs are complete after construction and write their entry
 * back to the profile when confirmed. The number dialog depends on EntryMode, so ShowModal first
 * runs PrepareShow to set its limits, title and prompt, and may end there without opening. On OK,
 * wxDialog calls TransferDataFromWindow, which is where each dialog hands over its entry.
 */
#include "view/SmallDialogs.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/datectrl.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/Paths.h"
#include "platform/Cp932.h"
#include "platform/PathNames.h"
#include "platform/WxText.h"
#include "view/ShoriDlgFrame.h"
#include "view/TargetRange.h"

namespace dv {
namespace {

// The standard ids let wxDialog handle closing by itself: wxID_OK validates and transfers the data
// first, wxID_CANCEL does not. The buttons belong to parent, and the caller must add the returned
// row to a sizer.
wxSizer* ButtonRow(wxWindow* parent, const char* okLabel) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(parent, wxID_OK, WxFromUtf8(okLabel));
    ok->SetDefault();
    row->Add(ok, 0, wxRIGHT, 6);
    row->Add(new wxButton(parent, wxID_CANCEL, WxFromUtf8("中止(&C)")));
    return row;
}

constexpr int kCopyLimit = 5000000; // records a copy or a serial number may reach

} // namespace

// --- CDateDlg ---------------------------------------------------------------

CDateDlg::CDateDlg(wxWindow* parent) : wxDialog(parent, wxID_ANY, WxFromUtf8("基準日の指定")) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    picker_ = new wxDatePickerCtrl(this, 1025, wxDateTime::Today(), wxDefaultPosition, wxDefaultSize,
                                   wxDP_DROPDOWN | wxDP_SHOWCENTURY);
    top->Add(picker_, 0, wxEXPAND | wxALL, 10);
    top->Add(ButtonRow(this, "決定(&S)"), 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(top);
    CentreOnParent();
    const wxDateTime stored = ParseYmd(App().GetProfile().GetString("DateDlg", "YMD", ""));
    // A missing or unusable stored date leaves the picker on today.
    if (stored.IsValid()) picker_->SetValue(stored);
}

// Accepts exactly eight digits and returns an invalid wxDateTime for anything else. "20240229"
// gives 29 February 2024, while "20230229" is refused because that month has 28 days. The digit
// test comes first so that std::stoi cannot throw.
wxDateTime CDateDlg::ParseYmd(const std::string& ymd) {
    if (ymd.size() != 8 || !std::all_of(ymd.begin(), ymd.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return wxDateTime();
    const int y = std::stoi(ymd.substr(0, 4)), m = std::stoi(ymd.substr(4, 2)),
              d = std::stoi(ymd.substr(6, 2));
    if (y < 1 || m < 1 || m > 12 || d < 1) return wxDateTime();
    // wxDateTime months start at 0 for January.
    const auto month = static_cast<wxDateTime::Month>(m - 1);
    // Checked before construction, because wxDateTime asserts on a day the month does not have.
    if (d > wxDateTime::GetNumberOfDays(month, y)) return wxDateTime();
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(d), month, y);
}

bool CDateDlg::TransferDataFromWindow() {
    SelectedDate = picker_->GetValue();
    // The format gives the same eight digits that ParseYmd reads at the next opening.
    if (SelectedDate.IsValid())
        App().GetProfile().WriteString("DateDlg", "YMD", Utf8FromWx(SelectedDate.Format("%Y%m%d")));
    return true;
}

// --- CRecMentDlg ------------------------------------------------------------

CRecMentDlg::CRecMentDlg(wxWindow* parent) : wxDialog(parent, wxID_ANY, WxFromUtf8("最上段レコード指定")) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    prompt_ = new wxStaticText(this, 1000, WxFromUtf8("最上段レコード№："));
    edit_ = new wxTextCtrl(this, 1001, "", wxDefaultPosition, wxSize(120, -1), wxTE_RIGHT);
    spin_ = new wxSpinButton(this, 1046, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL | wxSP_ARROW_KEYS);
    auto* maxButton =
        new wxButton(this, 1017, WxFromUtf8("最大"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    maxButton->SetToolTip(WxFromUtf8("入力できる最大の数をセットします"));
    row->Add(prompt_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    row->Add(edit_, 0, wxALIGN_CENTER_VERTICAL);
    row->Add(spin_, 0, wxEXPAND);
    row->Add(maxButton, 0, wxEXPAND | wxLEFT, 4);
    top->Add(row, 0, wxALL, 10);
    range_ = new wxStaticText(this, 1029, WxFromUtf8("(1～500,000)"));
    top->Add(range_, 0, wxLEFT | wxRIGHT, 10);
    top->Add(ButtonRow(this, "開始(&G)"), 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizerAndFit(top);
    CentreOnParent();

    spin_->Bind(wxEVT_SPIN, [this](wxSpinEvent& e) { SetNumber(e.GetPosition()); });
    // The handler reads EntryMaximum when clicked, so it uses the limit that PrepareShow sets
    // after construction.
    maxButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SetNumber(EntryMaximum); });
}

// The text is the value that counts, since Number reads only edit_. The spin button follows just
// within its range, and ChangeValue sends no text event.
void CRecMentDlg::SetNumber(long n) {
    if (n >= spin_->GetMin() && n <= spin_->GetMax()) spin_->SetValue(static_cast<int>(n));
    edit_->ChangeValue(wxString::Format("%ld", n));
}

// "1,234" gives 1234, "-5" gives -5, "12x3" stops at 12, and an empty entry gives 0.
long CRecMentDlg::Number() const {
    // Leading sign and digits; separators and blanks are ignored, anything else ends it.
    long long v = 0;
    bool negative = false, any = false;
    for (wxUniChar c : edit_->GetValue()) {
        if (c == ',' || c == ' ') continue;
        if (!any && !negative && c == '-') {
            negative = true;
            continue;
        }
        if (c < '0' || c > '9') break;
        any = true;
        // Capping after each digit keeps v * 10 from overflowing, however many digits are typed.
        v = std::min<long long>(v * 10 + (c.GetValue() - '0'), 1LL << 40);
    }
    return static_cast<long>(negative ? -v : v);
}

// Sets up the dialog for EntryMode once; a further call returns at once and does not repeat the
// question. False means the user declined to take all records.
bool CRecMentDlg::PrepareShow() {
    if (prepared_) return true;
    prepared_ = true;
    AppState& app = App();
    ShoriFrameLink& link = FrameLink();
    switch (EntryMode) {
    case 1:
        EntryMaximum = link.RecordCount();
        SetTitle(WxFromUtf8("最上段レコード指定"));
        prompt_->SetLabel(WxFromUtf8("最上段レコード№："));
        break;
    case 2: {
        int selected;
        if (link.SelFirstRecord() == -1) {
            if (MessageBoxById(static_cast<wxWindow*>(this), "", 30324, mb::YesNo | mb::IconQuestion) !=
                mb::IdYes)
                return false;
            // This changes the grid's own selection, which stays in place even if the dialog is
            // then cancelled.
            link.SetSelRecords(0, link.RecordCount() - 1);
            link.RedrawGrid();
            selected = link.RecordCount();
        } else {
            selected = link.SelLastRecord() - link.SelFirstRecord() + 1;
        }
        // Without records there is nothing to copy; keep the bound finite.
        EntryMaximum = kCopyLimit / std::max(1, selected);
        const int n = app.CurrentShoriNo;
        const std::string name = n >= 0 ? link.ProcessingName(n) : std::string();
        // A negative CurrentShoriNo gives an empty name and so the general title. The number shown
        // is one-based.
        SetTitle(name.empty() ? WxFromUtf8("レコード指定回数複写")
                              : wxString::Format(WxFromUtf8("≪処理 %d≫　%s"), n + 1, WxFromUtf8(name)));
        prompt_->SetLabel(WxFromUtf8("複写回数："));
        break;
    }
    case 3:
        EntryMaximum = kCopyLimit;
        SetTitle(WxFromUtf8("一連番号の最初の数字指定"));
        prompt_->SetLabel(WxFromUtf8("一連番号の最初の数字："));
        break;
    // Any other mode keeps the constructor's texts and gets no limits from here.
    default:
        return true;
    }
    // The upper end is raised to the lower bound if needed, so the spin range is never inverted,
    // for example when there are no records.
    spin_->SetRange(LowerBound(), std::max(LowerBound(), EntryMaximum));
    const int pos = std::max(app.GetProfile().GetInt("RecMent", "Pos", 1), 1);
    // A remembered position of 300 with a maximum of 25 starts at 25.
    SetNumber(std::min(EntryMaximum, pos));
    range_->SetLabel(
        wxString::Format(WxFromUtf8("(%d～%s)"), LowerBound(), WxFromUtf8(GroupDigits(EntryMaximum))));
    // The constructor fitted the dialog, and fixed its smallest size, to its first prompt:
    // measure the texts again and fit anew before centring, so it is not narrowed once placed.
    prompt_->SetInitialSize();
    range_->SetInitialSize();
    SetMinSize(wxDefaultSize);
    GetSizer()->SetSizeHints(this);
    CentreOnParent();
    return true;
}

// Preparing before the base call lets a refusal count as Cancel without the window appearing.
int CRecMentDlg::ShowModal() {
    if (!PrepareShow()) return wxID_CANCEL;
    return wxDialog::ShowModal();
}

bool CRecMentDlg::TransferDataFromWindow() {
    // Out-of-range numbers are adjusted, not refused, so OK still closes the dialog. The maximum
    // is applied last and wins if it lies below the lower bound.
    long p = std::max<long>(Number(), LowerBound());
    EntryResult = static_cast<int>(std::min<long>(p, EntryMaximum));
    return true;
}

// --- CTextInsDlg ------------------------------------------------------------

CTextInsDlg::CTextInsDlg(wxWindow* parent) : wxDialog(parent, wxID_ANY, "") {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("挿入文字列：")), 0,
             wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    edit_ = new wxTextCtrl(this, 1001, "", wxDefaultPosition, wxSize(300, -1));
    row->Add(edit_, 1, wxEXPAND);
    top->Add(row, 0, wxEXPAND | wxALL, 10);
    auto* names = new wxBoxSizer(wxHORIZONTAL);
    names->Add(new wxButton(this, 1017, WxFromUtf8("現在のファイル名セット(&F)")), 0, wxRIGHT, 6);
    names->Add(new wxButton(this, 1018, WxFromUtf8("現在のフォルダ名セット(&D)")));
    top->Add(names, 0, wxLEFT | wxRIGHT, 10);
    top->Add(ButtonRow(this, "開始(&S)"), 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizerAndFit(top);
    CentreOnParent();

    // The profile keeps this text in CP932 while the control holds Unicode, so it passes through
    // UTF-8 here and again when it is saved.
    edit_->ChangeValue(WxFromUtf8(Cp932ToUtf8(App().GetProfile().GetString("TextIns", "Text", ""))));
    // Button events travel up to the dialog, so binding by id needs no pointer to the button. Both
    // handlers replace the whole entry and read the document path at the click.
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            edit_->ChangeValue(WxFromUtf8(FileNameForInsert(FrameLink().DocumentPath())));
        },
        1017);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            edit_->ChangeValue(WxFromUtf8(FolderNameForInsert(FrameLink().DocumentPath())));
        },
        1018);
}

std::string CTextInsDlg::FileNameForInsert(const std::string& path) {
    return NameOf(path);
}

// On Windows "C:\data\list.csv" loses its drive, leaving the folder part "\data\"; without the
// final separator, its last name is "data". The empty check must precede pop_back, which needs at
// least one character.
std::string CTextInsDlg::FolderNameForInsert(const std::string& path) {
    std::string rest = path;
#ifdef _WIN32
    // A drive letter is not a folder name.
    if (size_t colon = rest.find(':'); colon != std::string::npos) rest = rest.substr(colon + 1);
#endif
    std::string folder, base, ext;
    SplitPathParts(rest, folder, base, ext);
    if (folder.empty()) return rest; // no folder at all: the text as it is
    folder.pop_back();               // the separator after the folder
    return NameOf(folder);
}

// The entry is handed over through the profile alone; no member receives it.
bool CTextInsDlg::TransferDataFromWindow() {
    App().GetProfile().WriteString("TextIns", "Text", Utf8ToCp932(Utf8FromWx(edit_->GetValue())));
    return true;
}

} // namespace dv

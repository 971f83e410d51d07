/*
 * Shows the random data dialog, checks and stores what the user chose, and runs the generation
 * over the open data. The constructor only builds the controls, with one options page for each
 * group of kinds in a book without tabs; InitShori then fills them from the profile. OnStart goes
 * the other way: it collects the controls into a MakeRandOptions, with ReadKindOptions reading
 * just the chosen kind, generates the values, and merges them in a run that leaves the dialog
 * open. Button and item positions double as the stored option values, so the order in which
 * controls are created matters.
 */
#include "shori/field/RandDlg.h"

#include <algorithm>
#include <new>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/radiobut.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>
#include <wx/utils.h>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/Tables.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"
#include "platform/WxText.h"
#include "shori/field/DateTimeFormWx.h"
#include "view/ListCtrl.h"
#include "view/MainStore.h"

namespace dv {

namespace {

// The kind buttons: identifier and caption, in the order of "MakeData".
constexpr int kKindIds[RandKindCount] = {1085, 1003, 1005, 1013, 1008, 1016, 1021, 1011, 1030, 1014, 1018};
// Parallel to kKindIds and RandomKind: position k is the value stored as "MakeData", so the three
// must be reordered together.
constexpr const char* kKindLabels[RandKindCount] = {"年月日",     "時刻",       "年月日・時刻",  "氏名",
                                                    "生年月日",   "住所",       "電話番号",      "数字",
                                                    "IPアドレス", "パスワード", "メールアドレス"};

// The parent window owns the label and deletes it, as it does the other controls created here with
// new.
wxStaticText* Label(wxWindow* parent, const char* text) {
    return new wxStaticText(parent, wxID_ANY, WxFromUtf8(text));
}

// A row of radio buttons (a group of their own) in `row`.
template <size_t N>
void RadioRow(wxWindow* parent, wxSizer* row, const int (&ids)[N], const char* const (&labels)[N],
              std::array<wxRadioButton*, N>& buttons) {
    // The position of a button is the option value that Checked returns and Check takes, so ids
    // and labels must follow the order of the stored setting.
    for (size_t i = 0; i < N; ++i) {
        buttons[i] = new wxRadioButton(parent, ids[i], WxFromUtf8(labels[i]), wxDefaultPosition,
                                       wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        row->Add(buttons[i], 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    }
}

// A negative index, meaning that no button is checked, becomes 0, the first choice.
template <size_t N> int Checked(const std::array<wxRadioButton*, N>& buttons) {
    return std::max(0, GetCheckedRadioIndex(buttons.data(), static_cast<int>(N)));
}

// An index outside the row checks the nearest end, so there is always a button to set and the
// array access stays in bounds.
template <size_t N> void Check(const std::array<wxRadioButton*, N>& buttons, int index) {
    buttons[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(N) - 1))]->SetValue(true);
}

int Flag(const wxCheckBox* box) {
    return box->GetValue() ? 1 : 0;
}

// Accepts null because some windows are looked up by identifier, and FindWindow returns null when
// there is no such window.
void Tip(wxWindow* w, const char* text) {
    if (w) w->SetToolTip(WxFromUtf8(text));
}

wxBoxSizer* Row() {
    return new wxBoxSizer(wxHORIZONTAL);
}

} // namespace

CRandDlg::CRandDlg(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("ランダムデータ作成"),
                     {.Section = "MakeRand",
                      .Features = FontButton | ViewScroll | UndoRedo,
                      .PreTranslate = PreTranslateKind::FilterFirst}) {
    // The dialog stays open beside the grid while the user fills column after column, so
    // it is kept small: the kinds in a list, and only the options of the chosen kind.

    // 1: the target field and where the values go.
    wxStaticBoxSizer* g1 = AddGroup("1 対象フィールド");
    wxWindow* box1 = g1->GetStaticBox();
    wxBoxSizer* row = Row();
    // The upper limit is provisional; InitShori and OnStart set the range to the fields the data
    // really has.
    field_ = MakeSpin(box1, 1046, 1, 1, 1, MaxFields);
    row->Add(field_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 16);
    RadioRow(box1, row, {1059, 1080, 1082}, {"左に挿入", "上書き", "右に挿入"}, makeField_);
    g1->Add(row, 0, wxALL, 3);

    // 2: the kinds on the left, the options of the checked one on the right.
    wxStaticBoxSizer* g2 = AddGroup("2 作成データ");
    wxWindow* box2 = g2->GetStaticBox();
    auto* columns = Row();
    auto* kinds = new wxBoxSizer(wxVERTICAL);
    columns->Add(kinds, 0, wxRIGHT, 12);
    g2->Add(columns, 0, wxALL, 3);
    // All the kind buttons are created in one run under the same parent, and only the first opens
    // a group, so they exclude each other and no other row.
    for (int k = 0; k < RandKindCount; ++k) {
        wxRadioButton* b = new wxRadioButton(box2, kKindIds[k], WxFromUtf8(kKindLabels[k]), wxDefaultPosition,
                                             wxDefaultSize, k == 0 ? wxRB_GROUP : 0);
        makeData_[static_cast<size_t>(k)] = b;
        kinds->Add(b, 0, wxTOP | wxBOTTOM, 2);
        b->Bind(wxEVT_RADIOBUTTON, [this, k](wxCommandEvent&) { ShowKindOptions(k); });
    }
    // A simple book has no tabs of its own, so the page changes only when ShowKindOptions asks for
    // it.
    book_ = new wxSimplebook(box2);
    columns->Add(book_, 0, wxEXPAND);
    // A click on an option makes its kind the chosen one.
    auto select = [this](int kind) { return [this, kind](wxEvent&) { SelectMakeData(kind); }; };
    // The page count before adding is the index the new page will get. The three date and time
    // kinds therefore share page 0, names get page 1, and mail addresses, added last, get page 8.
    // ShowKindOptions depends on this map, so each kind must be passed to exactly one call.
    auto addPage = [this](wxWindow* page, std::initializer_list<int> kindsOfPage) {
        for (int k : kindsOfPage) kindPage_[static_cast<size_t>(k)] = static_cast<int>(book_->GetPageCount());
        book_->AddPage(page, wxEmptyString);
    };

    // Dates and times: the panels shared with the date and time series, on one page for
    // the three kinds that use them.
    {
        auto* page = new wxPanel(book_);
        auto* col = new wxBoxSizer(wxVERTICAL);
        dates_ = new DateFormPanel(page, 1125);
        times_ = new TimeFormPanel(page);
        col->Add(dates_, 0);
        col->Add(new wxStaticLine(page), 0, wxEXPAND | wxTOP | wxBOTTOM, 4);
        col->Add(times_, 0);
        col->Add(Label(page, "※ 年月日と時刻を同時作成します。作成条件は「年月日」と「時刻」を使用"), 0,
                 wxTOP, 6);
        page->SetSizer(col);
        addPage(page, {RandDates, RandTimes, RandDateTimes});
    }
    // The handlers made by select take a plain wxEvent, so the same lambda can be bound to date,
    // time, radio, check box, choice and spin events.
    dates_->StartPicker()->Bind(wxEVT_DATE_CHANGED, select(RandDates));
    dates_->EndPicker()->Bind(wxEVT_DATE_CHANGED, select(RandDates));
    dates_->EraButtons()[0]->Bind(wxEVT_RADIOBUTTON, select(RandDates));
    dates_->EraButtons()[1]->Bind(wxEVT_RADIOBUTTON, select(RandDates));
    times_->StartPicker()->Bind(wxEVT_TIME_CHANGED, select(RandTimes));
    times_->EndPicker()->Bind(wxEVT_TIME_CHANGED, select(RandTimes));
    for (wxRadioButton* b : times_->SwitchButtons()) b->Bind(wxEVT_RADIOBUTTON, select(RandTimes));
    times_->SecondsBox()->Bind(wxEVT_CHECKBOX, select(RandTimes));

    // Names.
    {
        auto* panel = new wxPanel(book_);
        auto* col = new wxBoxSizer(wxVERTICAL);
        wxBoxSizer* r1 = Row();
        RadioRow(panel, r1, {1084, 1086, 1087}, {"男性", "女性", "両方"}, seibetu_);
        col->Add(r1, 0, wxBOTTOM, 4);
        wxBoxSizer* r2 = Row();
        asSample_ = new wxCheckBox(panel, 1088, WxFromUtf8("サンプルらしく"));
        addRubi_ = new wxCheckBox(panel, 1058, WxFromUtf8("ふりがな付き"));
        addSex_ = new wxCheckBox(panel, 1089, WxFromUtf8("性別付き"));
        sexType_ = new wxChoice(panel, 1073);
        // The item position is stored as SexType: 0, 1 and 2 in this order.
        for (const char* t : {"M / F", "男性/女性", "男 / 女"}) sexType_->Append(WxFromUtf8(t));
        for (wxWindow* w : std::initializer_list<wxWindow*>{asSample_, addRubi_, addSex_, sexType_})
            r2->Add(w, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
        col->Add(r2, 0, wxBOTTOM, 4);
        wxBoxSizer* r3 = Row();
        r3->Add(Label(panel, "(苗字と名前の区切り)"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
        RadioRow(panel, r3, {1096, 1097, 1098, 1099},
                 {"区切らない", "全角スペース", "半角スペース", "分割する"}, sepaName_);
        col->Add(r3, 0);
        panel->SetSizer(col);
        addPage(panel, {RandNames});
        for (wxRadioButton* b : seibetu_) b->Bind(wxEVT_RADIOBUTTON, select(RandNames));
        for (wxRadioButton* b : sepaName_) b->Bind(wxEVT_RADIOBUTTON, select(RandNames));
        for (wxCheckBox* b : {asSample_, addSex_, addRubi_}) b->Bind(wxEVT_CHECKBOX, select(RandNames));
        Tip(asSample_, "チェックがあるときは、名前が\n見本であることが分かるように\n漢数字などを使用します");
        Tip(sepaName_[3], "名前を苗字の次のフィールドにセットします");
    }

    // Birth dates.
    {
        auto* panel = new wxPanel(book_);
        auto* col = new wxBoxSizer(wxVERTICAL);
        wxBoxSizer* r1 = Row();
        barth1_ = MakeSpin(panel, 1061, 0, 140, 0);
        barth2_ = MakeSpin(panel, 1063, 0, 140, 0);
        r1->Add(barth1_, 0, wxALIGN_CENTER_VERTICAL);
        r1->Add(Label(panel, "歳～"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
        r1->Add(barth2_, 0, wxALIGN_CENTER_VERTICAL);
        r1->Add(Label(panel, "歳 (0～140)"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
        col->Add(r1, 0, wxBOTTOM, 4);
        wxBoxSizer* r2 = Row();
        RadioRow(panel, r2, {1064, 1065}, {"西暦", "和暦"}, barthSw_);
        addNenrei_ = new wxCheckBox(panel, 1083, WxFromUtf8("年齢付き"));
        r2->Add(addNenrei_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
        col->Add(r2, 0);
        panel->SetSizer(col);
        addPage(panel, {RandBirthdays});
        for (wxSpinCtrl* s : {barth1_, barth2_}) s->Bind(wxEVT_SPINCTRL, select(RandBirthdays));
        for (wxRadioButton* b : barthSw_) b->Bind(wxEVT_RADIOBUTTON, select(RandBirthdays));
        addNenrei_->Bind(wxEVT_CHECKBOX, select(RandBirthdays));
    }

    // Addresses.
    {
        auto* panel = new wxPanel(book_);
        auto* col = new wxBoxSizer(wxVERTICAL);
        wxBoxSizer* r1 = Row();
        fuKen_ = new wxChoice(panel, 1067);
        fuKen_->Append(WxFromUtf8("00すべての都道府県"));
        // The position in this list is FuKen itself: 0 for all, 1 to 47 for a prefecture, 48 to 54
        // for a region. The table must therefore keep its rows in that order, and an empty row is
        // only harmless behind the last one used, as skipping it moves the later rows up by one.
        for (const std::string& pref : PrefectureTable())
            if (!pref.empty()) fuKen_->Append(WxFromUtf8(Cp932ToUtf8(pref)));
        r1->Add(fuKen_, 0, wxALIGN_CENTER_VERTICAL);
        r1->Add(Label(panel, "(都道府県)"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
        col->Add(r1, 0, wxBOTTOM, 4);
        renketu_ = new wxCheckBox(panel, 1066, WxFromUtf8("チェック項目を連結して1フィールドにセット"));
        col->Add(renketu_, 0, wxBOTTOM, 4);
        wxBoxSizer* r2 = Row();
        // The order of these five boxes is repeated by the items arrays in InitShori and
        // ReadKindOptions; changing one means changing all three.
        const int ids[5] = {1026, 1074, 1077, 1078, 476};
        const char* labels[5] = {"郵便番号", "都道府県コード", "都道府県名", "市区町村名", "大字名・番地"};
        for (size_t i = 0; i < addressItems_.size(); ++i) {
            addressItems_[i] = new wxCheckBox(panel, ids[i], WxFromUtf8(labels[i]));
            r2->Add(addressItems_[i], 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
            addressItems_[i]->Bind(wxEVT_CHECKBOX, select(RandAddresses));
        }
        col->Add(r2, 0);
        panel->SetSizer(col);
        addPage(panel, {RandAddresses});
        renketu_->Bind(wxEVT_CHECKBOX, select(RandAddresses));
        fuKen_->Bind(wxEVT_CHOICE, select(RandAddresses));
        Tip(renketu_,
            "チェックがあるときは、\n下のチェックされた項目をその順序で\nスペースを挿入せずに連結します");
    }

    // Telephone numbers.
    {
        auto* panel = new wxPanel(book_);
        auto* col = new wxBoxSizer(wxVERTICAL);
        wxBoxSizer* r = Row();
        RadioRow(panel, r, {1068, 1070, 1071}, {"固定電話のみ", "携帯電話のみ", "固定・携帯両方"}, tel_);
        col->Add(r, 0, wxBOTTOM, 4);
        addHyphen_ = new wxCheckBox(panel, 1075, WxFromUtf8("ハイフン付き"));
        col->Add(addHyphen_, 0);
        panel->SetSizer(col);
        addPage(panel, {RandPhoneNumbers});
        for (wxRadioButton* b : tel_) b->Bind(wxEVT_RADIOBUTTON, select(RandPhoneNumbers));
        addHyphen_->Bind(wxEVT_CHECKBOX, select(RandPhoneNumbers));
    }

    // Numbers.
    {
        auto* panel = new wxPanel(book_);
        auto* col = new wxBoxSizer(wxVERTICAL);
        wxBoxSizer* r1 = Row();
        // The limits are text fields because they may have 16 digits, and because the typed
        // length, with any leading zeros, is an option in itself.
        num1_ = new wxTextCtrl(panel, 1054, "", wxDefaultPosition, wxSize(150, -1));
        num2_ = new wxTextCtrl(panel, 1056, "", wxDefaultPosition, wxSize(150, -1));
        auto* max = new wxButton(panel, 1017, "max", wxDefaultPosition, wxSize(50, -1));
        r1->Add(Label(panel, "範囲 (開始)"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        r1->Add(num1_, 0, wxALIGN_CENTER_VERTICAL);
        r1->Add(Label(panel, "～ (終了)"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
        r1->Add(num2_, 0, wxALIGN_CENTER_VERTICAL);
        r1->Add(max, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
        col->Add(r1, 0, wxBOTTOM, 2);
        col->Add(Label(panel, "(0～1京-1)"), 0, wxALIGN_RIGHT | wxBOTTOM, 4);
        col->Add(Label(panel, "(桁揃え)"), 0, wxBOTTOM, 2);
        wxBoxSizer* r2 = Row();
        RadioRow(panel, r2, {1093, 1094, 1095},
                 {"しない", "前部に0を追加して揃える", "前部に半角スペースを追加して揃える"}, align_);
        col->Add(r2, 0, wxLEFT | wxBOTTOM, 4);
        wxBoxSizer* r3 = Row();
        r3->Add(Label(panel, "(小数部の桁数)"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        shousu_ = MakeSpin(panel, 1107, 0, 20, 0);
        r3->Add(shousu_, 0, wxALIGN_CENTER_VERTICAL);
        r3->Add(Label(panel, "(0～20)"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 8);
        col->Add(r3, 0, wxBOTTOM, 2);
        wxBoxSizer* r4 = Row();
        // The second button stands for ShosuRnd 1, which ReadKindOptions reads directly from that
        // position.
        RadioRow(panel, r4, {1012, 1015}, {"小数部の桁を揃える", "不揃いにする"}, shosuRnd_);
        col->Add(r4, 0, wxLEFT, 4);
        panel->SetSizer(col);
        addPage(panel, {RandNumbers});
        for (wxRadioButton* b : align_) b->Bind(wxEVT_RADIOBUTTON, select(RandNumbers));
        shousu_->Bind(wxEVT_SPINCTRL, select(RandNumbers));
        max->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnNumberMax(); });
        Tip(max, "最大値をセットします");
    }

    // IPv4 addresses.
    {
        auto* panel = new wxPanel(book_);
        wxBoxSizer* r = Row();
        octet1Fix_ = new wxCheckBox(panel, 1076, WxFromUtf8("第1オクテットを右の数字に固定"));
        firstOctet_ = MakeSpin(panel, 1072, 0, 255, 0);
        r->Add(octet1Fix_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
        r->Add(firstOctet_, 0, wxALIGN_CENTER_VERTICAL);
        auto* col = new wxBoxSizer(wxVERTICAL);
        col->Add(r, 0);
        panel->SetSizer(col);
        addPage(panel, {RandIpAddresses});
        octet1Fix_->Bind(wxEVT_CHECKBOX, select(RandIpAddresses));
        // Turning the spin fixes the first octet too.
        firstOctet_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) {
            // Setting the box from code sends no check box event, so the handler bound to it does
            // not run and the kind has to be selected here.
            octet1Fix_->SetValue(true);
            SelectMakeData(RandIpAddresses);
        });
    }

    // Passwords.
    {
        auto* panel = new wxPanel(book_);
        auto* col = new wxBoxSizer(wxVERTICAL);
        wxBoxSizer* r1 = Row();
        pwKeta_ = MakeSpin(panel, 1101, 4, 100, 4);
        r1->Add(Label(panel, "桁数"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        r1->Add(pwKeta_, 0, wxALIGN_CENTER_VERTICAL);
        r1->Add(Label(panel, "(4～100)"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 8);
        col->Add(r1, 0, wxBOTTOM, 4);
        wxBoxSizer* r2 = Row();
        // Same order as the classes arrays in InitShori and ReadKindOptions, which match boxes and
        // members by position.
        const int ids[4] = {1102, 1103, 1104, 1105};
        const char* labels[4] = {"数字", "英大文字", "英小文字", "記号"};
        for (size_t i = 0; i < pwClasses_.size(); ++i) {
            pwClasses_[i] = new wxCheckBox(panel, ids[i], WxFromUtf8(labels[i]));
            r2->Add(pwClasses_[i], 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
            pwClasses_[i]->Bind(wxEVT_CHECKBOX, select(RandPasswords));
        }
        col->Add(r2, 0);
        panel->SetSizer(col);
        addPage(panel, {RandPasswords});
        pwKeta_->Bind(wxEVT_SPINCTRL, select(RandPasswords));
    }

    // Mail addresses have no options.
    addPage(new wxPanel(book_), {RandMailAddresses});

    // 3 and 4: the order and the blank rate, side by side.
    wxBoxSizer* bottom = Row();
    // The row is put into the dialog's body first, then passed to AddGroup so that both groups
    // land in it.
    Body()->Add(bottom, 0, wxEXPAND);
    wxStaticBoxSizer* g3 = AddGroup("3 ソート", bottom);
    wxWindow* box3 = g3->GetStaticBox();
    wxBoxSizer* r3 = Row();
    RadioRow(box3, r3, {1090, 1091, 1092}, {"ソートしない", "昇順", "降順"}, sort_);
    oomoji_ = new wxCheckBox(box3, 1037, WxFromUtf8("大文字・小文字を区別してソート(&B)"));
    r3->Add(oomoji_, 0, wxALIGN_CENTER_VERTICAL);
    g3->Add(r3, 0, wxALL, 3);
    bottom->AddSpacer(8);
    wxStaticBoxSizer* g4 = AddGroup("4 空欄率", bottom);
    wxWindow* box4 = g4->GetStaticBox();
    wxBoxSizer* r4 = Row();
    insSpc_ = MakeSpin(box4, 1122, 0, 99, 0);
    r4->Add(insSpc_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    r4->Add(Label(box4, "(0～99%)"), 0, wxALIGN_CENTER_VERTICAL);
    g4->Add(r4, 0, wxALL, 3);

    // The position is a field number counted from 1. The inner maximum keeps the upper bound at 1
    // when there are no fields, since std::clamp needs bounds in ascending order.
    field_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& e) {
        OnSelectFieldSpin(std::clamp(e.GetPosition(), 1, std::max(1, MainStore()->FieldCount)));
    });

    const char* fieldTips[3] = {
        "作成したランダムデータを対象フィールド\nの左にフィールドを追加してセットします",
        "作成したランダムデータを対象フィールド\nに上書きします",
        "作成したランダムデータを対象フィールド\nの右にフィールドを追加してセットします"};
    for (size_t i = 0; i < makeField_.size(); ++i) Tip(makeField_[i], fieldTips[i]);
    // One tip for each RandomKind, in order; the null at the end leaves mail addresses without
    // one.
    const char* kindTips[RandKindCount] = {"指定範囲内のランダムな年月日をセットします",
                                           "指定範囲内のランダムな時刻をセットします",
                                           "指定範囲内のランダムな年月日をセットし、\nその右にフィールドを追"
                                           "加して、ランダムな\n時刻をセットします",
                                           "ランダムな氏名をセットします",
                                           "指定範囲内のランダムな生年月日をセットします",
                                           "ランダムな住所をセットします",
                                           "指定された種別のランダムな電話番号をセットします",
                                           "指定範囲内のランダムな数字をセットします",
                                           "ランダムなIPアドレスをセットします",
                                           "ランダムなパスワードをセットします",
                                           nullptr};
    for (int k = 0; k < RandKindCount; ++k)
        if (kindTips[k]) Tip(makeData_[static_cast<size_t>(k)], kindTips[k]);
    // These two buttons are not members of the dialog, so they are found by identifier among its
    // descendants.
    Tip(FindWindow(1108), "年月日の「自」を1/1にします");
    Tip(FindWindow(1109), "年月日の「至」を12/31にします");
}

// Sets every button explicitly and then changes the page itself, because SetValue sends no radio
// event and the handler that normally shows the page would not run.
void CRandDlg::SelectMakeData(int index) {
    for (size_t k = 0; k < makeData_.size(); ++k) makeData_[k]->SetValue(static_cast<int>(k) == index);
    ShowKindOptions(index);
}

// The range test protects the lookup in kindPage_; for any other number the current page stays.
// ChangeSelection, unlike SetSelection, sends no page events.
void CRandDlg::ShowKindOptions(int kind) {
    if (kind < 0 || kind >= RandKindCount) return;
    book_->ChangeSelection(static_cast<size_t>(kindPage_[static_cast<size_t>(kind)]));
}

// Falls back to 0, the date kind, when no button is checked.
int CRandDlg::CheckedMakeData() const {
    for (size_t k = 0; k < makeData_.size(); ++k)
        if (makeData_[k]->GetValue()) return static_cast<int>(k);
    return 0;
}

// The text is MaxRandomNumber written out, the highest value ReadRandomNumberText accepts, so the
// two must change together. ChangeValue sets it without sending a text event.
void CRandDlg::OnNumberMax() {
    num2_->ChangeValue("9999999999999999");
}

// Copies the stored options into the controls, for all kinds and not just the chosen one, so that
// switching to another kind shows its last settings.
bool CRandDlg::InitShori() {
    WorkStore& store = *MainStore();
    Profile& p = App().GetProfile();
    MakeRandOptions o;
    o.Load(p, store.FieldCount);
    // The range is set before the value, which has to lie within it. The stored field index counts
    // from 0 and the spin from 1, hence the + 1 below.
    SetSpinRange(field_, 1, std::max(1, store.FieldCount));
    field_->SetValue(EstablishSingleTargetField(o.SelField) + 1);
    Check(makeField_, o.MakeField);
    // The controls filled further down do not switch the kind again: setting check boxes, radio
    // buttons, choices and spins from code sends none of the events that select is bound to.
    SelectMakeData(o.MakeData);
    Check(sort_, o.Sort);
    oomoji_->SetValue(o.Oomoji == 1);
    insSpc_->SetValue(o.InsSpc);

    // The panels read their own keys from the section; o.Load does not fill the picked date and
    // time ranges.
    dates_->Load(p, Section());
    times_->Load(p, Section());

    Check(seibetu_, o.Seibetu);
    asSample_->SetValue(o.AsSample == 1);
    addRubi_->SetValue(o.AddRubi == 1);
    addSex_->SetValue(o.AddSex == 1);
    sexType_->SetSelection(o.SexType);
    Check(sepaName_, o.SepaName);

    barth1_->SetValue(o.Barth1);
    barth2_->SetValue(o.Barth2);
    Check(barthSw_, o.Barth_SW);
    addNenrei_->SetValue(o.AddNenrei == 1);

    fuKen_->SetSelection(o.Address.FuKen);
    renketu_->SetValue(o.Address.Renketu == 1);
    const int items[5] = {o.Address.Post, o.Address.PrefCode, o.Address.PrefName, o.Address.CityName,
                          o.Address.CityUnder};
    for (size_t i = 0; i < addressItems_.size(); ++i) addressItems_[i]->SetValue(items[i] == 1);

    Check(tel_, o.Tel);
    addHyphen_->SetValue(o.AddHyphen == 1);

    // Shows the stored texts rather than the parsed numbers, so leading zeros such as in "007"
    // survive closing and reopening the dialog.
    SetDataText(num1_, o.Num1);
    SetDataText(num2_, o.Num2);
    Check(align_, o.Align);
    shousu_->SetValue(o.Shousu);
    Check(shosuRnd_, o.ShosuRnd);

    octet1Fix_->SetValue(o.Octet1Fix == 1);
    firstOctet_->SetValue(o.FirstOctet);

    pwKeta_->SetValue(o.PWKeta);
    const int classes[4] = {o.PWNum, o.PWALPH, o.PWalph, o.PWKigou};
    for (size_t i = 0; i < pwClasses_.size(); ++i) pwClasses_[i]->SetValue(classes[i] == 1);
    return true;
}

// Shows the numbered message with a text of its own in front, then puts the focus on the control
// to correct; a null focus leaves it where it is.
void CRandDlg::RefuseWith(const char* prefix, int messageId, wxWindow* focus) {
    MessageBoxById(static_cast<wxWindow*>(this), prefix, messageId, mb::IconError);
    if (focus) focus->SetFocus();
}

// Fills only the members of the chosen kind and leaves the rest at their defaults. False means
// that a message has been dealt with and the run must not start. Most kinds break out of the
// switch to the common SaveKind at the end; those that return inside it have either stored their
// options already or have none to store.
bool CRandDlg::ReadKindOptions(MakeRandOptions& o) {
    Profile& p = App().GetProfile();
    switch (o.MakeData) {
    case RandDates:
    case RandTimes:
    case RandDateTimes:
        // RandDateTimes passes both tests and reads both panels. The date part is stored before
        // the times are checked, so it is kept even when the time range is refused.
        if (o.MakeData != RandTimes) {
            if (!dates_->ReadRange(*this, o.StartDate, o.EndDate)) return false;
            dates_->Save(p, Section());
            o.DateForm = dates_->Form();
        }
        if (o.MakeData != RandDates) {
            if (!times_->ReadRange(*this, o.StartTime, o.EndTime)) return false;
            times_->Save(p, Section());
            o.TimeForm = times_->Form();
        }
        return true;
    case RandNames:
        o.Seibetu = Checked(seibetu_);
        o.AsSample = Flag(asSample_);
        o.AddRubi = Flag(addRubi_);
        o.AddSex = Flag(addSex_);
        // GetSelection gives -1 when nothing is selected, which becomes 0, the first item.
        o.SexType = std::max(0, sexType_->GetSelection());
        o.SepaName = Checked(sepaName_);
        break;
    case RandBirthdays:
        o.Barth1 = barth1_->GetValue();
        o.Barth2 = barth2_->GetValue();
        o.Barth_SW = Checked(barthSw_);
        o.AddNenrei = Flag(addNenrei_);
        break;
    case RandAddresses: {
        o.Address.FuKen = std::max(0, fuKen_->GetSelection());
        o.Address.Renketu = Flag(renketu_);
        int* items[5] = {&o.Address.Post, &o.Address.PrefCode, &o.Address.PrefName, &o.Address.CityName,
                         &o.Address.CityUnder};
        for (size_t i = 0; i < addressItems_.size(); ++i) *items[i] = Flag(addressItems_[i]);
        // Stored before the check, so the boxes come back as the user left them even when an empty
        // selection is refused.
        o.SaveKind(p, o.MakeData);
        if (std::none_of(addressItems_.begin(), addressItems_.end(),
                         [](wxCheckBox* b) { return b->GetValue(); })) {
            RefuseWith("住所の項目に", 30309, addressItems_[0]);
            return false;
        }
        return true;
    }
    case RandPhoneNumbers:
        o.Tel = Checked(tel_);
        o.AddHyphen = Flag(addHyphen_);
        break;
    case RandNumbers: {
        wxTextCtrl* edits[2] = {num1_, num2_};
        std::string* texts[2] = {&o.Num1, &o.Num2};
        int64_t* values[2] = {&o.NumStart, &o.NumEnd};
        int* lengths[2] = {&o.Num1Len, &o.Num2Len};
        // Each limit is checked and stored in turn: when the second is refused, the profile
        // already holds the new first one. "020" gives the value 20 and the length 3, and the
        // second text's length sets the width for alignment.
        for (int k = 0; k < 2; ++k) {
            const std::string text = DataText(edits[k]);
            // A result other than 0 is the number of the message to show, and the focus goes to
            // the text that caused it.
            if (const int refused = ReadRandomNumberText(text, *values[k])) {
                Refuse(refused, edits[k]);
                return false;
            }
            *texts[k] = text;
            *lengths[k] = static_cast<int>(text.size());
            o.SaveRangeText(p, k);
        }
        // Equal limits are accepted and leave a single number as the range. For 90 to 20 the run
        // is refused, though both texts have been stored by then.
        if (o.NumEnd < o.NumStart) {
            Refuse(30087, num2_);
            return false;
        }
        o.Align = Checked(align_);
        o.Shousu = std::clamp(shousu_->GetValue(), 0, 20);
        o.ShosuRnd = shosuRnd_[1]->GetValue() ? 1 : 0;
        break;
    }
    case RandIpAddresses:
        o.Octet1Fix = Flag(octet1Fix_);
        o.FirstOctet = std::clamp(firstOctet_->GetValue(), 0, 255);
        break;
    case RandPasswords: {
        o.PWKeta = std::clamp(pwKeta_->GetValue(), 4, 100);
        int* classes[4] = {&o.PWNum, &o.PWALPH, &o.PWalph, &o.PWKigou};
        for (size_t i = 0; i < pwClasses_.size(); ++i) *classes[i] = Flag(pwClasses_[i]);
        // Stored ahead of the check for the same reason as the address items. At least one class
        // is needed, or there would be no characters to build a password from.
        o.SaveKind(p, o.MakeData);
        if (std::none_of(pwClasses_.begin(), pwClasses_.end(), [](wxCheckBox* b) { return b->GetValue(); })) {
            RefuseWith("パスワードの項目に", 30309, pwClasses_[0]);
            return false;
        }
        return true;
    }
    // Reached by mail addresses, which have nothing to read or store.
    default:
        return true;
    }
    o.SaveKind(p, o.MakeData);
    return true;
}

// Works in a fixed order: read and store the options, generate all values, then merge them. A
// refused option or a failed generation returns before RunShori is called, so the data is not
// touched.
void CRandDlg::OnStart() {
    WorkStore& store = *MainStore();
    Profile& p = App().GetProfile();
    MakeRandOptions o;
    // An undo in the dialog may have taken fields away since the last run.
    SetSpinRange(field_, 1, std::max(1, store.FieldCount));
    // Back from the spin's count from 1 to the 0-based index that the merge uses: 3 in the spin is
    // SelField 2.
    o.SelField = field_->GetValue() - 1;
    o.MakeData = CheckedMakeData();
    o.MakeField = Checked(makeField_);
    // Stored before the options of the kind are checked, so the field, position and kind are
    // remembered even when the run is then refused.
    o.SaveGeneral(p);
    if (!ReadKindOptions(o)) return;
    o.Sort = Checked(sort_);
    o.Oomoji = Flag(oomoji_);
    o.InsSpc = std::clamp(insSpc_->GetValue(), 0, 99);
    o.SaveOrder(p);

    // The merge takes value i for record i, so the count must be the store's at this moment, and
    // the records must not change before the merge.
    RandomRecordCount = store.RecordCount;
    {
        // The block ends the busy cursor before RunShori takes over.
        wxBusyCursor busy;
        if (MakeRandomValues(o, RandomRecordCount, RandomValues, this) != 1) return;
    }
    RunOptions options;
    options.StayOpen = true;
    // Both lambdas refer to locals of this function, so RunShori must be done with them when it
    // returns. The field count may grow by more than one, since a value can carry delimiters, for
    // example a surname and given name split into two fields.
    options.AfterCommit = [&] {
        // The spin covers the fields the run added; the grid goes back to its first column.
        SetSpinRange(field_, 1, std::max(1, store.FieldCount));
        FrameLink().SetFirstVisibleColumn(0);
    };
    RunShori(
        [&] {
            // RandomValues is only read here, having been completed above, and any result but 1 is
            // reported to the run as a failure.
            return MergeRandomValues(store, this, o, RandomValues) == 1 ? WorkerOutcome::Done
                                                                        : WorkerOutcome::Failed;
        },
        options);
    RandomValues = OrderedTextList(); // nothing is kept between runs
}

} // namespace dv

/*
 * Collects and checks the settings for splitting records into separate files, then hands them to
 * CRecToFileRun. The constructor builds the controls and connects their events, InitShori fills
 * them from the profile, and OnStart reads them back, refuses settings that cannot work, saves the
 * rest and starts the run. In between, the handlers keep dependent controls in step: the first
 * record and the count decide whether XML can be chosen, and the name slots feed a sample name.
 * Choices are stored as numbers from 1, while button arrays and record and field members count
 * from 0, so values shift by one on the way in and out.
 */
#include "shori/record/RecToFileDlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/Paths.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "platform/WxText.h"
#include "shori/record/FileNameDlg.h"
#include "shori/record/RecToFile.h"
#include "view/MainStore.h"
#include "view/OutputFolderChooser.h"
#include "view/XmlPreview.h"

namespace dv {

namespace {

// A labelled spin in a row.
wxSpinCtrl* AddSpinRow(wxWindow* parent, wxSizer* sizer, const char* label, int id, int lo, int hi,
                       const char* range) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The range text is only displayed. The limits in force are lo and hi, so a change of limits
    // must be made in the text too, and in the clamps of OnStart.
    row->Add(new wxStaticText(parent, wxID_ANY, W(label)), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    auto* spin = MakeSpin(parent, id, lo, hi, lo);
    row->Add(spin, 0, wxALIGN_CENTER_VERTICAL);
    row->Add(new wxStaticText(parent, wxID_ANY, W(range)), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    sizer->Add(row, 0, wxBOTTOM, 4);
    return spin;
}

// A group of radio buttons in a box of its own (so that groups never mix).
template <size_t N>
std::array<wxRadioButton*, N> AddRadioBox(wxWindow* parent, wxSizer* sizer, const char* title,
                                          const std::array<const char*, N>& labels,
                                          wxBoxSizer** rowOut = nullptr) {
    auto* box = new wxStaticBoxSizer(wxHORIZONTAL, parent, W(title));
    std::array<wxRadioButton*, N> radios{};
    for (size_t i = 0; i < N; ++i) {
        // wxRB_GROUP on the first button starts a new group and the following buttons join it, so
        // exactly one of the N can be on.
        radios[i] = new wxRadioButton(box->GetStaticBox(), wxID_ANY, W(labels[i]), wxDefaultPosition,
                                      wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        box->Add(radios[i], 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    }
    sizer->Add(box, 0, wxEXPAND | wxBOTTOM, 4);
    // Hands the sizer back so that the caller can add further controls to the same box.
    if (rowOut) *rowOut = box;
    return radios;
}

// Gives the 0-based position of the button that is on, or 0 when none is, so OnStart falls back to
// the first choice of a group.
template <size_t N> int CheckedIndex(const std::array<wxRadioButton*, N>& radios) {
    for (size_t i = 0; i < N; ++i)
        if (radios[i]->GetValue()) return static_cast<int>(i);
    return 0;
}

} // namespace

// Events are connected at the end, when every control they use exists. Values come later, in
// InitShori; until then the field spins have the range 0 to 0.
CRecToFile::CRecToFile(wxWindow* parent, int xmlMode)
    : CShoriDlgFrame(parent, W("レコード個別ファイル化"),
                     {.Section = RecToFileParams::Section,
                      .Features = FontButton | ViewScroll,
                      .StartLabel = W("開始(&G)")}),
      XmlMode(xmlMode) {
    wxBoxSizer* body = Body();
    first_ = AddSpinRow(this, body, "1 読み取り開始レコード", 1001, 1, 10, "(1～10)");
    count_ = AddSpinRow(this, body, "2 個別ファイルに出力するレコード数", 1003, 1, 9999, "(1～9,999)");

    folder_ = std::make_unique<OutputFolderChooser>(
        this, body, OutputFolderChooser::DesktopOrFolder("3 作成した個別ファイルの保存場所", "参照(&S)"));

    auto* nameBox = new wxStaticBoxSizer(wxVERTICAL, this, W("4 出力ファイル名"));
    wxWindow* nb = nameBox->GetStaticBox();
    byRule_ = new wxRadioButton(nb, wxID_ANY, W("ファイル名を前部と後部に分けてつぎの規則で命名する (&V)"),
                                wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    nameBox->Add(byRule_, 0, wxALL, 3);
    auto addPart = [&](const char* title, const char* textLabel, const char* serialLabel,
                       wxRadioButton*& text, wxTextCtrl*& string, wxRadioButton*& serial) {
        // Each part gets a panel of its own because its two radio buttons form a separate choice.
        // Placed directly in the box, they would come between byRule_ and fromRecord_, which must
        // stay one group.
        auto* panel = new wxPanel(nb);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticText(panel, wxID_ANY, W(title)), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
        text = new wxRadioButton(panel, wxID_ANY, W(textLabel), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
        row->Add(text, 0, wxALIGN_CENTER_VERTICAL);
        string = new wxTextCtrl(panel, wxID_ANY, "", wxDefaultPosition, wxSize(140, -1));
        row->Add(string, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
        serial = new wxRadioButton(panel, wxID_ANY, W(serialLabel));
        row->Add(serial, 0, wxALIGN_CENTER_VERTICAL);
        panel->SetSizer(row);
        nameBox->Add(panel, 0, wxLEFT | wxBOTTOM, 20);
    };
    addPart("[前部]", "文字列(&A)", "一連番号 (&B)", frontText_, frontString_, frontSerial_);
    addPart("[後部]", "文字列(&D)", "一連番号 (&F)", backText_, backString_, backSerial_);
    // Has no wxRB_GROUP, so it pairs with byRule_, the other radio button directly in this box.
    fromRecord_ = new wxRadioButton(nb, wxID_ANY,
                                    W("各ファイルの第1レコードからテキストを取得して連結して作成する (&H)"));
    nameBox->Add(fromRecord_, 0, wxALL, 3);
    // Labels above the three field spins and the two joining strings.
    auto* slots = new wxFlexGridSizer(5, wxSize(6, 2));
    for (const char* label : {"フィールド", "連結文字列", "フィールド", "連結文字列", "フィールド"})
        slots->Add(new wxStaticText(nb, wxID_ANY, W(label)));
    for (size_t i = 0; i < nameSpins_.size(); ++i) {
        nameSpins_[i] = MakeSpin(nb, static_cast<int>(1046 + i), 0, 0, 0, MaxFields);
        slots->Add(nameSpins_[i], 0, wxALIGN_CENTER_VERTICAL);
        if (i < joins_.size()) {
            joins_[i] = new wxTextCtrl(nb, static_cast<int>(1060 + i), "", wxDefaultPosition, wxSize(80, -1));
            slots->Add(joins_[i], 0, wxALIGN_CENTER_VERTICAL);
        }
    }
    nameBox->Add(slots, 0, wxLEFT | wxBOTTOM, 20);
    auto* sampleRow = new wxBoxSizer(wxHORIZONTAL);
    sampleRow->Add(new wxStaticText(nb, wxID_ANY, "sample"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    sample_ = new wxTextCtrl(nb, 1070, "", wxDefaultPosition, wxSize(300, -1), wxTE_READONLY);
    sample_->SetForegroundColour(*wxRED);
    sample_->SetBackgroundColour(wxColour(255, 255, 181));
    sampleRow->Add(sample_, 0, wxALIGN_CENTER_VERTICAL);
    auto* prev = new wxButton(nb, 1071, "<", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    auto* next = new wxButton(nb, 1072, ">", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    sampleRow->Add(prev, 0, wxLEFT, 4);
    sampleRow->Add(next, 0, wxLEFT, 2);
    nameBox->Add(sampleRow, 0, wxLEFT | wxBOTTOM, 20);
    body->Add(nameBox, 0, wxEXPAND | wxBOTTOM, 4);

    wxBoxSizer* extRow = nullptr;
    ext_ = AddRadioBox<4>(this, body, "5 出力ファイル拡張子", {"なし", "CSV", "TXT", "XML"}, &extRow);
    // The cast holds because AddRadioBox creates a wxStaticBoxSizer and returns it through the
    // base pointer. The button needs the static box as its parent, like the radio buttons beside
    // it.
    xmlSample_ =
        new wxButton(static_cast<wxStaticBoxSizer*>(extRow)->GetStaticBox(), 1080, W("XMLサンプル表示(&Z)"));
    extRow->Add(xmlSample_, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 12);
    tail_ = AddRadioBox<3>(
        this, body, "6 各レコード末尾の処理",
        {"改行を付ける(&J)", "改行を付けない(&K)", "改行を削除し、フィールド区切り文字を付ける(&M)"});
    same_ = AddRadioBox<3>(this, body, "7 同一ファイル名の処理",
                           {"別名で処理継続(&Q)", "そのまま上書き(&U)", "個別ファイルを作成しない(&T)"});

    // Choosing text or serial for a part only has meaning when naming by rule, so it switches the
    // outer choice to byRule_ as well.
    for (wxRadioButton* r : {frontText_, frontSerial_, backText_, backSerial_})
        r->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { byRule_->SetValue(true); });
    // Typing a text selects it for its part. The Initialised test keeps the filling of the boxes
    // in InitShori from overriding the choices loaded from the profile.
    frontString_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        if (Initialised) SelectRule(frontText_);
    });
    backString_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        if (Initialised) SelectRule(backText_);
    });
    for (size_t i = 0; i < nameSpins_.size(); ++i)
        nameSpins_[i]->Bind(wxEVT_SPINCTRL, [this, i](wxSpinEvent& e) {
            // The spin counts fields from 1 with 0 for none, while the members count from 0 with
            // -1 for none. With 5 fields, 3 becomes 2, 0 becomes -1, and 9 is cut to 5 and becomes
            // 4.
            const int p = e.GetPosition();
            FrameLink().SelectSingleField(p); // 0 or less clears the marks
            const int field = p <= 0 ? -1 : std::min(p, std::max(FrameLink().FieldCount(), 1)) - 1;
            (i == 0 ? NameField1 : i == 1 ? NameField2 : NameField3) = field;
            UpdateSampleName();
        });
    for (wxTextCtrl* j : joins_)
        j->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
            if (Initialised) UpdateSampleName();
        });
    prev->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // SampleRecord is 0-based and stops at the first record here and at the last one in the
        // next handler. With no records it stays 0, as 0 is not below -1.
        if (SampleRecord > 0) --SampleRecord;
        UpdateSampleName();
    });
    next->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (SampleRecord < FrameLink().RecordCount() - 1) ++SampleRecord;
        UpdateSampleName();
    });
    first_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) { UpdateXmlChoice(); });
    count_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) { UpdateXmlChoice(); });
    // The index is passed on plus one because ExtensionClicked takes the number stored in the
    // profile, where 4 is XML.
    for (size_t i = 0; i < ext_.size(); ++i)
        ext_[i]->Bind(wxEVT_RADIOBUTTON,
                      [this, i](wxCommandEvent&) { ExtensionClicked(static_cast<int>(i) + 1); });
    xmlSample_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowXmlSample(); });
}

// Defined here, not in the header, because destroying the unique_ptr needs the full
// OutputFolderChooser type, which the header only declares.
CRecToFile::~CRecToFile() = default;

// Sets both levels of the choice: naming by rule, and the given button within its part. SetValue
// on a radio button sends no event, so the handlers do not run again.
void CRecToFile::SelectRule(wxRadioButton* part) {
    byRule_->SetValue(true);
    part->SetValue(true);
}

void CRecToFile::ExtensionClicked(int ext) {
    const bool xml = ext == 4;
    // For XML the record tail choices are greyed out but keep their selection, so OnStart still
    // reads and stores it.
    for (wxRadioButton* t : tail_) t->Enable(!xml);
}

// Loads the profile into the controls. Initialised is set only after the texts are in place, since
// the text handlers act as soon as it is on.
bool CRecToFile::InitShori() {
    RecToFileParams p;
    p.Load(App().GetProfile());
    const int fields = std::max(FrameLink().FieldCount(), 1);
    first_->SetValue(p.FirstRec);
    count_->SetValue(p.RecCnt);
    folder_->Select(p.Folder == 2 ? 1 : 0);
    folder_->SetFolderText(p.FolderPath);
    (p.FileName == 2 ? fromRecord_ : byRule_)->SetValue(true);
    (p.NameMae == 2 ? frontSerial_ : frontText_)->SetValue(true);
    (p.NameAto == 2 ? backSerial_ : backText_)->SetValue(true);
    SetDataText(frontString_, p.MojiMae);
    SetDataText(backString_, p.MojiAto);
    SetDataText(joins_[0], p.Conect1);
    SetDataText(joins_[1], p.Conect2);
    // The name fields always start at none instead of the stored ones. The upper limit follows the
    // field count of the open data, with at least 1.
    for (wxSpinCtrl* s : nameSpins_) {
        SetSpinRange(s, 0, fields);
        s->SetValue(0);
    }
    // The stored numbers serve as array positions after subtracting one, so Load must deliver 1 to
    // 4 here and 1 to 3 for the two groups below.
    ext_[static_cast<size_t>(p.Ext - 1)]->SetValue(true);
    // Called directly because setting the radio button from code raises no click event; without it
    // the tail choices would stay enabled for a stored XML choice.
    ExtensionClicked(p.Ext);
    tail_[static_cast<size_t>(p.RecTail - 1)]->SetValue(true);
    same_[static_cast<size_t>(p.SameName - 1)]->SetValue(true);
    SampleRecord = 0;
    UpdateXmlChoice();
    Initialised = 1;
    TimerId.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        TimerId.Stop();
        if (XmlMode) ApplyXmlMode();
    });
    // Fires once after 10 ms, so the XML preset and its message come from the event loop and not
    // from inside InitShori. Outside XML mode the handler does nothing.
    TimerId.StartOnce(10);
    return true;
}

void CRecToFile::ApplyXmlMode() {
    MessageBoxById(static_cast<wxWindow*>(this), "", 30538, mb::IconInformation);
    first_->SetValue(2);
    count_->SetValue(1);
    // Needed before XML is selected, because setting the spins from code does not run their
    // handlers and the XML button could still be disabled.
    UpdateXmlChoice();
    ext_[3]->SetValue(true);
    ExtensionClicked(4);
}

void CRecToFile::UpdateXmlChoice() {
    const bool allowed = first_->GetValue() == 2 && count_->GetValue() == 1;
    // Only enables or disables. An XML choice already made stays selected when the numbers move
    // away from 2 and 1, and OnStart refuses it then.
    ext_[3]->Enable(allowed);
    xmlSample_->Enable(allowed);
}

// Joins field, text, field, text, field in that order. An empty slot adds nothing, but both
// joining texts are always added: for the record A,B,C with slots 0, -1 and 2 and the texts "-"
// and "_", the sample is "A-_C".
void CRecToFile::UpdateSampleName() {
    WorkStore* store = MainStore();
    std::string name;
    auto field = [&](int f) {
        if (store && f >= 0) name += store->GetFieldOfRecord(SampleRecord, f);
    };
    field(NameField1);
    name += DataText(joins_[0]);
    field(NameField2);
    name += DataText(joins_[1]);
    field(NameField3);
    SetDataText(sample_, name);
    // Reached from the spins, the joining texts and the two browse buttons, so touching one of
    // them also switches naming to the first record.
    fromRecord_->SetValue(true);
}

void CRecToFile::ShowXmlSample() {
    WorkStore* store = MainStore();
    if (!store) return;
    // The sample's file lasts while the preview shows it.
    const RunTempFile sample = WriteXmlSample(*store, static_cast<wxWindow*>(this), App());
    if (!sample.Made()) return;
    CXmlPreview preview(this);
    preview.PageAddress = sample.Path();
    preview.ShowModal();
}

// Reads the controls into p from top to bottom and stops at the first setting that fails. Groups
// are saved along the way, so a refusal further down leaves the earlier ones stored, while the
// full Save waits until all checks have passed.
void CRecToFile::OnStart() {
    AppState& app = App();
    Profile& profile = app.GetProfile();
    RecToFileParams p;
    p.FirstRec = std::clamp(first_->GetValue(), 1, 10);
    p.RecCnt = std::clamp(count_->GetValue(), 1, 9999);
    p.Folder = folder_->SelectedPlace() == OutputFolderChooser::Place::Folder ? 2 : 1;
    p.SaveGroup(profile, RecToFileParams::PlaceGroup);
    p.FolderPath = folder_->FolderText();
    if (p.Folder == 2 && p.FolderPath.empty()) {
        Refuse(30088, folder_->FolderBox());
        return;
    }
    p.FileName = fromRecord_->GetValue() ? 2 : 1;
    // A part's text names files only as a text part of a name by rule; it is kept for
    // the next start whichever part is chosen.
    auto partText = [&](int kind, wxTextCtrl* edit, std::string& text) {
        // The text is taken before the check, so it is kept even when no check applies. Validation
        // is skipped for a serial part, an empty text or naming from the record.
        text = DataText(edit);
        return kind == 2 || text.empty() || p.FileName != 1 ||
               ValidateFileName(Utf8FromWx(edit->GetValue()), this, edit->GetId());
    };
    p.NameMae = frontSerial_->GetValue() ? 2 : 1;
    p.SaveGroup(profile, RecToFileParams::FrontGroup);
    if (!partText(p.NameMae, frontString_, p.MojiMae)) return;
    p.NameAto = backSerial_->GetValue() ? 2 : 1;
    p.SaveGroup(profile, RecToFileParams::BackGroup);
    if (!partText(p.NameAto, backString_, p.MojiAto)) return;
    p.SaveGroup(profile, RecToFileParams::BackTextGroup);
    // Two fixed texts would give every file the same name, so at least one part has to be a serial
    // number.
    if (p.FileName == 1 && p.NameMae == 1 && p.NameAto == 1) {
        Refuse(30535, nullptr);
        return;
    }
    const int fields = std::max(FrameLink().FieldCount(), 1);
    // Pointer arrays let one loop fill the separately named members. Slot values become 0-based
    // here: with 5 fields a spin at 3 gives 2, and a spin at 0 gives -1 for none.
    int* slots[] = {&p.NameField1, &p.NameField2, &p.NameField3};
    std::string* joins[] = {&p.Conect1, &p.Conect2};
    for (size_t i = 0; i < 3; ++i) {
        *slots[i] = std::min(fields, nameSpins_[i]->GetValue()) - 1;
        if (i < 2) {
            *joins[i] = DataText(joins_[i]);
            if (!joins[i]->empty() && p.FileName == 2 &&
                !ValidateFileName(Utf8FromWx(joins_[i]->GetValue()), this, joins_[i]->GetId()))
                return;
            p.SaveGroup(profile, RecToFileParams::JoinGroup + static_cast<int>(i));
        }
    }
    // With no field chosen only the joining texts would be left, and these are the same for every
    // file.
    if (p.FileName == 2 && p.NameField1 < 0 && p.NameField2 < 0 && p.NameField3 < 0) {
        Refuse(30536, nameSpins_[0]);
        return;
    }
    p.Ext = CheckedIndex(ext_) + 1;
    // Checked again here because the XML button can still be on after the first record or the
    // count was changed.
    if (p.Ext == 4 && (p.FirstRec != 2 || p.RecCnt != 1)) {
        Refuse(30537, nullptr);
        return;
    }
    p.RecTail = CheckedIndex(tail_) + 1;
    p.SameName = CheckedIndex(same_) + 1;
    p.Save(profile);
    NameField1 = p.NameField1;
    NameField2 = p.NameField2;
    NameField3 = p.NameField3;

    WorkStore& store = *MainStore();
    std::string folder = p.FolderPath;
    // Lets the run ask for a file name without knowing the dialog class. The name is replaced only
    // on OK; after a cancel it is unchanged and the result is false.
    AskFileName ask = [this](std::string& name, int maxLength) {
        CFileNameDlg dlg(this);
        dlg.EnteredName = name;
        dlg.MaxLength = maxLength;
        if (dlg.ShowModal() != wxID_OK) return false;
        name = dlg.EnteredName;
        return true;
    };
    CRecToFileRun run(store, static_cast<wxWindow*>(this), app, p, ask);
    FilesWritten written;
    // Only a result of 1 counts as success. Otherwise the method returns before EndModal, leaving
    // the dialog open with its settings.
    if (!RunReadOnly([&] { return run.RunRecordsToFiles(folder, &written) == 1; })) return;
    OfferToShowFolder(static_cast<wxWindow*>(this), folder, written);
    EndModal(wxID_OK);
}

} // namespace dv

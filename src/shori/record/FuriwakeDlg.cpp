/*
 * Builds the dialog that asks how records are split into one file per key, fills it from the
 * stored settings and starts the run. The constructor only creates the controls; InitShori then
 * gives them their ranges and values, which OnStart reads back. OnStart gathers them into a
 * FuriwakeParams, saving in stages between its checks, and hands that to RunDistribution. A failed
 * check leaves the dialog open and keeps the stages saved so far.
 */
#include "shori/record/FuriwakeDlg.h"

#include <algorithm>

#include <wx/checkbox.h>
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
#include "platform/WxText.h"
#include "shori/record/Furiwake.h"
#include "view/MainStore.h"
#include "view/OutputFolderChooser.h"

namespace dv {

namespace {
// Caption i belongs to options_[i] and p.Options[i], so reordering the texts alone would change
// what a box does.
const char* const OptionCaptions[] = {"空白を削除(&T)", "大文字・小文字を区別しない(&B)",
                                      "ハイフンを削除(&H)", "かっこ(　)を削除(&G)",
                                      "旧字体・新字体を区別しない(&F)"};
// The index is the SelExt value itself, 0 to 3; a new choice in the middle would shift the stored
// settings.
const char* const ExtCaptions[] = {"なし(&N)", "CSV(&V)", "右の文字列(&R)", "XLS(&X)"};
} // namespace

CFuriwakeDlg::CFuriwakeDlg(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("レコード振り分け"),
                     {.Section = FuriwakeParams::Section,
                      .Features = FontButton | ViewScroll | UnitSwitch | RecordRange}) {
    wxBoxSizer* body = Body();
    auto* fieldRow = new wxBoxSizer(wxHORIZONTAL);
    fieldRow->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("2 対象フィールド")), 0,
                  wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    field_ = MakeSpin(this, 1046, 0, 100, 0, MaxFields);
    fieldRow->Add(field_, 0, wxALIGN_CENTER_VERTICAL);
    body->Add(fieldRow, 0, wxBOTTOM, 4);
    field_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& e) { OnSelectFieldSpin(e.GetPosition()); });

    folder_ = std::make_unique<OutputFolderChooser>(
        this, body, OutputFolderChooser::DesktopOrFolder("3 作成した個別ファイルの保存場所", "参照(&Y)"));

    auto* keyBox = new wxStaticBoxSizer(wxVERTICAL, this, WxFromUtf8("4 振り分け対照時のオプション"));
    wxWindow* kb = keyBox->GetStaticBox();
    // field_ is handed over as a pointer, so the spin control has to be created before this call.
    cut_.Build(this, kb, keyBox, "対象フィールド内の文字列のうち、下の位置の文字列をキー項目とする(&P)",
               "確認(&K)", 1024, 1048, 1050, 1023, field_, true);
    auto* opts = new wxGridSizer(2, wxSize(12, 2));
    for (size_t i = 0; i < options_.size(); ++i) {
        options_[i] = new wxCheckBox(kb, static_cast<int>(1010 + i), WxFromUtf8(OptionCaptions[i]));
        opts->Add(options_[i]);
    }
    keyBox->Add(opts, 0, wxALL, 3);
    body->Add(keyBox, 0, wxEXPAND | wxBOTTOM, 4);

    auto* outBox = new wxStaticBoxSizer(wxVERTICAL, this, WxFromUtf8("5 出力時のオプション"));
    addTitle_ = new wxCheckBox(outBox->GetStaticBox(), 1037,
                               WxFromUtf8("第1レコードを個別ファイルの先頭に付加する(&M)"));
    outBox->Add(addTitle_, 0, wxALL, 3);
    body->Add(outBox, 0, wxEXPAND | wxBOTTOM, 4);

    auto* extBox = new wxStaticBoxSizer(wxHORIZONTAL, this, WxFromUtf8("6 出力ファイル拡張子"));
    wxWindow* eb = extBox->GetStaticBox();
    for (size_t i = 0; i < ext_.size(); ++i) {
        // wxRB_GROUP on the first button alone makes the four one group with a single choice.
        ext_[i] = new wxRadioButton(eb, static_cast<int>(1090 + i), WxFromUtf8(ExtCaptions[i]),
                                    wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        extBox->Add(ext_[i], 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
        if (i == 2) {
            extText_ = new wxTextCtrl(eb, 1042, "", wxDefaultPosition, wxSize(80, -1));
            extBox->Add(extText_, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 8);
        }
    }
    body->Add(extBox, 0, wxEXPAND);
    // Entering the text box selects its button, so that typed text goes with the choice that uses
    // it. Skip lets the control's own focus handling run as well.
    extText_->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        ext_[2]->SetValue(true);
        e.Skip();
    });
}

// Defined here because the header only forward-declares OutputFolderChooser, and the unique_ptr
// needs the complete type to delete it.
CFuriwakeDlg::~CFuriwakeDlg() = default;

bool CFuriwakeDlg::InitShori() {
    AppState& app = App();
    ShoriFrameLink& link = FrameLink();
    // At least 1, so that the spin range below stays valid when there are no fields.
    const int fields = std::max(link.FieldCount(), 1);
    FuriwakeParams p;
    p.Load(app.GetProfile(), fields);
    ShowOwnTargetRecords();
    SetSpinRange(field_, 1, fields);
    // Fields are 0-based in the settings and 1-based on screen: field 2 shows as 3.
    field_->SetValue(EstablishSingleTargetField(p.KeyField) + 1);
    folder_->Select(p.Folder == 2 ? 1 : 0);
    folder_->SetFolderText(p.FolderPath);
    cut_.Set(p.KeyPart, p.KeyPos, p.KeyLen);
    for (size_t i = 0; i < options_.size(); ++i) options_[i]->SetValue(p.Options[i] != 0);
    addTitle_->SetValue(p.AddTitle != 0);
    // SelExt indexes the array unchecked, so it must be 0 to 3 once loaded.
    ext_[static_cast<size_t>(p.SelExt)]->SetValue(true);
    extText_->ChangeValue(WxFromUtf8(p.ExtMoji));
    return true;
}

void CFuriwakeDlg::OnStart() {
    AppState& app = App();
    Profile& profile = app.GetProfile();
    ShoriFrameLink& link = FrameLink();
    const int fields = std::max(link.FieldCount(), 1);
    FuriwakeParams p;
    p.ByteMoji = ByteUnits();
    // Clamped to the fields there are, then made 0-based: with 10 fields, an entry of 12 gives 9.
    p.KeyField = std::min(fields, std::max(field_->GetValue(), 1)) - 1;
    p.Folder = folder_->SelectedPlace() == OutputFolderChooser::Place::Folder ? 2 : 1;
    p.SaveField(profile);
    p.FolderPath = folder_->FolderText();
    if (p.Folder == 2 && p.FolderPath.empty()) {
        Refuse(30088, folder_->FolderBox());
        return;
    }
    p.AddTitle = addTitle_->GetValue() ? 1 : 0;
    p.SavePath(profile);
    p.KeyPart = cut_.UseValue();
    p.KeyPos = cut_.PosValue();
    p.KeyLen = cut_.LenValue();
    for (size_t i = 0; i < options_.size(); ++i) p.Options[i] = options_[i]->GetValue() ? 1 : 0;
    // A negative first record means no selection, and the whole data are taken.
    int first = link.SelFirstRecord(), last = link.SelLastRecord();
    if (first < 0) {
        first = 0;
        last = link.RecordCount() - 1;
    }
    // The first record becomes the heading, so it is taken out of the records to distribute: 0 to
    // 4 becomes 1 to 4. If it is the only target, nothing would be left and the start is refused.
    // The narrowed range is written back to the frame and stays so even if a later check refuses.
    if (p.AddTitle && first == 0) {
        if (last == 0) {
            Refuse(30530, nullptr);
            return;
        }
        first = 1;
        link.SetSelRecords(first, last);
        ShowOwnTargetRecords();
    }
    p.SelExt = 0;
    for (size_t i = 0; i < ext_.size(); ++i)
        if (ext_[i]->GetValue()) p.SelExt = static_cast<int>(i);
    p.ExtMoji = Utf8FromWx(extText_->GetValue());
    // The typed text is checked only when its button is chosen; otherwise it is just saved.
    if (p.SelExt == 2) {
        if (p.ExtMoji.empty()) {
            Refuse(30008, extText_);
            return;
        }
        if (!ValidateFileName(p.ExtMoji, this, extText_->GetId())) return;
    }
    p.Save(profile);
    // A copy, because RunDistribution may replace it with the new desktop folder; the offer below
    // must use this variable, not p.FolderPath.
    std::string folder = p.FolderPath;
    WorkStore& store = *MainStore();
    FilesWritten written;
    if (!RunReadOnly([&] {
            return RunDistribution(store, this, app, p, {first, last}, folder, &written) == 1;
        }))
        return;
    OfferToShowFolder(this, folder, written);
    EndModal(wxID_OK);
}

} // namespace dv

/*
 * Cuts one file in two at a byte offset that the user sets by button, by typing or by dragging.
 * SplitPosition holds the cut and stays between 1 and MaxPosition, the file length minus one, so
 * each part gets at least one byte; a MaxPosition of 0 means that no file is set. SetTargetFile
 * opens the file and sets both values, and the file stays open for the preview and the final
 * write. The ruler and the panel keep no copy of the position: they read it from the dialog at
 * each paint. OnStart settles the two output paths and asks its questions before anything is
 * written.
 */
#include "tools/FileSepaDlg.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "common/AppState.h"
#include "common/FileDialogs.h"
#include "common/Message.h"
#include "common/Numbers.h"
#include "common/Paths.h"
#include "platform/Cp932.h"
#include "platform/WxText.h"
#include "tools/FileSplit.h"
#include "tools/ToolDlgWx.h"
#include "view/ChildView.h"
#include "view/ListCtrl.h"

namespace dv {

namespace {

constexpr int kHintId = 1000, kPositionId = 1001, kTakeId = 1021;
constexpr int kFirstId = 1019, kBack16Id = 1020, kBack1Id = 1023, kOn1Id = 1024, kOn16Id = 1025,
              kLastId = 1027;
constexpr int kRulerId = 1029, kPanelId = 1030, kSizeId = 1034;

// The ruler: the whole file from left to right, a red line at the cut; the line is
// dragged with the mouse.
class SepaRuler : public wxWindow {
public:
    SepaRuler(CFileSepa* dlg) : wxWindow(dlg, kRulerId, wxDefaultPosition, wxSize(660, 28)), dlg_(dlg) {
        // With this style wxWidgets does not erase the background first, so OnPaint has to fill
        // the whole area itself.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &SepaRuler::OnPaint, this);
        Bind(wxEVT_MOTION, &SepaRuler::OnMotion, this);
        Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
            if (Near(e.GetX())) {
                dlg_->Dragging = true;
                // The capture keeps motion events coming when the pointer leaves the ruler; this
                // is how DragTo can get an x below 0 or beyond the width. The check avoids
                // capturing twice.
                if (!HasCapture()) CaptureMouse();
            }
        });
        Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) {
            dlg_->Dragging = false;
            if (HasCapture()) ReleaseMouse();
        });
        // wxWidgets expects a window that captures the mouse to handle the loss of it. The capture
        // is already gone here, so only the drag is ended and nothing is released.
        Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { dlg_->Dragging = false; });
    }

private:
    // Scales the cut to pixels over the full length, MaxPosition + 1. On a ruler 660 pixels wide,
    // a file of 1,320 bytes cut at 330 puts the line at x 165. The result is kept off the
    // outermost pixels, and the inner max keeps the clamp's bounds in order on a very narrow
    // window.
    int MarkerX() const {
        const int w = GetClientSize().x;
        int x = static_cast<int>(static_cast<float>(w) / static_cast<float>(dlg_->MaxPosition + 1) *
                                 static_cast<float>(dlg_->SplitPosition));
        return std::clamp(x, 1, std::max(w - 2, 1));
    }
    // The line is one pixel wide, so three pixels to either side also count as a hit. Without a
    // file there is no line to grab.
    bool Near(int x) const { return dlg_->MaxPosition != 0 && std::abs(x - MarkerX()) <= 3; }
    void OnPaint(wxPaintEvent&) {
        wxPaintDC dc(this);
        const wxSize s = GetClientSize();
        dc.SetBrush(wxBrush(wxColour(199, 235, 243)));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(0, 0, s.x, s.y);
        if (dlg_->MaxPosition != 0) {
            dc.SetPen(wxPen(*wxRED, 1));
            const int x = MarkerX();
            dc.DrawLine(x, 0, x, s.y);
        }
    }
    // During a drag the cursor shape stays as it is, even when the pointer runs ahead of the line.
    void OnMotion(wxMouseEvent& e) {
        if (dlg_->Dragging) {
            dlg_->DragTo(e.GetX(), GetClientSize().x);
            return;
        }
        SetCursor(Near(e.GetX()) ? wxCursor(wxCURSOR_SIZEWE) : wxNullCursor);
    }
    CFileSepa* dlg_;
};

// The 16 bytes around the cut as characters and hexadecimal, white on black, with a
// red line at the cut.
class SepaPanel : public wxWindow {
public:
    SepaPanel(CFileSepa* dlg) : wxWindow(dlg, kPanelId, wxDefaultPosition, wxSize(660, 60)), dlg_(dlg) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &SepaPanel::OnPaint, this);
    }

private:
    void OnPaint(wxPaintEvent&) {
        wxPaintDC dc(this);
        const wxSize s = GetClientSize();
        const bool set = dlg_->MaxPosition != 0;
        dc.SetBrush(set ? *wxBLACK_BRUSH : *wxWHITE_BRUSH);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(0, 0, s.x, s.y);
        if (!set) return;
        std::string characters, hex;
        // The bytes are fetched again at each paint through the open SourceFile, so a repaint is
        // enough to show a new cut.
        BuildSplitPreviewLines(dlg_->SourceFile, static_cast<int64_t>(dlg_->MaxPosition) + 1,
                               static_cast<int64_t>(dlg_->SplitPosition), characters, hex);
        const AppState& app = App();
        dc.SetFont(wxFont(wxFontInfo(16).FaceName(GridFaceName(app.FontName)).Bold(app.FontBold != 0)));
        dc.SetTextForeground(*wxWHITE);
        // The characters are placed by the width of 16 digits, not by their own measured width, so
        // their left edge does not shift with the bytes shown. The hexadecimal line below is
        // centred by its real width.
        const int cellsWidth = dc.GetTextExtent("8888888888888888").x;
        // The heights are given for a panel 60 pixels high and scale with it: the 10 becomes 20 at
        // a height of 120.
        dc.DrawText(WxFromUtf8(Cp932ToUtf8(characters)), (s.x - cellsWidth) / 2, 10 * s.y / 60);
        const wxString hexText(hex);
        dc.DrawText(hexText, (s.x - dc.GetTextExtent(hexText).x) / 2, 32 * s.y / 60);
        dc.SetPen(wxPen(*wxRED, 1));
        // The red line stays at the centre; moving the cut changes the bytes around it.
        dc.DrawLine(s.x / 2, 0, s.x / 2, s.y);
    }
    CFileSepa* dlg_;
};

} // namespace

CFileSepa::CFileSepa(wxWindow* parent) : CShoriDlgFrame(parent, W("ファイル２分割"), Options{}) {
    wxBoxSizer* body = Body();
    body->Add(new wxStaticText(this, wxID_ANY, W("1 対象ファイル")), 0, wxBOTTOM, 2);
    path_ = AddTargetFileRow(this, body, [this](const std::string& path) { SetTargetFile(path); });
    hint_ = new wxStaticText(this, kHintId, W("クリックして対象ファイルをセットしてください "));
    hint_->SetForegroundColour(*wxRED);
    hint_->SetBackgroundColour(wxColour(255, 215, 227));
    body->Add(hint_, 0, wxTOP, 4);

    body->Add(new wxStaticText(this, wxID_ANY, W("2 分割位置")), 0, wxTOP | wxBOTTOM, 4);
    auto* steps = new wxBoxSizer(wxHORIZONTAL);
    position_ = new wxTextCtrl(this, kPositionId, "", wxDefaultPosition, wxSize(140, -1), wxTE_CENTRE);
    position_->SetForegroundColour(*wxRED);
    position_->SetBackgroundColour(wxColour(255, 252, 181));
    steps->Add(position_, 0, wxALIGN_CENTER_VERTICAL);
    take_ = new wxBitmapButton(this, kTakeId, wxArtProvider::GetBitmapBundle(wxART_TICK_MARK, wxART_BUTTON));
    take_->SetToolTip(W("分割位置を直接入力したときは、ここをクリックして更新します"));
    // Disabled until SetTargetFile succeeds, like the step buttons below.
    take_->Disable();
    steps->Add(take_, 0, wxLEFT | wxRIGHT, 4);
    struct StepButton {
        int Id;
        const char* Art;
        const char* Label;
        const char* Tip;
    };
    const StepButton buttons[] = {
        {kFirstId, wxART_GOTO_FIRST, nullptr, "分割位置をファイルの最先頭に移動します"},
        {kBack16Id, nullptr, "≪", "分割位置を16バイト前方に移動します"},
        {kBack1Id, wxART_GO_BACK, nullptr, "分割位置を1バイト前方に移動します"},
        {kOn1Id, wxART_GO_FORWARD, nullptr, "分割位置を1バイト後方に移動します"},
        {kOn16Id, nullptr, "≫", "分割位置を16バイト後方に移動します"},
        {kLastId, wxART_GOTO_LAST, nullptr, "分割位置をファイルの最末尾に移動します"},
    };
    for (const auto& b : buttons) {
        // Each row gives either an art name or a label, and the other is null, so the art has to
        // be tested before the label is used.
        wxButton* button = b.Art ? static_cast<wxButton*>(new wxBitmapButton(
                                       this, b.Id, wxArtProvider::GetBitmapBundle(b.Art, wxART_BUTTON)))
                                 : new wxButton(this, b.Id, W(b.Label), wxDefaultPosition, wxSize(36, -1));
        button->SetToolTip(W(b.Tip));
        button->Disable();
        steps->Add(button, 0, wxLEFT, 2);
        // Button events travel up to the parent, so the dialog can bind them by identifier. The
        // identifier is captured by value because b ends with each turn of the loop.
        Bind(
            wxEVT_BUTTON, [this, id = b.Id](wxCommandEvent&) { Step(id); }, b.Id);
    }
    body->Add(steps, 0, wxBOTTOM, 4);
    ruler_ = new SepaRuler(this);
    body->Add(ruler_, 0, wxEXPAND);
    auto* scale = new wxBoxSizer(wxHORIZONTAL);
    scale->Add(new wxStaticText(this, wxID_ANY, "0"), 1);
    scale->Add(new wxStaticText(this, wxID_ANY, W("(ファイル内容)    ↓分割位置")), 1, wxALIGN_CENTER);
    // Without automatic resizing the label keeps its width when the real length replaces the first
    // text, and the right alignment holds.
    size_ = new wxStaticText(this, kSizeId, "9,999,999", wxDefaultPosition, wxDefaultSize,
                             wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
    scale->Add(size_, 1);
    body->Add(scale, 0, wxEXPAND | wxTOP | wxBOTTOM, 2);
    panel_ = new SepaPanel(this);
    body->Add(panel_, 0, wxEXPAND);

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { TakeTypedPosition(); }, kTakeId);
}

void CFileSepa::EnableStart(bool enable) {
    if (wxWindow* start = FindWindow(wxID_OK)) start->Enable(enable);
}

bool CFileSepa::InitShori() {
    // A file may already have been set before the dialog is initialised.
    EnableStart(MaxPosition != 0);
    return true;
}

// Returns the dialog to its state without a file. The positions are cleared first, because the
// redraw below takes a MaxPosition of 0 as the sign to paint empty areas. SourceFile is left
// alone, so the caller must already have closed it or failed to open it.
void CFileSepa::ShowNoFile() {
    MaxPosition = SplitPosition = 0;
    path_->ChangeValue("");
    position_->ChangeValue("");
    size_->SetLabel("9,999,999");
    hint_->Show();
    EnableStart(false);
    take_->Disable();
    for (int id : {kFirstId, kBack16Id, kBack1Id, kOn1Id, kOn16Id, kLastId}) FindWindow(id)->Disable();
    RedrawRulerAndPanel();
    Layout();
}

bool CFileSepa::SetTargetFile(const std::string& path) {
    // The earlier file is given up before the new one is tried, so a failure leaves no file set
    // rather than the old one.
    SourceFile.Close();
    TargetPath = path;
    if (!SourceFile.Open(GetShortPathIfLong(path), NativeFile::Mode::Read)) {
        const std::string reason = SourceFile.LastError().substr(0, 1024);
        ShowNoFile();
        MessageBoxById(static_cast<wxWindow*>(this), reason + "\n", 30003, mb::Ok | mb::IconError);
        return false;
    }
    const int64_t length = SourceFile.Size();
    // A file of 0 or 1 bytes has no cut that leaves something in both parts.
    if (length < 2) {
        SourceFile.Close();
        ShowNoFile();
        MessageBoxById(static_cast<wxWindow*>(this), "", 30700, mb::Ok | mb::IconError);
        return false;
    }
    // For a length of 5 the cut starts at 2 and may go up to 4. Both values must be set before
    // UpdatePositionControls, which compares them.
    SplitPosition = static_cast<uint64_t>(length / 2);
    MaxPosition = static_cast<uint64_t>(length - 1);
    UpdatePositionControls();
    size_->SetLabel(WxFromUtf8(InsertThousandsSeparators(std::to_string(length))));
    path_->ChangeValue(WxFromUtf8(path));
    hint_->Hide();
    EnableStart(true);
    take_->Enable();
    Layout();
    return true;
}

// Enables each button under the same condition that Step uses to move. With MaxPosition 20 and the
// cut at 5, both 16-byte buttons are off, since 5 is not above 16 and 21 is past the end; at 4 the
// forward one is on and leads to 20.
void CFileSepa::UpdatePositionControls() {
    position_->ChangeValue(std::to_string(SplitPosition));
    RedrawRulerAndPanel();
    FindWindow(kFirstId)->Enable(SplitPosition != 1);
    FindWindow(kBack1Id)->Enable(SplitPosition != 1);
    FindWindow(kBack16Id)->Enable(SplitPosition > 16);
    FindWindow(kOn16Id)->Enable(SplitPosition + 16 <= MaxPosition);
    FindWindow(kOn1Id)->Enable(SplitPosition != MaxPosition);
    FindWindow(kLastId)->Enable(SplitPosition != MaxPosition);
}

void CFileSepa::RedrawRulerAndPanel() {
    ruler_->Refresh();
    panel_->Refresh();
    // Update paints at once instead of waiting for the event queue, so the line and the bytes keep
    // up with a drag.
    ruler_->Update();
    panel_->Update();
}

// Repeats the limits of the buttons, as it can also be called directly. A step that would pass the
// end is dropped, not shortened.
void CFileSepa::Step(int buttonId) {
    if (MaxPosition == 0) return;
    const uint64_t before = SplitPosition;
    switch (buttonId) {
    case kFirstId:
        SplitPosition = 1;
        break;
    case kBack16Id:
        // The test keeps the unsigned value from wrapping and the cut at 1 or more: 17 goes to 1,
        // while 16 stays.
        if (SplitPosition > 16) SplitPosition -= 16;
        break;
    case kBack1Id:
        if (SplitPosition != 1) --SplitPosition;
        break;
    case kOn1Id:
        if (SplitPosition != MaxPosition) ++SplitPosition;
        break;
    case kOn16Id:
        if (SplitPosition + 16 <= MaxPosition) SplitPosition += 16;
        break;
    case kLastId:
        SplitPosition = MaxPosition;
        break;
    }
    if (SplitPosition != before) UpdatePositionControls();
}

// Reads the leading digits after removing commas, so "1,234x" gives 1234. Text that starts with no
// digit gives 0, which the clamp raises to 1. Empty text, or no file, changes nothing.
void CFileSepa::TakeTypedPosition() {
    std::string text = Utf8FromWx(position_->GetValue());
    if (text.empty() || MaxPosition == 0) return;
    std::erase(text, ',');
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        // Limiting at each digit keeps a long number from overflowing: with MaxPosition 500,
        // "1234" runs through 1, 12, 123 and ends at 500.
        value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(c - '0'), MaxPosition);
    }
    SplitPosition = std::clamp<uint64_t>(value, 1, MaxPosition);
    RedrawRulerAndPanel(); // the edit keeps the text as typed
}

// The reverse of the ruler's MarkerX: x 165 of 660 in a file of 1,320 bytes gives 330. A pointer
// outside the ruler goes to the nearer end of the drag range.
void CFileSepa::DragTo(int dx, int w) {
    if (MaxPosition == 0) return;
    if (dx < 0) {
        SplitPosition = 1;
    } else if (dx > w) {
        SplitPosition = MaxPosition - 1;
    } else {
        const auto value = static_cast<uint64_t>(static_cast<float>(dx) / static_cast<float>(std::max(w, 1)) *
                                                 static_cast<float>(MaxPosition + 1));
        // Shows the pointer's x in the dialog, its x in the ruler and the offset before it is
        // limited.
        App().GetUi().SetStatusInfo(std::to_string(ruler_->GetPosition().x + dx) + " , " +
                                    std::to_string(dx) + ", " + std::to_string(value));
        // For a file of two bytes MaxPosition is 1, so the upper bound is held at 1; the clamp
        // needs it no lower than the lower bound.
        SplitPosition = std::clamp<uint64_t>(value, 1, MaxPosition > 1 ? MaxPosition - 1 : 1);
    }
    // Needed for the branch past the right edge, where a MaxPosition of 1 would give 0.
    SplitPosition = std::max<uint64_t>(SplitPosition, 1);
    UpdatePositionControls();
}

void CFileSepa::OnStart() {
    wxWindow* self = this;
    if (MaxPosition == 0 || !SplitTwoPaths(TargetPath, FirstPartPath, SecondPartPath)) return;
    std::string folder, base, extension;
    SplitPathParts(TargetPath, folder, base, extension);
    OutputFolder = folder;
    bool replace[2] = {false, false};
    const std::string* paths[2] = {&FirstPartPath, &SecondPartPath};
    // Both parts are checked before anything is written, so a no to either question leaves the
    // disk as it was. A part that does not exist yet keeps its flag false.
    for (int i = 0; i < 2; ++i) {
        if (!GetPathStatus(*paths[i]).Exists) continue;
        // An existing part is replaced when the new one is written, never deleted before.
        if (MessageBoxById(self, *paths[i] + "\n", 30009, mb::YesNo | mb::IconQuestion) != mb::IdYes) return;
        replace[i] = true;
    }
    const std::string question = "分割されたファイル\n　前部 : " + FirstPartPath +
                                 "\n　後部 : " + SecondPartPath +
                                 "\n分割結果は、上の２つのファイルに保存されます\n\n";
    if (MessageBoxById(self, question, 30037, mb::YesNo | mb::IconQuestion) != mb::IdYes) return;
    RunToolAndReport(
        this,
        [&] {
            // Reads from the file that SetTargetFile opened; the length is rebuilt as MaxPosition
            // + 1.
            return WriteSplitFiles(self, SourceFile, TargetPath, static_cast<int64_t>(MaxPosition) + 1,
                                   static_cast<int64_t>(SplitPosition), FirstPartPath, replace[0],
                                   SecondPartPath, replace[1]);
        },
        FolderOfPath(FirstPartPath));
}

} // namespace dv

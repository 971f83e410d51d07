#include "platform/WxUi.h"

#include <memory>

#include <wx/clipbrd.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "platform/WxText.h"

namespace dv {
namespace {

wxWindow* Owner(UiOwner owner) {
    return static_cast<wxWindow*>(owner);
}

wxString Wildcard(const std::vector<FileFilter>& filters) {
    wxString w;
    for (const auto& f : filters) {
        if (!w.empty()) w += "|";
        // "*.*" means every file; elsewhere it would take only names with a dot.
        wxString patterns = WxFromUtf8(f.Patterns);
        if (patterns == "*.*") patterns = "*";
        w += WxFromUtf8(f.Label) + "|" + patterns;
    }
    return w.empty() ? wxString("*") : w;
}

} // namespace

void WxUi::AttachFrame(wxFrame* frame, wxGauge* gauge) {
    frame_ = frame;
    gauge_ = gauge;
}

std::unique_ptr<wxMessageDialog> MakeMessageDialog(wxWindow* parent, const std::string& text,
                                                   const std::string& caption, unsigned flags) {
    long style = 0;
    switch (flags & mb::ButtonMask) {
    case mb::YesNo:
        style |= wxYES_NO;
        break;
    case mb::YesNoCancel:
        style |= wxYES_NO | wxCANCEL;
        break;
    case mb::OkCancel:
        style |= wxOK | wxCANCEL;
        break;
    default:
        style |= wxOK;
        break;
    }
    switch (flags & mb::IconMask) {
    case mb::IconError:
        style |= wxICON_ERROR;
        break;
    case mb::IconQuestion:
        style |= wxICON_QUESTION;
        break;
    case mb::IconWarning:
        style |= wxICON_WARNING;
        break;
    case mb::IconInformation:
        style |= wxICON_INFORMATION;
        break;
    default:
        break;
    }
    if (flags & mb::DefButton2) style |= (style & wxYES_NO) ? wxNO_DEFAULT : wxCANCEL_DEFAULT;
    auto dlg = std::make_unique<wxMessageDialog>(parent, WxFromUtf8(text), WxFromUtf8(caption), style);
    // The texts name the buttons in Japanese, whatever the toolkit's language.
    const wxString yes = wxString::FromUTF8("はい(&Y)"), no = wxString::FromUTF8("いいえ(&N)");
    const wxString ok = "OK", cancel = wxString::FromUTF8("キャンセル");
    if (style & wxYES_NO)
        dlg->SetYesNoCancelLabels(yes, no, cancel);
    else
        dlg->SetOKCancelLabels(ok, cancel);
    return dlg;
}

int WxUi::MessageBox(UiOwner owner, const std::string& text, const std::string& caption, unsigned flags) {
    wxWindow* parent = Owner(owner) ? Owner(owner) : static_cast<wxWindow*>(frame_);
    auto dlg = MakeMessageDialog(parent, text, caption, flags);
    switch (dlg->ShowModal()) {
    case wxID_YES:
        return mb::IdYes;
    case wxID_NO:
        return mb::IdNo;
    case wxID_CANCEL:
        return mb::IdCancel;
    default:
        return mb::IdOk;
    }
}

void WxUi::SetProgressRange(int lower, int upper) {
    progressLower_ = lower;
    if (gauge_) gauge_->SetRange(std::max(1, upper - lower));
}

void WxUi::SetProgressPos(int pos) {
    if (!gauge_) return;
    int v = std::clamp(pos - progressLower_, 0, gauge_->GetRange());
    gauge_->SetValue(v);
    gauge_->Update();
}

void WxUi::SetStatusInfo(const std::string& text) {
    if (frame_ && frame_->GetStatusBar()) {
        frame_->SetStatusText(WxFromUtf8(text), 0);
        frame_->GetStatusBar()->Update();
    }
}

void WxUi::SetStatusPane(StatusPane pane, const std::string& text) {
    if (!frame_ || !frame_->GetStatusBar()) return;
    wxStatusBar* bar = frame_->GetStatusBar();
    int field = 1 + static_cast<int>(pane);
    if (field < bar->GetFieldsCount()) bar->SetStatusText(WxFromUtf8(text), field);
}

void WxUi::SetFrameTitle(const std::string& title) {
    if (frame_) frame_->SetTitle(WxFromUtf8(title));
}

void WxUi::BeginBusy() {
    wxBeginBusyCursor();
}
void WxUi::EndBusy() {
    if (wxIsBusy()) wxEndBusyCursor();
}

std::vector<std::string> WxUi::ChooseOpenFiles(UiOwner owner, const std::string& title,
                                               const std::vector<FileFilter>& filters,
                                               const std::string& initialDir, bool multiple) {
    long style = wxFD_OPEN | wxFD_FILE_MUST_EXIST | (multiple ? wxFD_MULTIPLE : 0);
    wxFileDialog dlg(Owner(owner) ? Owner(owner) : frame_, WxFromUtf8(title), WxFromUtf8(initialDir), "",
                     Wildcard(filters), style);
    std::vector<std::string> out;
    if (dlg.ShowModal() != wxID_OK) return out;
    wxArrayString paths;
    if (multiple)
        dlg.GetPaths(paths);
    else
        paths.Add(dlg.GetPath());
    for (const auto& p : paths) out.push_back(Utf8FromWx(p));
    return out;
}

std::string WxUi::ChooseSaveFile(UiOwner owner, const std::string& title,
                                 const std::vector<FileFilter>& filters, const std::string& initialDir,
                                 const std::string& defaultName) {
    wxFileDialog dlg(Owner(owner) ? Owner(owner) : frame_, WxFromUtf8(title), WxFromUtf8(initialDir),
                     WxFromUtf8(defaultName), Wildcard(filters), wxFD_SAVE);
    return dlg.ShowModal() == wxID_OK ? Utf8FromWx(dlg.GetPath()) : std::string();
}

std::string WxUi::ChooseFolder(UiOwner owner, const std::string& title, const std::string& initialDir) {
    wxDirDialog dlg(Owner(owner) ? Owner(owner) : frame_, WxFromUtf8(title), WxFromUtf8(initialDir));
    return dlg.ShowModal() == wxID_OK ? Utf8FromWx(dlg.GetPath()) : std::string();
}

bool WxUi::GetClipboardText(std::string& text) {
    wxClipboardLocker lock;
    if (!lock || !wxTheClipboard->IsSupported(wxDF_UNICODETEXT)) return false;
    wxTextDataObject data;
    if (!wxTheClipboard->GetData(data)) return false;
    text = Utf8FromWx(data.GetText());
    return true;
}

bool WxUi::SetClipboardText(const std::string& text) {
    wxClipboardLocker lock;
    if (!lock) return false;
    return wxTheClipboard->SetData(new wxTextDataObject(WxFromUtf8(text)));
}

bool WxUi::OpenWithDesktop(const std::string& path) {
    return wxLaunchDefaultApplication(WxFromUtf8(path));
}

} // namespace dv

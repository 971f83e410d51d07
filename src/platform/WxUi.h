// The wxWidgets implementation of Ui.
#pragma once

#include <functional>
#include <memory>

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/weakref.h>

#include "platform/DesktopOpen.h"
#include "platform/Ui.h"

class wxWindow;
class wxStatusBar;

namespace dv {

// The program's message box: the art provider's picture of its kind (error, warning,
// question, information: the toolkit draws none from the flags), the text in lines as
// wide as the text needs (long lines broken where Japanese text may be broken), a width
// that shows the whole caption, and Japanese buttons. ShowModal returns wxID_OK,
// wxID_CANCEL, wxID_YES or wxID_NO.
class MessageDialogWx : public wxDialog {
public:
    MessageDialogWx(wxWindow* parent, const std::string& text, const std::string& caption, unsigned flags);
    // The picture shown (not ok without an icon flag) and the lines of the text.
    const wxBitmap& Icon() const { return icon_; }
    const wxString& Lines() const { return lines_; }

private:
    wxBitmap icon_;
    wxString lines_;
};

std::unique_ptr<MessageDialogWx> MakeMessageDialog(wxWindow* parent, const std::string& text,
                                                   const std::string& caption, unsigned flags);

// While it lives, calls `onPaint` with each of the program's windows that a paint event
// reaches, before the window paints.
class PaintWatch : public wxEventFilter {
public:
    explicit PaintWatch(std::function<void(wxWindow&)> onPaint);
    ~PaintWatch() override;
    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;
    int FilterEvent(wxEvent& event) override;

private:
    std::function<void(wxWindow&)> onPaint_;
};

// Name of the window WaitFor shows (wxWindow::FindWindowByName finds it).
extern const char* const WaitWindowName;

// While a WxUi lives, every modal dialog leaves the screen as its ShowModal returns,
// the program's windows below it painted again (WxWait.cpp).
class WxUi : public Ui, public DesktopOpener {
public:
    WxUi();
    ~WxUi() override;
    WxUi(const WxUi&) = delete;
    WxUi& operator=(const WxUi&) = delete;

    // The frame whose status bar, gauge and title the Ui drives; set once the frame exists.
    // Both are forgotten when their windows are destroyed: a message after the frame has
    // gone (at exit) stands alone.
    void AttachFrame(wxFrame* frame, wxGauge* gauge);

    int MessageBox(UiOwner owner, const std::string& text, const std::string& caption,
                   unsigned flags) override;
    void SetProgressRange(int lower, int upper) override;
    void SetProgressPos(int pos) override;
    void SetStatusInfo(const std::string& text) override;
    void SetStatusPane(StatusPane pane, const std::string& text) override;
    void SetFrameTitle(const std::string& title) override;
    void BeginBusy() override;
    void EndBusy() override;
    std::vector<std::string> ChooseOpenFiles(UiOwner owner, const std::string& title,
                                             const std::vector<FileFilter>& filters,
                                             const std::string& initialDir, bool multiple) override;
    std::string ChooseSaveFile(UiOwner owner, const std::string& title,
                               const std::vector<FileFilter>& filters, const std::string& initialDir,
                               const std::string& defaultName) override;
    std::string ChooseFolder(UiOwner owner, const std::string& title, const std::string& initialDir) override;
    bool GetClipboardText(std::string& text) override;
    bool SetClipboardText(const std::string& text) override;
    // Through the desktop's launcher: true only once the application has started.
    bool OpenWithDesktop(const std::string& path) override;
    std::string OpenWithDesktopOrWhyNot(const std::string& path, const std::string& kind = {}) override;
    // A modal window with what runs and 中止 (WxWait.cpp); short work shows none.
    bool WaitFor(UiOwner owner, const std::function<bool(int maxWaitMs)>& poll,
                 const std::function<std::string()>& text) override;

private:
    // The window a message or chooser stands over: `owner`, or without one the modal
    // dialog in front, or the frame.
    wxWindow* OwnerWindow(UiOwner owner) const;

    wxWeakRef<wxFrame> frame_;
    wxWeakRef<wxGauge> gauge_;
    int progressLower_ = 0;
};

} // namespace dv

#include "platform/WxUi.h"

#include <memory>

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/control.h>
#include <wx/dcclient.h>
#include <wx/dirdlg.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "platform/KeepAnswering.h"
#include "platform/TextWrap.h"
#include "platform/WxText.h"
#include "platform/WxTopLevels.h"

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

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

// A chooser asked for without a title takes the desktop's usual one: the toolkit would
// leave its title bar empty.
wxString ChooserTitle(const std::string& title, const char* usual) {
    return WxFromUtf8(title.empty() ? std::string(usual) : title);
}

// The names a chooser's user chose, as the bytes the file system has them: the toolkit's
// own chooser gives them so, where the conversion of its strings drops every name that
// is not UTF-8 (a name copied from Windows). `lost` gets what names one that no path
// on this system reaches (a place of another machine), as the chooser shows it.
std::vector<std::string> ChosenPaths(wxDialog& dlg, std::vector<std::string>& lost) {
    std::vector<std::string> paths;
#ifdef __WXGTK__
    GtkWidget* widget = dlg.GetHandle();
    if (widget && GTK_IS_FILE_CHOOSER(widget)) {
        GSList* uris = gtk_file_chooser_get_uris(GTK_FILE_CHOOSER(widget));
        for (GSList* u = uris; u; u = u->next) {
            const char* uri = static_cast<const char*>(u->data);
            if (gchar* name = g_filename_from_uri(uri, nullptr, nullptr)) {
                paths.emplace_back(name);
                g_free(name);
            } else {
                lost.emplace_back(uri);
            }
        }
        g_slist_free_full(uris, g_free);
        return paths;
    }
#endif
    // Elsewhere the toolkit's strings: a name it could not carry comes back empty.
    wxArrayString chosen;
    if (auto* files = dynamic_cast<wxFileDialog*>(&dlg)) {
        if (files->HasFlag(wxFD_MULTIPLE))
            files->GetPaths(chosen);
        else
            chosen.Add(files->GetPath());
    } else if (auto* folder = dynamic_cast<wxDirDialog*>(&dlg)) {
        chosen.Add(folder->GetPath());
    }
    for (const auto& p : chosen) {
        if (p.empty())
            lost.emplace_back();
        else
            paths.push_back(PathFromWx(p));
    }
    return paths;
}

// Tells that chosen names could not be taken, naming those that can be shown.
void ShowLostNames(Ui& ui, UiOwner owner, const std::vector<std::string>& lost) {
    if (lost.empty()) return;
    std::string names;
    for (const std::string& name : lost)
        if (!name.empty()) names += name + "\n";
    ui.MessageBox(owner,
                  names + "選択されたファイルの名前を、このシステムの文字コードで読み取れないため開けません",
                  Utf8FromWx(wxTheApp ? wxTheApp->GetAppName() : wxString()), mb::Ok | mb::IconWarning);
}

// The one path a chooser of one file or folder gave; empty when none could be taken.
std::string OneChosenPath(Ui& ui, UiOwner owner, wxDialog& dlg) {
    std::vector<std::string> lost;
    std::vector<std::string> paths = ChosenPaths(dlg, lost);
    ShowLostNames(ui, owner, lost);
    return paths.empty() ? std::string() : paths.front();
}

} // namespace

void WxUi::AttachFrame(wxFrame* frame, wxGauge* gauge) {
    frame_ = frame;
    gauge_ = gauge;
}

wxWindow* WxUi::OwnerWindow(UiOwner owner) const {
    if (owner) return Owner(owner);
    // The dialog the user works in: the last modal one shown, as the innermost is the
    // last opened.
    for (auto it = wxTopLevelWindows.rbegin(); it != wxTopLevelWindows.rend(); ++it)
        if (auto* dialog = dynamic_cast<wxDialog*>(*it); dialog && dialog->IsModal() && dialog->IsShown())
            return dialog;
    // A frame closed and waiting to be deleted owns nothing any more.
    return frame_ && !frame_->IsBeingDeleted() ? frame_.get() : nullptr;
}

MessageDialogWx::MessageDialogWx(wxWindow* parent, const std::string& text, const std::string& caption,
                                 unsigned flags)
    : wxDialog(parent, wxID_ANY, WxFromUtf8(caption), wxDefaultPosition, wxDefaultSize,
               // A question of yes or no has no way out but its answers. A message with no
               // window to stand over (a start refused, a close whose window has gone)
               // stays above every window, the running program's among them: it would
               // otherwise open behind them, unseen, and its process wait on it.
               ((flags & mb::ButtonMask) == mb::YesNo ? wxCAPTION | wxSYSTEM_MENU : wxDEFAULT_DIALOG_STYLE) |
                   (parent ? 0 : wxSTAY_ON_TOP)) {
    wxArtID art;
    switch (flags & mb::IconMask) {
    case mb::IconError:
        art = wxART_ERROR;
        break;
    case mb::IconQuestion:
        art = wxART_QUESTION;
        break;
    case mb::IconWarning:
        art = wxART_WARNING;
        break;
    case mb::IconInformation:
        art = wxART_INFORMATION;
        break;
    default:
        break;
    }
    if (!art.empty()) icon_ = wxArtProvider::GetBitmap(art, wxART_MESSAGE_BOX);

    // The text keeps its own lines; a line wider than about half the screen is broken.
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    const int display = parent ? wxDisplay::GetFromWindow(parent) : wxNOT_FOUND;
    const int screenWidth =
        wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea().width;
    const int maxWidth = std::max(300, screenWidth / 2);
    const auto lines = WrapText(text, maxWidth, [&dc](std::string_view piece) {
        return dc.GetTextExtent(WxFromUtf8(std::string(piece))).x;
    });
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) lines_ += "\n";
        lines_ += WxFromUtf8(lines[i]);
    }

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    if (icon_.IsOk()) body->Add(new wxStaticBitmap(this, wxID_ANY, icon_), 0, wxALL, 12);
    // wxST_NO_AUTORESIZE off and no wrapping: the label is as wide as its longest line.
    auto* label = new wxStaticText(this, wxID_ANY, lines_);
    body->Add(label, 1, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM | wxRIGHT | (icon_.IsOk() ? 0 : wxLEFT),
              14);
    top->Add(body, 1, wxEXPAND);

    struct Button {
        int Id;
        const char* Label;
    };
    std::vector<Button> buttons;
    int defaultId = wxID_OK, escapeId = wxID_OK;
    switch (flags & mb::ButtonMask) {
    case mb::YesNo:
        buttons = {{wxID_YES, "はい(&Y)"}, {wxID_NO, "いいえ(&N)"}};
        defaultId = flags & mb::DefButton2 ? wxID_NO : wxID_YES;
        escapeId = wxID_NONE;
        break;
    case mb::YesNoCancel:
        buttons = {{wxID_YES, "はい(&Y)"}, {wxID_NO, "いいえ(&N)"}, {wxID_CANCEL, "キャンセル"}};
        defaultId = flags & mb::DefButton2 ? wxID_NO : wxID_YES;
        escapeId = wxID_CANCEL;
        break;
    case mb::OkCancel:
        buttons = {{wxID_OK, "OK"}, {wxID_CANCEL, "キャンセル"}};
        defaultId = flags & mb::DefButton2 ? wxID_CANCEL : wxID_OK;
        escapeId = wxID_CANCEL;
        break;
    default:
        buttons = {{wxID_OK, "OK"}};
        break;
    }
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    std::vector<std::pair<wxUniChar, int>> letters; // the letter a label shows, its answer
    for (const Button& b : buttons) {
        auto* button = new wxButton(this, b.Id, WxFromUtf8(b.Label));
        row->Add(button, 0, wxLEFT | wxRIGHT, 4);
        button->Bind(wxEVT_BUTTON, [this, id = b.Id](wxCommandEvent&) { EndModal(id); });
        if (b.Id == defaultId) {
            button->SetDefault();
            button->SetFocus();
        }
        wxString shown;
        const int at = wxControl::FindAccelIndex(button->GetLabel(), &shown);
        if (at >= 0) letters.emplace_back(wxToupper(shown[static_cast<size_t>(at)]), b.Id);
    }
    top->Add(row, 0, wxALIGN_CENTER | wxBOTTOM, 10);
    // The letter a button shows answers with it, with or without Alt, as the desktop's
    // message boxes do (はい(Y) to Y): the toolkit takes a button's letter only with Alt.
    Bind(wxEVT_CHAR_HOOK, [this, letters](wxKeyEvent& e) {
        if (!e.ControlDown() && !e.MetaDown()) {
            const int key = e.GetKeyCode();
            for (const auto& [letter, id] : letters)
                if (key == static_cast<int>(letter.GetValue()) && IsModal()) {
                    EndModal(id);
                    return;
                }
        }
        e.Skip();
    });
    SetEscapeId(escapeId);
    SetAffirmativeId(defaultId);

    // Wide enough for the whole caption beside the title bar's buttons.
    wxFont captionFont = GetFont();
    captionFont.MakeBold();
    dc.SetFont(captionFont);
    const int captionWidth = dc.GetTextExtent(GetTitle()).x + 120;
    SetSizer(top);
    top->SetMinSize(wxSize(std::min(captionWidth, screenWidth - 40), -1));
    top->SetSizeHints(this);
    CentreOnParent();
}

std::unique_ptr<MessageDialogWx> MakeMessageDialog(wxWindow* parent, const std::string& text,
                                                   const std::string& caption, unsigned flags) {
    return std::make_unique<MessageDialogWx>(parent, text, caption, flags);
}

int WxUi::MessageBox(UiOwner owner, const std::string& text, const std::string& caption, unsigned flags) {
    wxWindow* parent = OwnerWindow(owner);
    // Centred over where its owner stands: an owner just shown may not be placed yet.
    TopLevelWatch::WaitUntilPlaced(parent);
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
    // Work on the window's thread sets a position at every step: the window answers.
    KeepAnswering();
    if (!gauge_) return;
    const int v = std::clamp(pos - progressLower_, 0, gauge_->GetRange());
    if (v == gauge_->GetValue()) return;
    gauge_->SetValue(v);
    // On the screen now: the work that gives positions takes no events meanwhile, and the
    // bar is emptied as it ends, so a position left to the event loop may never be drawn
    // (a bar that stops short of its end).
#ifdef __WXGTK__
    // The toolkit places the bar's fill at its next frame, not as the value changes:
    // placed here, and the bar drawn with it.
    if (GtkWidget* bar = gauge_->GetHandle(); bar && gtk_widget_get_mapped(bar)) {
        GtkAllocation at;
        gtk_widget_get_allocation(bar, &at);
        gtk_widget_size_allocate(bar, &at);
        gtk_widget_queue_draw(bar);
    }
#endif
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
    wxFileDialog dlg(OwnerWindow(owner), ChooserTitle(title, "開く"), WxFromPath(initialDir), "",
                     Wildcard(filters), style);
    if (dlg.ShowModal() != wxID_OK) return {};
    std::vector<std::string> lost;
    std::vector<std::string> out = ChosenPaths(dlg, lost);
    ShowLostNames(*this, owner, lost);
    return out;
}

std::string WxUi::ChooseSaveFile(UiOwner owner, const std::string& title,
                                 const std::vector<FileFilter>& filters, const std::string& initialDir,
                                 const std::string& defaultName) {
    wxFileDialog dlg(OwnerWindow(owner), ChooserTitle(title, "名前を付けて保存"), WxFromPath(initialDir),
                     WxFromPath(defaultName), Wildcard(filters), wxFD_SAVE);
    return dlg.ShowModal() == wxID_OK ? OneChosenPath(*this, owner, dlg) : std::string();
}

std::string WxUi::ChooseFolder(UiOwner owner, const std::string& title, const std::string& initialDir) {
    wxDirDialog dlg(OwnerWindow(owner), ChooserTitle(title, "フォルダーの参照"), WxFromPath(initialDir));
    return dlg.ShowModal() == wxID_OK ? OneChosenPath(*this, owner, dlg) : std::string();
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
    return OpenWithDesktopOrWhyNot(path).empty();
}

std::string WxUi::OpenWithDesktopOrWhyNot(const std::string& path, const std::string& kind) {
#ifdef _WIN32
    (void)kind; // the shell goes by the file's extension
    // The shell's open reports whether an application took the file.
    return wxLaunchDefaultApplication(WxFromPath(path)) ? std::string()
                                                        : std::string(DesktopOpenFailedReason);
#else
    // Not the toolkit's launcher: it counts a started opener (xdg-open) as success, which
    // then fails alone when no application is registered for the file. Off this thread:
    // the desktop's launch waits on its session bus, which may never answer.
    return OpenWithDesktopWhileWaiting(*this, nullptr, path, kind);
#endif
}

} // namespace dv

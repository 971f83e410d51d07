#include "platform/WxTextKeys.h"

#include <algorithm>
#include <utility>

#include <wx/event.h>
#include <wx/spinctrl.h>
#include <wx/textentry.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace dv {

namespace {

// A box the keys act on: a spin, or a text entry the user may edit.
bool IsTextBox(wxWindow* w) {
    if (!w || !w->IsEnabled()) return false;
    if (dynamic_cast<wxSpinCtrl*>(w)) return true;
    auto* entry = dynamic_cast<wxTextEntry*>(w);
    return entry && entry->IsEditable();
}

wxString TextOf(wxWindow* box) {
    if (auto* spin = dynamic_cast<wxSpinCtrl*>(box)) return spin->GetTextValue();
    if (auto* entry = dynamic_cast<wxTextEntry*>(box)) return entry->GetValue();
    return {};
}

// The editing keys on a spin's text, which the toolkit's spin does not offer: through
// the native entry it is.
bool SpinTextKey(wxWindow* spin, int key) {
#ifdef __WXGTK__
    auto* widget = static_cast<GtkWidget*>(spin->GetHandle());
    if (!widget || !GTK_IS_EDITABLE(widget)) return false;
    GtkEditable* text = GTK_EDITABLE(widget);
    if (key == 'C') gtk_editable_copy_clipboard(text);
    if (key == 'X') gtk_editable_cut_clipboard(text);
    if (key == 'V') gtk_editable_paste_clipboard(text);
    if (key == 'A') gtk_editable_select_region(text, 0, -1);
    return true;
#else
    (void)spin;
    (void)key;
    return false;
#endif
}

} // namespace

TextEditKeys::TextEditKeys() {
    wxEvtHandler::AddFilter(this);
}

TextEditKeys::~TextEditKeys() {
    wxEvtHandler::RemoveFilter(this);
}

int TextEditKeys::FilterEvent(wxEvent& event) {
    const wxEventType type = event.GetEventType();
    // The key as it first comes, before the windows round the box see it.
    if (type == wxEVT_CHAR_HOOK) {
        ++keys_;
        // The box the key goes to, as the toolkit delivers it: the focus it names may be
        // another window's (the one that opened a popup menu). A box can have the focus
        // without its focus event reaching here (one focused before its dialog was
        // shown): it is followed before the key changes it.
        auto* to = wxDynamicCast(event.GetEventObject(), wxWindow);
        wxWindow* box = IsTextBox(to) ? to : nullptr;
        if (box && box != box_.get()) Follow(box);
        auto& key = static_cast<wxKeyEvent&>(event);
        if (box && key.GetModifiers() == wxMOD_CONTROL && OnKey(box, key.GetKeyCode()))
            return Event_Processed;
    } else if (type == wxEVT_SET_FOCUS) {
        auto* w = wxDynamicCast(event.GetEventObject(), wxWindow);
        if (IsTextBox(w) && w != box_.get()) Follow(w);
    } else if (type == wxEVT_TEXT && !restoring_ && box_ && event.GetEventObject() == box_.get()) {
        Changed(box_.get());
    }
    return Event_Skip;
}

bool TextEditKeys::OnKey(wxWindow* box, int key) {
    if (key != 'C' && key != 'X' && key != 'V' && key != 'A' && key != 'Z' && key != 'Y') return false;
    if (key == 'Z' || key == 'Y') {
        Undo();
        return true;
    }
    auto* entry = dynamic_cast<wxTextEntry*>(box);
    if (!entry) return SpinTextKey(box, key);
    if (key == 'C') entry->Copy();
    if (key == 'X') entry->Cut();
    if (key == 'V') entry->Paste();
    if (key == 'A') entry->SelectAll();
    return true;
}

void TextEditKeys::Follow(wxWindow* box) {
    box_ = box;
    before_ = now_ = TextOf(box);
    typedEnd_ = cutAt_ = -1;
}

void TextEditKeys::Changed(wxWindow* box) {
    const wxString text = TextOf(box);
    if (text == now_) return;
    // Where the change is: the characters before it and after it that stayed.
    const size_t shorter = std::min(text.length(), now_.length());
    size_t head = 0;
    while (head < shorter && text[head] == now_[head]) ++head;
    size_t tail = 0;
    while (tail < shorter - head && text[text.length() - 1 - tail] == now_[now_.length() - 1 - tail]) ++tail;
    const size_t removed = now_.length() - head - tail, inserted = text.length() - head - tail;
    const bool typed = removed == 0 && inserted == 1;
    // A text put in place of a selection (typed over it, pasted, chosen from a list)
    // comes as the selection taken out, then the text put in where it stood, with no key
    // between: one change.
    const bool replacing = removed == 0 && cutAt_ == static_cast<long>(head) && cutKeys_ == keys_;
    // A character typed right after the ones typed before goes on the same change.
    if (!replacing && (!typed || typedEnd_ != static_cast<long>(head))) before_ = now_;
    typedEnd_ = typed ? static_cast<long>(head) + 1 : -1;
    cutAt_ = inserted == 0 ? static_cast<long>(head) : -1;
    cutKeys_ = keys_;
    now_ = text;
}

void TextEditKeys::Undo() {
    wxWindow* box = box_.get();
    if (!box || before_ == now_) return;
    restoring_ = true;
    if (auto* spin = dynamic_cast<wxSpinCtrl*>(box)) {
        spin->SetValue(before_);
    } else if (auto* entry = dynamic_cast<wxTextEntry*>(box)) {
        // As typed: the box's own change event goes out.
        entry->SetValue(before_);
        entry->SetInsertionPointEnd();
    }
    restoring_ = false;
    before_ = std::exchange(now_, TextOf(box));
    typedEnd_ = cutAt_ = -1;
}

} // namespace dv

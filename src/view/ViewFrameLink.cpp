/*
 * Forwards what a processing dialog asks of its frame to the grid view. Each target-range call
 * wraps the dialog in a DialogRangeControls on the stack, through which the view writes range
 * texts back, so the adapter must not be kept after the call. The view's integer results are
 * passed on unchanged. Redraw and layout are skipped while no data are loaded; the scrolling calls
 * go through without that check.
 */
#include "view/ViewFrameLink.h"

#include <wx/textctrl.h>

#include <string_view>

#include "common/AppState.h"
#include "common/Message.h"
#include "common/ShoriNames.h"
#include "platform/Cp932.h"
#include "platform/WxText.h"
#include "view/ChildView.h"
#include "view/TargetRange.h"

namespace dv {
namespace {

// The range controls (633, 634) of a processing dialog, found by identifier.
class DialogRangeControls : public TargetRangeDialog {
public:
    explicit DialogRangeControls(wxWindow* dialog) : dialog_(dialog) {}
    UiOwner RangeOwner() override { return dialog_; }
    // A null dialog, or one without a text box under this identifier, is skipped silently.
    void SetRangeText(int control, const std::string& utf8) override {
        if (!dialog_) return;
        auto* text = dynamic_cast<wxTextCtrl*>(dialog_->FindWindow(control));
        if (!text) return;
        // A one-line box cannot hold the line end the range buttons append; GTK would
        // draw it as a glyph after the range.
        std::string_view shown = utf8;
        // "1-10\r\n" is shown as "1-10"; a multi-line box keeps its line ends.
        if (!text->IsMultiLine())
            while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r')) shown.remove_suffix(1);
        // ChangeValue, unlike SetValue, sends no text event, so this fill does not look like
        // typing.
        text->ChangeValue(WxFromUtf8(std::string(shown)));
    }

private:
    wxWindow* dialog_;
};

} // namespace

std::string ViewFrameLink::ProcessingName(int shoriNo) {
    const std::vector<std::string>& names = ShoriNameTable();
    // The names end at the first empty entry.
    for (int n = 0; n < static_cast<int>(names.size()) && n < 1000; ++n) {
        // Tested before the match, so the names A, empty, B give nothing for 2; a negative number
        // matches no entry either.
        if (names[static_cast<size_t>(n)].empty()) break;
        if (n == shoriNo) return Cp932ToUtf8(names[static_cast<size_t>(n)]);
    }
    return {};
}

int ViewFrameLink::SetupTargetRange(wxWindow* dialog) {
    DialogRangeControls controls(dialog);
    return view_.SetupTargetRange(controls);
}

int ViewFrameLink::ShowTargetRecords(wxWindow* dialog) {
    DialogRangeControls controls(dialog);
    return view_.ShowTargetRecords(controls);
}

int ViewFrameLink::ShowTargetFields(wxWindow* dialog, int forbidAll) {
    DialogRangeControls controls(dialog);
    return view_.ShowTargetFields(controls, forbidAll);
}

void ViewFrameLink::OnTargetAllRecords(wxWindow* dialog) {
    DialogRangeControls controls(dialog);
    view_.OnTargetAllRecords(controls);
}

void ViewFrameLink::OnTargetFromSecondRecord(wxWindow* dialog) {
    DialogRangeControls controls(dialog);
    view_.OnTargetFromSecondRecord(controls);
}

void ViewFrameLink::SelectAllFieldsForDialog(wxWindow* dialog) {
    DialogRangeControls controls(dialog);
    view_.SelectAllFieldsForDialog(controls);
}

void ViewFrameLink::RedrawGrid() {
    if (view_.Store.IsLoaded()) view_.RedrawGrid();
}

void ViewFrameLink::EnsureFieldVisible(int field) {
    view_.EnsureFieldVisible(field);
}

void ViewFrameLink::ShowRecordAtOffset(int64_t offset, int column) {
    view_.ShowRecordAtOffset(offset, column);
}

void ViewFrameLink::RecalcLayout() {
    if (view_.Store.IsLoaded()) view_.RecalcLayout();
}

void ViewFrameLink::ShowProcessingTime() {
    // Without dv:: the name would find this member, which takes no argument, instead of the free
    // function.
    dv::ShowProcessingTime(App());
}

} // namespace dv

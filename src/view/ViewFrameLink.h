// The processing-dialog frame's link to the grid view: the target-range controls
// are filled by the view's own target-range operations, the grid is redrawn and
// scrolled through the view, and the caption takes the processing's name.
#pragma once

#include <string>

#include "view/ShoriDlgFrame.h"

class CChildView;

namespace dv {

class ViewFrameLink : public ShoriFrameLink {
public:
    explicit ViewFrameLink(CChildView& view) : view_(view) {}

    // The name of processing n from the name table (UTF-8), empty outside the names
    // before the table's empty end mark.
    std::string ProcessingName(int shoriNo) override;

    int SetupTargetRange(wxWindow* dialog) override;
    int ShowTargetRecords(wxWindow* dialog) override;
    int ShowTargetFields(wxWindow* dialog, int forbidAll) override;
    void OnTargetAllRecords(wxWindow* dialog) override;
    void OnTargetFromSecondRecord(wxWindow* dialog) override;
    void SelectAllFieldsForDialog(wxWindow* dialog) override;

    void RedrawGrid() override;
    void RecalcLayout() override;
    void ShowRecordAtOffset(int64_t offset, int column) override;
    void EnsureFieldVisible(int field) override;
    void ShowProcessingTime() override;

private:
    CChildView& view_;
};

} // namespace dv

// The narrowing record delete dialog (processing 80). It stays open after a run,
// with its own undo and redo buttons, so that the data can be narrowed step by step.
#pragma once

#include <array>

#include "shori/record/LineDelGrep.h"
#include "view/ShoriDlgFrame.h"

class wxCheckBox;
class wxRadioButton;
class wxSpinCtrl;

namespace dv {

class OptionalDatePicker;
class OptionalTimePicker;

class CLineDelGrep : public CShoriDlgFrame {
public:
    explicit CLineDelGrep(wxWindow* parent);

protected:
    bool InitShori() override;
    void OnStart() override;
    void RecordRangeChanged() override;

private:
    void BuildPanel(wxStaticBoxSizer* box);
    void ShowSlot(int slot);
    void ShowSlotCaptions();
    GrepPanel ReadPanel() const;
    bool StorePanel(int slot);
    void OnSlotRadio(int slot);
    void CheckKind(int kind);
    void FocusControl(GrepFocus focus);
    void TakeViewRange();
    void AppendType(const char* code);
    int SlotField(int slot) const;

    LineDelGrepParams params_;
    int current_ = 0;
    int fieldCount_ = 0;
    int targetFirst_ = -1, targetLast_ = -1; // the dialog's own record range; -1 after a run

    std::array<wxSpinCtrl*, GrepSlotCount> fields_{};
    std::array<wxRadioButton*, GrepSlotCount> slots_{};
    wxStaticText* heading_ = nullptr;
    std::array<wxRadioButton*, 5> kinds_{};
    wxTextCtrl* goku_ = nullptr;
    wxStaticText* counter_ = nullptr;
    wxTextCtrl* type_ = nullptr;
    wxTextCtrl* val1_ = nullptr;
    wxTextCtrl* val2_ = nullptr;
    OptionalDatePicker* date1_ = nullptr;
    OptionalDatePicker* date2_ = nullptr;
    OptionalTimePicker* time1_ = nullptr;
    OptionalTimePicker* time2_ = nullptr;
    wxCheckBox* reverse_ = nullptr;
    wxRadioButton* and_ = nullptr;
    wxRadioButton* or_ = nullptr;
    std::array<wxCheckBox*, 5> options_{};
    std::array<wxRadioButton*, 2> mode_{};
};

} // namespace dv

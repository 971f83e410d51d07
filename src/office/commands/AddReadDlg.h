// The append-files dialog (processing 0): first record, order of several files and
// position; started on files chosen on disk.
#pragma once

#include "office/commands/XlsToCsvDlg.h"
#include "view/ShoriDlgFrame.h"

class wxRadioButton;

namespace dv {

class CAddRead : public CShoriDlgFrame {
public:
    explicit CAddRead(wxWindow* parent);

    NumberBox& FirstRecord() { return first_; }
    wxRadioButton* Order(int i) const { return orders_[i]; }
    wxRadioButton* Position(int i) const { return positions_[i]; }
    // Validates the first record and stores the three settings; 1 stored.
    int ReadAddReadOptions();

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    NumberBox first_;
    wxRadioButton* orders_[3]{};
    wxRadioButton* positions_[2]{};
};

} // namespace dv

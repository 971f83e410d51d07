// The field order editor dialog (processing 9): the columns of a sample grid are
// dragged into the new order.
#pragma once

#include "view/ShoriDlgFrame.h"

class wxGrid;

namespace dv {

class CFieldEdit : public CShoriDlgFrame {
public:
    explicit CFieldEdit(wxWindow* parent);
    wxGrid* SampleGrid() const { return grid_; }

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    wxGrid* grid_ = nullptr;
};

} // namespace dv

// The fixed-width text to CSV dialog (processing 4), shown in multi-split mode: the
// number of pieces, the trailing-blank option and the stored positions.
#pragma once

#include <vector>

#include "view/ShoriDlgFrame.h"

class CChildView;
class wxCheckBox;
class wxStaticText;

namespace dv {

class CTxtToCsv : public CShoriDlgFrame {
public:
    explicit CTxtToCsv(wxWindow* parent);

    wxStaticText* Pieces() const { return pieces_; }
    wxCheckBox* SpaceCut() const { return spaceCut_; }
    void OnSavePositions();
    void OnLoadPositions();

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    // The grid view, with multi-split mode switched on after the question when it is off.
    CChildView* SplitView();
    std::vector<int> Positions(CChildView& view) const;
    void SetPositions(CChildView& view, const std::vector<int>& positions);
    void ShowPieces();

    wxStaticText* pieces_ = nullptr;
    wxCheckBox* spaceCut_ = nullptr;
};

} // namespace dv

// The fixed-width text to CSV dialog (processing 4), shown in multi-split mode: the
// number of segments, the trailing-blank option and the stored positions.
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

    wxStaticText* Segments() const { return segments_; }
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
    void ShowSegments();

    wxStaticText* segments_ = nullptr;
    wxCheckBox* spaceCut_ = nullptr;
};

} // namespace dv

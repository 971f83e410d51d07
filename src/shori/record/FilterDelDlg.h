// The filter delete dialog (processing 25): three lists of a field's distinct values
// with check boxes, And or Or between them, a confirmation with the counts.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "view/ShoriDlgFrame.h"

class wxListCtrl;
class wxListEvent;
class wxRadioButton;
class wxSpinCtrl;

namespace dv {

class CFilterDel : public CShoriDlgFrame {
public:
    explicit CFilterDel(wxWindow* parent);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    struct Filter {
        wxSpinCtrl* Spin = nullptr;
        wxStaticText* Count = nullptr;
        wxListCtrl* List = nullptr;
        int ListField = 0;               // 1-based field the list was filled from; 0 = not used
        bool Ascending = true;           // order of the next sort
        std::vector<std::string> Values; // CP932 values; each row's item data indexes them
    };

    void Fill(size_t n, int field);
    void ClearFilter(size_t n);
    void SortList(size_t n);
    void OnContextMenu(size_t n);
    void Restore();
    void ShowCount(size_t n);

    std::array<Filter, 3> filters_{};
    wxRadioButton* and_ = nullptr;
    wxRadioButton* or_ = nullptr;
    std::array<wxRadioButton*, 2> delType_{};
};

} // namespace dv

// The duplicate-record dialog (processing 6): mode, order of each group's records
// (data order or the sort keys chosen on the sample list's header), key options.
#pragma once

#include <array>

#include "shori/common/SortKeySet.h"
#include "view/ShoriDlgFrame.h"

class wxCheckBox;
class wxRadioButton;

namespace dv {

class SortKeyHeader;

class CDblDel : public CShoriDlgFrame {
public:
    explicit CDblDel(wxWindow* parent);

    SortKeyHeader* SampleList() const { return sample_; }

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    // The sample list with the sort keys of the profile.
    void InitSortKeyList();
    // The checks of the sort keys; on success the settings record's sort state is set
    // (directions inverted for mode 0) and the keys written to the profile.
    bool StoreSortKeys(int mode);

    std::array<wxRadioButton*, 4> mode_{};
    std::array<wxRadioButton*, 2> order_{};
    std::array<wxCheckBox*, 5> options_{};
    SortKeySet keys_;
    SortKeyHeader* sample_ = nullptr;
};

} // namespace dv

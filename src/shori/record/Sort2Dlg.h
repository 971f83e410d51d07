// The multi-key sort dialog (processing 5): target range, up to five sort keys chosen
// on the sample list's header, ".skey" files.
#pragma once

#include "shori/common/SortKeySet.h"
#include "view/ShoriDlgFrame.h"

namespace dv {

class SortKeyHeader;

class CSort2Dlg : public CShoriDlgFrame {
public:
    explicit CSort2Dlg(wxWindow* parent);

    SortKeyHeader* SampleList() const { return sample_; }

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    // The sample list with the sort keys of the profile.
    void InitSortKeyList2();

    SortKeySet keys_;
    SortKeyHeader* sample_ = nullptr;
};

} // namespace dv

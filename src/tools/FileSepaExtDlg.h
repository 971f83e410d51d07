// Split a comma-separated file by columns (processing 73): into a number of files,
// into files of a number of fields, or one run of fields into one file.
#pragma once

#include <vector>

#include "tools/FileSepaBaseDlg.h"
#include "tools/FileSplit.h"

class wxSpinCtrl;

namespace dv {

class CFileSepaExt : public CFileSepaBase {
public:
    explicit CFileSepaExt(wxWindow* parent);

    int MaxFieldCount = 0;
    int SplitMode = 0;

    wxSpinCtrl* Spin(int i) const { return spins_[i]; }

protected:
    void FitSpins(int64_t lines, int fields) override;
    int PlanParts(int mode, bool addLast) override;
    bool RunSplit(FilesWritten* written) override;
    Stored LoadStored(Profile& p) override;
    void SaveChoices(Profile& p, const Stored& s) override;
    void SaveFolder(Profile& p, const Stored& s) override;

private:
    wxSpinCtrl* spins_[4] = {}; // files, fields a file, first field, number of fields
    wxStaticText* ranges_[4] = {};
    std::vector<dv::FieldRange> plan_;
};

} // namespace dv

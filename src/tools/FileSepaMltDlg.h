// Split a file into parts by lines (processing 69): into a number of files or into
// files of a number of lines, the first line optionally at the top of every part.
#pragma once

#include <cstdint>

#include "tools/FileSepaBaseDlg.h"
#include "tools/FileSplit.h"

class wxSpinCtrl;

namespace dv {

class CFileSepaMlt : public CFileSepaBase {
public:
    explicit CFileSepaMlt(wxWindow* parent);

    int64_t LineCount = 0;
    int64_t RecordsPerFile = 0;
    int AddTitle = 0;

    wxSpinCtrl* FilesSpin() const { return files_; }
    wxSpinCtrl* LinesSpin() const { return lines_; }

protected:
    void FitSpins(int64_t lines, int fields) override;
    int PlanParts(int mode, bool addLast) override;
    Stored LoadStored(Profile& p) override;
    void SaveChoices(Profile& p, const Stored& s) override;
    void SaveFolder(Profile& p, const Stored& s) override;
    bool RunSplit(FilesWritten* written) override;

private:
    // The settings of a start: the shared values and the heading box.
    SepaMltSettings SettingsOf(const Stored& s);

    wxSpinCtrl* files_ = nullptr;
    wxSpinCtrl* lines_ = nullptr;
    wxStaticText* linesRange_ = nullptr;
    wxCheckBox* addTitle_ = nullptr;
    SepaMltPlan plan_;
};

} // namespace dv

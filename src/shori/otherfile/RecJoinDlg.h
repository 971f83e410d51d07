// The side-by-side join dialog (processing 67): the list of up to 20 other files with
// their record counts, line lengths and field counts, where their records go, and the
// two options; the run replaces the data through the output protocol.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "shori/otherfile/RecJoin.h"
#include "view/ShoriDlgFrame.h"

class wxCheckBox;
class wxListCtrl;
class wxRadioButton;

namespace dv {

class CRecJoin : public CShoriDlgFrame {
public:
    explicit CRecJoin(wxWindow* parent);

    // Adds folder + name for each name (folder with its separator).
    void AddJoinFiles(const std::string& folder, const std::vector<std::string>& names);
    bool IsFileInJoinList(const std::string& path) const;

    // The file list (for the dialog's test).
    wxListCtrl* JoinFileList() const { return list_; }

    int JoinPos = 1;
    int NoOverRec = 1;
    int MentField = 1;
    // The files that take part in a run, filled by the start from the list (only files
    // that still exist).
    std::array<int, MaxJoinFiles> JoinRecordCounts{};
    std::array<int, MaxJoinFiles> JoinMostFields{};
    std::array<std::string, MaxJoinFiles> JoinPaths{};
    int JoinFileCount = 0;

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    void OnSetFiles();
    void OnDropped(const std::vector<std::string>& paths);

    wxListCtrl* list_ = nullptr;
    wxRadioButton* before_ = nullptr;
    wxRadioButton* after_ = nullptr;
    wxCheckBox* noOverRec_ = nullptr;
    wxCheckBox* mentField_ = nullptr;
};

} // namespace dv

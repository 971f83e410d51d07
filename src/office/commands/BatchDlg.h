// The batch-open dialog (processing 24) and its confirmation list COpenList ("ファイルの
// 確認"), which shows the chosen files grouped by base name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "office/commands/BatchOpen.h"
#include "view/ShoriDlgFrame.h"

class wxCheckBox;
class wxListCtrl;
class wxRadioButton;
class wxTextCtrl;

namespace dv {

class WorkbookRangeBoxes;
struct NumberBox;

class COpenList : public wxDialog {
public:
    COpenList(wxWindow* parent, const std::string& folder, const std::vector<std::string>& names);

    // After "処理継続(&G)": the "開くファイル" of every row, top to bottom.
    const std::vector<std::string>& NamesToOpen() const { return open_; }
    wxListCtrl* List() const { return list_; }

private:
    wxListCtrl* list_ = nullptr;
    std::vector<std::string> open_;
};

class CBatchDlg : public CShoriDlgFrame {
public:
    explicit CBatchDlg(wxWindow* parent);
    ~CBatchDlg() override;

    wxRadioButton* SetMode(int i) const { return setModes_[i]; }
    wxTextCtrl* FolderBox() const { return folder_; }
    WorkbookRangeBoxes& Range() { return *range_; }
    // Shows the open list; the test replaces it to answer without a window.
    std::function<bool(const std::string& folder, std::vector<std::string>& names)> ConfirmNames;

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    bool OpenFilesAsOne(const BatchOptions& options);

    wxRadioButton* setModes_[3]{};
    wxTextCtrl* folder_ = nullptr;
    wxRadioButton* orders_[3]{};
    std::unique_ptr<WorkbookRangeBoxes> range_;
    wxCheckBox* makeCsv_ = nullptr;
    wxCheckBox* spcBreak_ = nullptr;
    std::unique_ptr<NumberBox> first_;
};

} // namespace dv

// The two file joins' dialogs: files one after another (processing 32) and side by
// side (processing 74). Both keep the inputs in one list with the same handlers: add
// by the open dialog or by dropping, move a row up or down, delete a row.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "view/ShoriDlgFrame.h"

class wxListCtrl;
class wxRadioButton;

namespace dv {

// The file list and its handlers; the add operation (a row per file, full paths) is
// the dialog's own and given to the constructor.
class CUnionListDlg : public CShoriDlgFrame {
public:
    using AddOperation = std::function<void(const std::vector<std::string>& paths)>;
    CUnionListDlg(wxWindow* parent, const wxString& caption, Options options, AddOperation add);

    void OnSetFiles();
    // Dropped items in drop order: at most 1,000 (more: a message), folders passed
    // over, each path taken whole with its own folder.
    void OnDropped(const std::vector<std::string>& paths);
    void OnMoveRowUp();
    void OnMoveRowDown();
    void OnDeleteRow();
    void OnListDoubleClick(long row);

    wxListCtrl* List() const { return UnionFileList; }
    // The full paths of the rows, in list order.
    std::vector<std::string> ListedPaths() const;

protected:
    // The column that holds the full path.
    int pathColumn_ = 1;
    wxListCtrl* UnionFileList = nullptr;

private:
    AddOperation add_;
};

class CFileUnion : public CUnionListDlg {
public:
    explicit CFileUnion(wxWindow* parent);
    void AddUnionFiles(const std::vector<std::string>& paths);

    int AddName = 0;
    std::string OutputPath;
    wxRadioButton* NameRadio(int i) const { return radios_[i]; }

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    wxRadioButton* radios_[3] = {};
};

class CFileUnionExt : public CUnionListDlg {
public:
    explicit CFileUnionExt(wxWindow* parent);
    void AddUnionExtFiles(const std::vector<std::string>& paths);

    int64_t UnionRecordCount = 0;
    int64_t UnionFieldTotal = 0;
    std::string OutputPath;

protected:
    bool InitShori() override;
    void OnStart() override;
};

} // namespace dv

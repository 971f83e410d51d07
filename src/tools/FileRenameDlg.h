// The batch rename dialog (processing 36): it shows the rename list and runs the
// rules and the renaming of the engine (FileRename).
#pragma once

#include "tools/FileRename.h"
#include "view/ShoriDlgFrame.h"

class wxButton;
class wxCheckBox;
class wxListCtrl;
class wxRadioButton;
class wxSpinCtrl;
class wxTextCtrl;

namespace dv {

class CFileRename : public CShoriDlgFrame {
public:
    explicit CFileRename(wxWindow* parent);

    RenameList Names;
    wxListCtrl* List() const { return list_; }

    void AddFilesToRenameList(const std::string& folder, const std::vector<std::string>& names);
    void OnApplySerialRule();
    void OnApplyAddRule();
    void OnApplyReplaceRule();
    void OnApplyDeleteRule();
    void ChangeNameCase(bool upper);
    void OnUndoNames();
    void OnRedoNames();

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    // The rules' common start: false when the rule ends before changing anything.
    bool BeginRule(RenameScope& scope);
    void EndRule();
    void ShowRows();
    void TakeSelection();
    void MoveRow(int step);
    void SortByColumn(int column);
    bool Valid(wxTextCtrl* edit, std::string& text);

    wxListCtrl* list_ = nullptr;
    wxTextCtrl *before_ = nullptr, *after_ = nullptr, *add_ = nullptr, *from_ = nullptr, *to_ = nullptr,
               *del_ = nullptr;
    wxSpinCtrl *digits_ = nullptr, *addPos_ = nullptr, *repStart_ = nullptr, *repRange_ = nullptr,
               *delStart_ = nullptr, *delRange_ = nullptr;
    wxRadioButton* addTypes_[3] = {};
    wxRadioButton* repPos_[4] = {};
    wxRadioButton* delPos_[4] = {};
    wxCheckBox *selOnly_ = nullptr, *extToo_ = nullptr;
    wxButton *undo_ = nullptr, *redo_ = nullptr;
    bool sortAscending_[9] = {};
};

} // namespace dv

// "旧字体・新字体の管理": the pairs of the old/new kanji-form table.
#pragma once

#include <wx/dialog.h>

#include "app/ShellSettings.h"

class wxListCtrl;
class wxStaticText;
class wxTextCtrl;

class COldNew : public wxDialog {
public:
    explicit COldNew(wxWindow* parent);

    dv::OldNewPairList Pairs;

    wxListCtrl* List() const { return list_; }
    wxTextCtrl* OldEdit() const { return old_; }
    wxTextCtrl* NewEdit() const { return new_; }
    wxTextCtrl* LookupEdit() const { return lookup_; }

    void Register();
    void DeleteSelected();
    void Reset();
    void Lookup();
    void Copy();

private:
    void FillList();
    void ShowOutcome(const dv::OldNewPairList::Outcome& outcome);
    // Every way of closing writes the pairs after a change.
    void EndModal(int code) override;

    wxListCtrl* list_ = nullptr;
    wxTextCtrl* old_ = nullptr;
    wxTextCtrl* new_ = nullptr;
    wxTextCtrl* lookup_ = nullptr;
    wxStaticText* count_ = nullptr;
};

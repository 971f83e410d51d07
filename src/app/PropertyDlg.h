// "プロパティ": facts about the loaded data: the measures, the character occurrences
// with their totals, and the records per field count.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

class CChildView;
class wxChoice;
class wxListCtrl;
class wxListEvent;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

class CPropertyDlg : public wxDialog {
public:
    CPropertyDlg(wxWindow* parent, CChildView& view);

    wxListCtrl* Measures() const { return measures_; }
    wxListCtrl* Occurrences() const { return occurrences_; }
    wxListCtrl* Histogram() const { return histogram_; }

    // The work the timer does once the dialog is on screen.
    void CompleteCounts();
    // Fills the occurrence list and the totals; false after a failure.
    bool CountCharacters();
    void FillHistogram();
    void FindMostAndFewest();
    void ExportToExcel();

private:
    void ShowMeasure(long row);
    void SetMeasure(long row, int value);

    CChildView& view_;
    wxTimer timer_;
    wxChoice* maxChar_ = nullptr;
    wxRadioButton* types_[5] = {};
    wxListCtrl* measures_ = nullptr;
    wxListCtrl* occurrences_ = nullptr;
    wxListCtrl* histogram_ = nullptr;
    wxStaticText* total_ = nullptr;
    wxStaticText* totals_ = nullptr;
    wxStaticText* explanation_ = nullptr;
};

// The view's small input dialogs: the base date of the age operation, a number
// (top record, copy count, first serial number) and the text to insert.
#pragma once

#include <string>

#include <wx/datetime.h>
#include <wx/dialog.h>

class wxDatePickerCtrl;
class wxSpinButton;
class wxStaticText;
class wxTextCtrl;

namespace dv {

// "基準日の指定": a date picker; the chosen date is kept in "DateDlg"/"YMD" (YYYYMMDD).
class CDateDlg : public wxDialog {
public:
    explicit CDateDlg(wxWindow* parent);
    bool TransferDataFromWindow() override;

    wxDateTime SelectedDate; // invalid until OK
    wxDatePickerCtrl* Picker() const { return picker_; }

    // The date of an eight-digit YYYYMMDD text; invalid for any other text or a day
    // that does not exist.
    static wxDateTime ParseYmd(const std::string& ymd);

private:
    wxDatePickerCtrl* picker_ = nullptr;
};

// A number within 0/1 .. EntryMaximum, by mode: 1 record at the top of the view,
// 2 number of copies of the selected records, 3 first serial number.
class CRecMentDlg : public wxDialog {
public:
    explicit CRecMentDlg(wxWindow* parent);
    // Mode 2 without selected records first asks whether to take all records; No
    // returns wxID_CANCEL without showing the dialog.
    int ShowModal() override;
    // Sets up the texts and the range for EntryMode; false when the dialog is refused.
    bool PrepareShow();
    bool TransferDataFromWindow() override;

    int EntryMaximum = 0;
    int EntryMode = 1;
    int EntryResult = 0;

    wxTextCtrl* Edit() const { return edit_; }
    int LowerBound() const { return EntryMode == 3 ? 0 : 1; }

private:
    void SetNumber(long n);
    long Number() const;

    wxTextCtrl* edit_ = nullptr;
    wxSpinButton* spin_ = nullptr;
    wxStaticText* prompt_ = nullptr;
    wxStaticText* range_ = nullptr;
    bool prepared_ = false;
};

// The text that the insert-text operations put into fields ("TextIns"/"Text", CP932).
class CTextInsDlg : public wxDialog {
public:
    explicit CTextInsDlg(wxWindow* parent);
    bool TransferDataFromWindow() override;
    wxTextCtrl* Edit() const { return edit_; }

    // The file name of a path (the whole path when it has no folder), and the name of
    // the folder that holds the file (empty for a file in the root).
    static std::string FileNameForInsert(const std::string& path);
    static std::string FolderNameForInsert(const std::string& path);

private:
    wxTextCtrl* edit_ = nullptr;
};

} // namespace dv

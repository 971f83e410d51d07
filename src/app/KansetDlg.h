// "システムの環境設定" and its era editor "元号管理".
#pragma once

#include <array>
#include <functional>
#include <string>

#include <wx/dialog.h>

#include "app/ShellSettings.h"

class wxCheckBox;
class wxColourPickerCtrl;
class wxDatePickerCtrl;
class wxTextCtrl;
class wxToolTip;

class CKansetDlg : public wxDialog {
public:
    // `redrawGrid` redraws the data view after the default colours are restored.
    CKansetDlg(wxWindow* parent, std::function<void()> redrawGrid);

    int FirstOpen = 0;
    int MakeBackup = 0;
    int32_t PaneBkColour = 0xFFFFFF;
    std::string CommaText; // CP932

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    void RestoreDefaultColours();
    void EditEras();

private:
    std::function<void()> redrawGrid_;
    wxCheckBox* firstOpen_ = nullptr;
    wxCheckBox* makeBackup_ = nullptr;
    wxColourPickerCtrl* paneColour_ = nullptr;
    wxTextCtrl* comma_ = nullptr;
};

// Runs the settings dialog as the command does: preset from the profile and the
// settings record, written back on OK.
void RunSystemSettings(wxWindow* parent, std::function<void()> redrawGrid);

class CGenKan : public wxDialog {
public:
    explicit CGenKan(wxWindow* parent);

    dv::EraCells EraCells;

    bool TransferDataToWindow() override;
    // The era checks; on a refusal the message is shown, the control focused and the
    // dialog stays open.
    bool Validate() override;

    void ToggleHelp();
    // The rows as typed (tests fill them through these controls).
    wxTextCtrl* InitialEdit(int row) const { return initial_[static_cast<size_t>(row)]; }
    wxDatePickerCtrl* DatePicker(int row) const { return date_[static_cast<size_t>(row)]; }
    wxTextCtrl* NameEdit(int row) const { return name_[static_cast<size_t>(row)]; }

private:
    std::array<wxTextCtrl*, 5> initial_{};
    std::array<wxDatePickerCtrl*, 5> date_{};
    std::array<wxTextCtrl*, 5> name_{};
    wxWindow* helpPane_ = nullptr;
    bool HelpShown = false;
};

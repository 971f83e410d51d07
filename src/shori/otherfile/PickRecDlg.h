// The record-extraction dialog (processing 64): the list of saved files, sampling, five
// conditions edited one at a time in a panel, the output fields (checked column titles
// of a preview of the first file), the result's folder, name and options, and the
// settings files. It stays open after a run.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "shori/otherfile/PickRec.h"
#include "view/OutputFolderChooser.h"
#include "view/ShoriDlgFrame.h"

class wxButton;
class wxCheckBox;
class wxListCtrl;
class wxListEvent;
class wxRadioButton;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

namespace dv {

class CPreviewListCtrl;

class CPickRec : public CShoriDlgFrame {
public:
    explicit CPickRec(wxWindow* parent);
    ~CPickRec() override;

    // Adds folder + name for each name (folder with its separator), skipping listed ones.
    void AddSourceFiles(const std::string& folder, const std::vector<std::string>& names);
    bool IsFileListed(const std::string& path) const;
    // 1 when the file became the first file (the output fields), 0 when refused.
    int SetFirstFile(const std::string& path);
    int SetHeaderFile(const std::string& path);
    void SelectCondition(int index);
    void ShowCondition(int index);
    // Copies the panel into condition `index`; 0 after a refusal.
    int StoreCondition(int index);
    // Checks and stores every setting into params_ and the profile; 0 after a refusal.
    int CheckAndStoreSettings();
    void SaveSettingsFile();
    int LoadSettingsFile(const std::string& path);

    // For the dialog's test.
    wxListCtrl* FileList() const { return files_; }
    CPreviewListCtrl* OutputList() const { return fields_; }
    const PickRecParams& Params() const { return params_; }
    std::vector<PickSource> Sources() const;
    wxSpinCtrl* FieldSpin(int i) const { return fieldSpins_[i]; }
    wxTextCtrl* FileNameEdit() const { return fileName_; }
    OutputFolderChooser& Folder() { return *folder_; }
    void SetOutputFlag(int column, int flag);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    void ClearOutputFields();
    void ShowTitles();
    void EnableFirstFileControls(bool on);
    void OnFileHeaderClick(wxListEvent& event);
    void OnCheckButton();
    void OnTitlesFromFile();
    void OnDropped(const std::vector<std::string>& paths);
    void ApplySettings(const PickSettings& s);

    PickRecParams params_;
    int current_ = 0; // the condition in the panel
    int sortName_ = 0, sortDate_ = 0;
    std::string firstLine_; // the first line of the first file (CP932)

    wxListCtrl* files_ = nullptr;
    CPreviewListCtrl* fields_ = nullptr;
    wxRadioButton* allRec_ = nullptr;
    wxRadioButton* sampled_ = nullptr;
    wxSpinCtrl* startRec_ = nullptr;
    wxSpinCtrl* kankaku_ = nullptr;
    wxButton* lastSettings_ = nullptr;
    std::array<wxSpinCtrl*, PickConditionCount> fieldSpins_{};
    std::array<wxRadioButton*, PickConditionCount> selectors_{};
    wxRadioButton* and_ = nullptr;
    wxRadioButton* or_ = nullptr;
    wxStaticText* panelTitle_ = nullptr;
    std::array<wxRadioButton*, 4> ranges_{};
    wxTextCtrl* rightMoji_ = nullptr;
    wxSpinCtrl* start_ = nullptr;
    wxSpinCtrl* length_ = nullptr;
    std::array<wxRadioButton*, 4> methods_{};
    wxTextCtrl* char1_ = nullptr;
    wxTextCtrl* char2_ = nullptr;
    wxTextCtrl* num1_ = nullptr;
    wxTextCtrl* num2_ = nullptr;
    wxTextCtrl* moji_ = nullptr;
    wxButton* titlesButton_ = nullptr;
    std::unique_ptr<OutputFolderChooser> folder_;
    wxTextCtrl* fileName_ = nullptr;
    wxButton* timeButton_ = nullptr;
    wxCheckBox* addFileName_ = nullptr;
    wxCheckBox* addMidashi_ = nullptr;
};

} // namespace dv

// Split a comma-separated file by columns (processing 73): into a number of files,
// into files of a number of fields, or one run of fields into one file.
#pragma once

#include <memory>
#include <string>

#include "view/OutputFolderChooser.h"
#include "view/ShoriDlgFrame.h"

class wxCheckBox;
class wxRadioButton;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

namespace dv {

class CFileSepaExt : public CShoriDlgFrame {
public:
    explicit CFileSepaExt(wxWindow* parent);
    ~CFileSepaExt() override;

    // Counts the lines and the largest field count; false after a message (the earlier
    // file stays set).
    bool SetTargetFile(const std::string& path);

    std::string TargetPath;
    int MaxFieldCount = 0;
    int FileCount = 0;
    int SplitMode = 0;
    int FolderMode = 0;
    std::string OutputFolder;

    wxSpinCtrl* Spin(int i) const { return spins_[i]; }
    wxRadioButton* Mode(int i) const { return modes_[i]; }
    OutputFolderChooser& Folder() { return *folder_; }

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    wxTextCtrl* path_ = nullptr;
    wxStaticText* counts_ = nullptr;
    wxRadioButton* modes_[3] = {};
    wxSpinCtrl* spins_[4] = {}; // files, fields a file, first field, number of fields
    wxStaticText* ranges_[4] = {};
    wxCheckBox* addLast_ = nullptr;
    std::unique_ptr<OutputFolderChooser> folder_;
};

} // namespace dv

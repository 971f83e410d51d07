// Split a file into parts by lines (processing 69): into a number of files or into
// files of a number of lines, the first line optionally at the top of every part.
#pragma once

#include <cstdint>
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

class CFileSepaMlt : public CShoriDlgFrame {
public:
    explicit CFileSepaMlt(wxWindow* parent);
    ~CFileSepaMlt() override;

    // Counts the file's lines; false after a message (the earlier file stays set).
    bool SetTargetFile(const std::string& path);

    std::string TargetPath;
    int64_t LineCount = 0;
    int FileCount = 0;
    int64_t RecordsPerFile = 0;
    int FolderMode = 1;
    std::string OutputFolder;
    int AddTitle = 0;

    wxSpinCtrl* FilesSpin() const { return files_; }
    wxSpinCtrl* LinesSpin() const { return lines_; }
    wxRadioButton* ByLines() const { return byLines_; }
    OutputFolderChooser& Folder() { return *folder_; }

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    wxTextCtrl* path_ = nullptr;
    wxStaticText* count_ = nullptr;
    wxRadioButton* byFiles_ = nullptr;
    wxRadioButton* byLines_ = nullptr;
    wxSpinCtrl* files_ = nullptr;
    wxSpinCtrl* lines_ = nullptr;
    wxStaticText* linesRange_ = nullptr;
    wxCheckBox* addLast_ = nullptr;
    wxCheckBox* addTitle_ = nullptr;
    std::unique_ptr<OutputFolderChooser> folder_;
};

} // namespace dv

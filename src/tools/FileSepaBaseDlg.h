// What the two splits of a comma-separated or text file on disk share (by lines,
// processing 69; by columns, processing 73): the target file with its counts, the split
// methods as radios with their remainder check box, the output-folder pair, the
// settings they keep in one shape, and the start: the settings stored, the number of
// files asked, the folder resolved and the split run with its report.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/Paths.h"
#include "view/OutputFolderChooser.h"
#include "view/ShoriDlgFrame.h"

class wxCheckBox;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

namespace dv {

class Profile;

class CFileSepaBase : public CShoriDlgFrame {
public:
    ~CFileSepaBase() override;

    // How a choice among radios is stored: the code of the first radio, the next ones
    // counting up (a stored code of no radio is read by the split's settings list).
    struct ChoiceCodes {
        int First = 0;
    };
    struct Design {
        const char* Title;
        const char* Section;
        int CountsId;      // the label of the counts beside "1 対象ファイル"
        bool CountsFields; // the largest field count is counted, shown and must be 2 or more
        ChoiceCodes SepaType;
        ChoiceCodes Folder;
    };
    // The values every split keeps in its section, in its codes.
    struct Stored {
        int SepaType = 0;
        int AddLast = 0;
        int Folder = 0;
        std::string FolderPath;
    };

    // Counts the file's lines (and fields where the split is by columns); false after a
    // message (the earlier file stays set).
    bool SetTargetFile(const std::string& path);

    std::string TargetPath;
    int FileCount = 0;
    int FolderMode = 0; // as stored: the code of the chosen place
    std::string OutputFolder;

    OutputFolderChooser& Folder() { return *folder_; }
    wxRadioButton* Mode(int i) const { return modes_[i]; }

protected:
    // Puts "1 対象ファイル" with its counts, the target-file row and "2 分割方法" into Body();
    // the dialog then adds its methods and calls AddFolderPair.
    CFileSepaBase(wxWindow* parent, const Design& design);
    void AddFolderPair(const char* title);

    // The dialog's split methods in order (stored as "SepaType") and the remainder box
    // ("AddLast", stored in the second method only), set by the dialog's constructor.
    std::vector<wxRadioButton*> modes_;
    wxCheckBox* addLast_ = nullptr;

    // The counts of a file just taken: the dialog sets its spins' ranges and labels.
    virtual void FitSpins(int64_t lines, int fields) = 0;
    // The parts the chosen method makes (mode: index of the chosen radio); the dialog
    // keeps its plan for RunSplit. Returns the number of files.
    virtual int PlanParts(int mode, bool addLast) = 0;
    // The split's settings struct reads them (and the dialog's own settings, which it
    // shows) and saves them: the choices before the number of files is asked, the folder
    // once the user goes ahead.
    virtual Stored LoadStored(Profile& p) = 0;
    virtual void SaveChoices(Profile& p, const Stored& s) = 0;
    virtual void SaveFolder(Profile& p, const Stored& s) = 0;
    // The split itself into OutputFolder; false after its message.
    virtual bool RunSplit(FilesWritten* written) = 0;

    bool InitShori() override;
    void OnStart() override;

private:
    Design design_;
    wxTextCtrl* path_ = nullptr;
    wxStaticText* counts_ = nullptr;
    std::unique_ptr<OutputFolderChooser> folder_;
};

} // namespace dv

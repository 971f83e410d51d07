// The output-folder row of the commands that write files: radio buttons among the
// places the command offers (the inputs' own folder, a new numbered folder on the
// desktop, a folder of the user's), the folder box (edit 1025) with its browse button,
// and "場所を開く", which opens the folder of the box (the frame's shared handler).
#pragma once

#include <string>
#include <vector>

#include <wx/string.h>

#include "platform/WxText.h"

class wxButton;
class wxRadioButton;
class wxSizer;
class wxTextCtrl;

namespace dv {

class CShoriDlgFrame;

class OutputFolderChooser {
public:
    enum class Place {
        Same,             // beside the input files (the caller fills the folder in)
        DesktopNewFolder, // a new "新規フォルダ" on the desktop, made when the run starts
        Folder,           // the folder in the box
    };
    struct Choice {
        Place Kind;
        wxString Label;
    };
    struct Options {
        wxString Title;              // caption of the group ("1 変換したファイルの保存場所")
        std::vector<Choice> Choices; // radio index = position in this list
        wxString BrowseLabel = W("参照(&S)");
        wxString OpenLabel = W("場所を開く(&O)");
        int BrowseId = 1018;
        int OpenId = 1021;
    };

    // The common pair of places: "デスクトップの「新規フォルダ」 (&1)" and "右のフォルダ(&2)".
    static Options DesktopOrFolder(const char* title, const char* browseLabel);

    // Adds the group to `sizer`; the controls are children of the dialog.
    OutputFolderChooser(CShoriDlgFrame* dialog, wxSizer* sizer, Options options);

    int Selected() const;
    void Select(int index);
    Place SelectedPlace() const;
    std::string FolderText() const; // native path
    void SetFolderText(const std::string& folder);
    wxTextCtrl* FolderBox() const { return folder_; }

    // The folder of a run for the selected place: Same gives an empty text; the desktop
    // choice makes the new folder (30102 when it cannot); the own folder needs a text in
    // the box (30088 and the focus in the box otherwise). False when refused.
    bool Resolve(std::string& folder);

private:
    void OnBrowse();

    CShoriDlgFrame* dialog_;
    Options options_;
    std::vector<wxRadioButton*> radios_;
    wxTextCtrl* folder_ = nullptr;
};

} // namespace dv

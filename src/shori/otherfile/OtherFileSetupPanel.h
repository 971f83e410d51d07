// The other-file set-up shared by the key-matching dialogs: the file button with its
// open dialog ("他のファイルを指定"), the path edit, the preview list (files dropped on it
// set the other file) with its key column, the five data key spins and the five other-file
// key spins with the copy button, and the five comparison options. A dialog adds the
// parts it shows to its own sizers and keeps its own controls between them.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "shori/otherfile/OtherFile.h"

class wxCheckBox;
class wxSizer;
class wxSpinCtrl;
class wxTextCtrl;
class wxWindow;

namespace dv {

class CPreviewListCtrl;
class CShoriDlgFrame;

namespace ofid {
inline constexpr int FileButton = 1002; // "他のファイル(&K)"
inline constexpr int PathEdit = 1025;   // "他のファイル："
inline constexpr int Preview = 1069;    // the preview list
inline constexpr int CopyButton = 1021; // data key fields to the other key fields
inline constexpr std::array<int, 5> Options = {1024, 1037, 1058, 1066, 1081};
} // namespace ofid

// The first item of a drop that is not a folder, looking at no more than 1,000; empty
// when there is none.
std::string FirstDroppedFile(const std::vector<std::string>& paths);

class OtherFileSetupPanel {
public:
    // `section`: the dialog's profile section ("Another" is written there when a file
    // is set, unless writeAnother is false).
    OtherFileSetupPanel(CShoriDlgFrame* dialog, std::string section, bool writeAnother = true);

    // The parts, each added to the given sizer. Key rows: the data spins (edit ids
    // dataIds) and the other-file spins (otherIds) with the copy button.
    void AddKeyRows(wxSizer* sizer, const std::array<int, 5>& dataIds, const std::array<int, 5>& otherIds);
    // The file button (id buttonId) after its label if any, and the path edit when withPath.
    void AddFileButtonRow(wxSizer* sizer, int buttonId = ofid::FileButton, bool withPath = true,
                          const char* label = nullptr);
    // The preview list, which takes dropped files.
    void AddPreview(wxSizer* sizer);
    // Both, as the dialogs with key-field pairs show them.
    void AddFileRows(wxSizer* sizer) {
        AddFileButtonRow(sizer);
        AddPreview(sizer);
    }
    // The five option check boxes under a group title ("5 対照時のオプション：").
    void AddOptions(wxSizer* sizer, const char* title);

    // Sets the other file; 0 when the preview refused it (nothing changed).
    int SetOtherFile(const std::string& path);
    // Called after a file was set (the new field count), for the dialog's own spins.
    std::function<void(int fieldCount)> OnFileSet;

    // A spin that moves the view to a data field, or the preview's key column.
    void BindDataSpin(wxSpinCtrl* spin);
    void BindOtherSpin(wxSpinCtrl* spin);
    // The preview's highlighted column (1-based, 0 none), clamped to the field count.
    void SetKeyColumn(int column);

    // The data key fields and options; then the remembered file is set again when it
    // exists, and only then the other-file key fields are read ("AnotherPos*"). True
    // when the file was set again.
    bool Restore(const OtherFileKeys& keys);
    // The controls' values.
    OtherFileKeys Keys() const;

    const std::string& Path() const { return path_; }
    int OtherFieldCount() const { return fieldCount_; }
    CPreviewListCtrl* Preview() const { return preview_; }
    static int DataFieldCount();

private:
    CShoriDlgFrame* dialog_;
    std::string section_;
    bool writeAnother_;
    std::string path_;
    int fieldCount_ = 0;
    std::array<wxSpinCtrl*, 5> dataSpins_{};
    std::array<wxSpinCtrl*, 5> otherSpins_{};
    std::array<wxCheckBox*, 5> options_{};
    wxTextCtrl* pathEdit_ = nullptr;
    CPreviewListCtrl* preview_ = nullptr;
    std::vector<wxSpinCtrl*> otherRangeSpins_; // spins whose range follows the file
};

} // namespace dv

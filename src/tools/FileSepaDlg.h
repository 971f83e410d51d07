// Split a file in two (processing 33): the file, a ruler standing for the whole file
// with a marker at the cut, the 16 bytes around the cut, step buttons and a typed
// position.
#pragma once

#include <cstdint>
#include <string>

#include "platform/TempFiles.h"
#include "view/ShoriDlgFrame.h"

class wxButton;
class wxStaticText;
class wxTextCtrl;

namespace dv {

class CFileSepa : public CShoriDlgFrame {
public:
    explicit CFileSepa(wxWindow* parent);

    // Opens the file for reading and places the cut at its middle; false after a message
    // (no file is set then).
    bool SetTargetFile(const std::string& path);
    void UpdatePositionControls();
    void RedrawRulerAndPanel();
    // Step buttons by identifier (1019, 1020, 1023, 1024, 1025, 1027) and the typed position (1021).
    void Step(int buttonId);
    void TakeTypedPosition();
    // The marker dragged to dx pixels of a ruler w pixels wide.
    void DragTo(int dx, int w);

    std::string TargetPath;
    std::string OutputFolder;
    std::string FirstPartPath;
    std::string SecondPartPath;
    NativeFile SourceFile;
    uint64_t MaxPosition = 0;
    uint64_t SplitPosition = 0;
    bool Dragging = false;

    wxTextCtrl* PositionEdit() const { return position_; }

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    void ShowNoFile();
    void EnableStart(bool enable);

    wxTextCtrl* path_ = nullptr;
    wxStaticText* hint_ = nullptr;
    wxTextCtrl* position_ = nullptr;
    wxStaticText* size_ = nullptr;
    wxWindow* ruler_ = nullptr;
    wxWindow* panel_ = nullptr;
    wxButton* take_ = nullptr;
};

} // namespace dv

// A Ui with no windows and no user: nothing is shown, no file is chosen, the clipboard
// is empty, and every message box is answered Yes (OK when it only informs). Headless
// runs (benchmarks, fuzzing) derive from it to answer or report differently.
#pragma once

#include <string>
#include <vector>

#include "platform/Ui.h"

namespace dv {

class SilentUi : public Ui {
public:
    int MessageBox(UiOwner, const std::string&, const std::string&, unsigned flags) override {
        return (flags & mb::ButtonMask) == mb::Ok ? mb::IdOk : mb::IdYes;
    }
    void SetProgressRange(int, int) override {}
    void SetProgressPos(int) override {}
    void SetStatusInfo(const std::string&) override {}
    void SetStatusPane(StatusPane, const std::string&) override {}
    void SetFrameTitle(const std::string&) override {}
    std::vector<std::string> ChooseOpenFiles(UiOwner, const std::string&, const std::vector<FileFilter>&,
                                             const std::string&, bool) override {
        return {};
    }
    std::string ChooseSaveFile(UiOwner, const std::string&, const std::vector<FileFilter>&,
                               const std::string&, const std::string&) override {
        return {};
    }
    std::string ChooseFolder(UiOwner, const std::string&, const std::string&) override { return {}; }
    bool GetClipboardText(std::string&) override { return false; }
    bool SetClipboardText(const std::string&) override { return false; }
    bool OpenWithDesktop(const std::string&) override { return false; }
};

} // namespace dv

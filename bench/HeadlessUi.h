// The benchmarks' Ui: no windows; every question is answered Yes, and messages that
// only inform (OK button) are printed to stderr so a failed run says why.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/Ui.h"

namespace bench {

class HeadlessUi : public dv::Ui {
public:
    int MessageBox(dv::UiOwner, const std::string& text, const std::string&, unsigned flags) override {
        if ((flags & dv::mb::ButtonMask) != dv::mb::Ok) return dv::mb::IdYes;
        std::fprintf(stderr, "%s\n", text.c_str());
        return dv::mb::IdOk;
    }
    void SetProgressRange(int, int) override {}
    void SetProgressPos(int) override {}
    void SetStatusInfo(const std::string&) override {}
    void SetStatusPane(dv::StatusPane, const std::string&) override {}
    void SetFrameTitle(const std::string&) override {}
    std::vector<std::string> ChooseOpenFiles(dv::UiOwner, const std::string&,
                                             const std::vector<dv::FileFilter>&, const std::string&,
                                             bool) override {
        return {};
    }
    std::string ChooseSaveFile(dv::UiOwner, const std::string&, const std::vector<dv::FileFilter>&,
                               const std::string&, const std::string&) override {
        return {};
    }
    std::string ChooseFolder(dv::UiOwner, const std::string&, const std::string&) override { return {}; }
    bool GetClipboardText(std::string&) override { return false; }
    bool SetClipboardText(const std::string&) override { return false; }
    bool OpenWithDesktop(const std::string&) override { return false; }
};

} // namespace bench

// The benchmarks' Ui: no windows; every question is answered Yes, and messages that
// only inform (OK button) are printed to stderr so a failed run says why.
#pragma once

#include <cstdio>
#include <string>

#include "platform/SilentUi.h"

namespace bench {

class HeadlessUi : public dv::SilentUi {
public:
    int MessageBox(dv::UiOwner owner, const std::string& text, const std::string& caption,
                   unsigned flags) override {
        if ((flags & dv::mb::ButtonMask) == dv::mb::Ok) std::fprintf(stderr, "%s\n", text.c_str());
        return SilentUi::MessageBox(owner, text, caption, flags);
    }
};

} // namespace bench

/*
 * Passes text between CP932 strings and the UTF-8 clipboard of the Ui, cutting it at the first NUL
 * in both directions.
 */
#include "common/Clipboard.h"

#include <cstring>

#include "common/AppState.h"
#include "platform/Cp932.h"

namespace dv {
namespace {
std::string UpToNul(const std::string& s) {
    return s.substr(0, std::strlen(s.c_str()));
}
} // namespace

std::string GetClipboardText() {
    std::string utf8;
    if (!App().GetUi().GetClipboardText(utf8)) return {};
    return Utf8ToCp932(UpToNul(utf8), " ");
}

int SetClipboardText(UiOwner /*owner*/, const std::string& text, int append) {
    Ui& ui = App().GetUi();
    BusyScope busy(ui);
    std::string utf8 = Cp932ToUtf8(UpToNul(text));
    if (append) {
        std::string current;
        // Joined as UTF-8, so characters already there survive even without a CP932 form.
        if (ui.GetClipboardText(current)) utf8 = UpToNul(current) + utf8;
    }
    return ui.SetClipboardText(utf8) ? 1 : 0;
}

} // namespace dv

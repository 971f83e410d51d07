// Clipboard text of the data: CP932 here, Unicode on the clipboard.
#pragma once

#include <string>

#include "platform/Ui.h"

namespace dv {

// The clipboard's text converted to CP932 (characters without a CP932 form become
// half-width blanks), up to its first NUL; empty when the clipboard holds no text.
std::string GetClipboardText();

// Puts the CP932 text (up to its first NUL) on the clipboard as Unicode text,
// replacing its contents; with append = 1 the current clipboard text goes in front.
// Line ends are left as they are. Returns 1, or 0 when the clipboard cannot be set.
int SetClipboardText(UiOwner owner, const std::string& text, int append);

} // namespace dv

// Help texts of the processing commands: one Japanese explanation per processing
// command, shown in the help pane of the processing dialogs and in the processing menu.
// Texts are CP932 bytes, every line ends in CR LF.
#pragma once

#include <string>

namespace dv {

// Stands for the help-text facility in the application object. It holds nothing:
// the texts are built by the free functions below and need no instance.
class CRemText {
public:
    CRemText() = default;
    virtual ~CRemText() = default;
    virtual const char* GetRuntimeClassName() const { return "CRemText"; }
};

// The help text of the command the user sees as number n (processing number + 1).
// For n outside 1..ShoriNameCount the result is the closing line alone.
std::string GetRemText(int n);
// Whether text n ends with a closing paragraph of its own (a command without a start
// button, or started by other buttons) instead of the closing line.
bool RemTextEndsOnItsOwn(int n);

// The shared paragraphs that several texts take in; each ends with an empty line.
std::string GetRemTextMatchOptions();
std::string GetRemTextUnitChoice();
std::string GetRemTextOutputFolder();
std::string GetRemTextSubstring();

} // namespace dv

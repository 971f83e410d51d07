// The status-bar progress of one run or one open, ended on every path.
#pragma once

#include <string>

namespace dv {

// The progress of one run or one open on the status bar. Every command that shows
// progress holds one from its start to its end: when it ends, however the run ends
// (done, refused, failed, stopped, by an exception), the bar goes empty and the
// information text and StatusInfoText go, so nothing on the bar looks as if it were
// still running. Each end clears, an inner one too (a commit's open inside a
// processing): the outer run shows its next step again when it has one.
class ProgressScope {
public:
    // With a text, that text is shown at once as the run's information text.
    explicit ProgressScope(const std::string& text = {});
    // Range 0..upper at 0 (a tool's count of files).
    explicit ProgressScope(int upper);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

    // A closing notice ("中止しました") shown now and left on the bar when the
    // running scopes end, in place of the empty text.
    static void LeaveText(const std::string& text);
    // True while a scope is running (tests).
    static bool Running() { return innermost_ != nullptr; }

private:
    ProgressScope* outer_ = nullptr;
    std::string leave_;
    static inline ProgressScope* innermost_ = nullptr;
};

} // namespace dv

// Scripted Ui for tests: records every message and answers questions from a
// queue that the test fills. A question with no queued answer fails the test.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/AppState.h"
#include "platform/DesktopOpen.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "view/MainStore.h"

namespace dv::test {

struct RecordedMessage {
    std::string Text; // UTF-8, prefix included
    std::string Caption;
    unsigned Flags = 0;
    int Answer = 0;
};

// A file or folder chooser as it was asked for.
struct RecordedChooser {
    std::string Title;
    std::vector<FileFilter> Filters;
};

class FakeUi : public Ui, public DesktopOpener {
public:
    // Answers for the next questions (mb::IdYes, mb::IdNo, mb::IdCancel), in order.
    void QueueAnswer(int answer) { answers_.push_back(answer); }
    // Answers for the next choosers, in order.
    void QueueOpenFiles(std::vector<std::string> files) { openFiles_.push_back(std::move(files)); }
    void QueuePath(std::string path) { paths_.push_back(std::move(path)); }

    // The answer to a question when none is queued; without one such a question fails the test.
    std::optional<int> UnqueuedAnswer;
    std::vector<RecordedMessage> Messages;
    std::vector<std::string> StatusInfos;
    std::vector<std::string> Panes = std::vector<std::string>(static_cast<size_t>(StatusPane::Count));
    std::string FrameTitle;
    std::string Clipboard;
    bool ClipboardHasText = false;
    std::vector<std::string> OpenedWithDesktop;
    std::vector<std::string> OpenedKinds; // the kind each was opened as ("" for the desktop's guess)
    std::vector<RecordedChooser> Choosers;
    int ProgressLower = 0, ProgressUpper = 0, ProgressPos = 0;
    int ProgressHigh = 0; // the highest position set; a test may set it back to 0

    // True when some message contains `fragment` (UTF-8).
    bool Saw(const std::string& fragment) const;
    size_t PendingAnswers() const { return answers_.size(); }

    int MessageBox(UiOwner owner, const std::string& text, const std::string& caption,
                   unsigned flags) override;
    void SetProgressRange(int lower, int upper) override {
        ProgressLower = lower;
        ProgressUpper = upper;
    }
    void SetProgressPos(int pos) override {
        ProgressPos = pos;
        ProgressHigh = std::max(ProgressHigh, pos);
        if (OnProgressPos) OnProgressPos(pos);
    }
    // Called with every progress position (e.g. to change a file while a run reads it).
    std::function<void(int)> OnProgressPos;
    void SetStatusInfo(const std::string& text) override {
        StatusInfos.push_back(text);
        if (OnStatusInfo) OnStatusInfo(text);
    }
    // Called with every status-bar information text (e.g. to stop a run at one file).
    std::function<void(const std::string&)> OnStatusInfo;
    // Called with every message as it is shown (e.g. to change a file while a run asks).
    std::function<void(const RecordedMessage&)> OnMessage;
    void SetStatusPane(StatusPane pane, const std::string& text) override {
        Panes[static_cast<size_t>(pane)] = text;
    }
    void SetFrameTitle(const std::string& title) override { FrameTitle = title; }
    std::vector<std::string> ChooseOpenFiles(UiOwner, const std::string&, const std::vector<FileFilter>&,
                                             const std::string&, bool) override;
    // When set, chooses the files to open instead of the queue (a GUI test puts the
    // toolkit's own chooser there).
    std::function<std::vector<std::string>()> OpenFilesChooser;
    std::string ChooseSaveFile(UiOwner, const std::string&, const std::vector<FileFilter>&,
                               const std::string&, const std::string&) override;
    std::string ChooseFolder(UiOwner, const std::string&, const std::string&) override;
    bool GetClipboardText(std::string& text) override {
        if (!ClipboardHasText) return false;
        text = Clipboard;
        return true;
    }
    bool SetClipboardText(const std::string& text) override {
        Clipboard = text;
        ClipboardHasText = true;
        return true;
    }
    bool OpenWithDesktop(const std::string& path) override { return OpenWithDesktopOrWhyNot(path).empty(); }
    std::string OpenWithDesktopOrWhyNot(const std::string& path, const std::string& kind = {}) override {
        OpenedWithDesktop.push_back(path);
        OpenedKinds.push_back(kind);
        return DesktopOpens ? std::string() : DesktopFailure;
    }
    bool DesktopOpens = true; // false: the desktop has no application for the path
    std::string DesktopFailure = "アプリケーションが登録されていません"; // the reason then

    // Waits by polling until the work ends, recording each text shown; with
    // StopWaitAfterPolls >= 0 the user stops the wait after that many polls. `Waiter`,
    // when set, waits instead (a GUI test puts the real window there).
    int StopWaitAfterPolls = -1;
    std::vector<std::string> WaitTexts;
    std::function<bool(UiOwner, const std::function<bool(int)>&, const std::function<std::string()>&)> Waiter;
    bool WaitFor(UiOwner owner, const std::function<bool(int)>& poll,
                 const std::function<std::string()>& text) override {
        if (Waiter) return Waiter(owner, poll, text);
        for (int polls = 0;; ++polls) {
            if (StopWaitAfterPolls >= 0 && polls >= StopWaitAfterPolls) return false;
            if (poll(100)) return true;
            const std::string now = text();
            if (WaitTexts.empty() || WaitTexts.back() != now) WaitTexts.push_back(now);
        }
    }

private:
    std::deque<int> answers_;
    std::deque<std::vector<std::string>> openFiles_;
    std::deque<std::string> paths_;
};

// An application object over a FakeUi and a MemoryProfile, for one test.
struct TestApp {
    FakeUi ui;
    MemoryProfile profile;
    AppState app{ui, profile};
    // The view that a test set for its application goes with it.
    ~TestApp() {
        MainStore() = nullptr;
        MainGrid() = nullptr;
    }
};

} // namespace dv::test

/*
 * Plays back the answers a test has queued, first in first out, and records each message and
 * chooser request for later checks. An empty chooser queue gives an empty result and no test
 * failure, unlike an unanswered question.
 */
#include "support/FakeUi.h"

#include <gtest/gtest.h>

namespace dv::test {

bool FakeUi::Saw(const std::string& fragment) const {
    for (const auto& m : Messages)
        if (m.Text.find(fragment) != std::string::npos) return true;
    return false;
}

int FakeUi::MessageBox(UiOwner, const std::string& text, const std::string& caption, unsigned flags) {
    RecordedMessage m{text, caption, flags, mb::IdOk};
    unsigned buttons = flags & mb::ButtonMask;
    // A box with only an OK button keeps IdOk and takes nothing from the queue, so tests queue
    // answers for real questions only.
    if (buttons != mb::Ok) {
        if (answers_.empty() && UnqueuedAnswer) {
            m.Answer = *UnqueuedAnswer;
        } else if (answers_.empty()) {
            ADD_FAILURE() << "unexpected question: " << text;
            m.Answer = mb::IdCancel;
        } else {
            m.Answer = answers_.front();
            answers_.pop_front();
        }
    }
    Messages.push_back(m);
    // Runs after the push, so the callback already finds this message in Messages; m is a local
    // copy that stays valid if the callback shows another message.
    if (OnMessage) OnMessage(m);
    return m.Answer;
}

std::vector<std::string> FakeUi::ChooseOpenFiles(UiOwner, const std::string& title,
                                                 const std::vector<FileFilter>& filters, const std::string&,
                                                 bool) {
    Choosers.push_back({title, filters});
    if (OpenFilesChooser) return OpenFilesChooser();
    if (openFiles_.empty()) return {};
    auto f = std::move(openFiles_.front());
    openFiles_.pop_front();
    return f;
}

std::string FakeUi::ChooseSaveFile(UiOwner, const std::string& title, const std::vector<FileFilter>& filters,
                                   const std::string&, const std::string&) {
    Choosers.push_back({title, filters});
    if (paths_.empty()) return {};
    auto p = std::move(paths_.front());
    paths_.pop_front();
    return p;
}

std::string FakeUi::ChooseFolder(UiOwner, const std::string& title, const std::string&) {
    // Folders and save paths share one queue, so a test must queue them in the order they are
    // asked for.
    return ChooseSaveFile(nullptr, title, {}, {}, {});
}

} // namespace dv::test

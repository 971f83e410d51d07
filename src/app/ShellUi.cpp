/*
 * Sends status texts to the attached bar, or to the base WxUi while no bar is attached or after it
 * has been destroyed.
 */
#include "app/ShellUi.h"

#include "app/MyStatusBar.h"
#include "platform/WxText.h"

void ShellUi::SetStatusInfo(const std::string& text) {
    if (!bar_) return WxUi::SetStatusInfo(text);
    bar_->SetInformation(text);
    bar_->Update();
}

void ShellUi::SetStatusPane(dv::StatusPane pane, const std::string& text) {
    if (!bar_) return WxUi::SetStatusPane(pane, text);
    bar_->SetStatusText(dv::WxFromUtf8(text), MyStatusBar::FieldOf(pane));
}

// The shell's own dialogs on their commands: system settings, old/new kanji forms,
// recent files, help, About, file properties, the processing menu and printing.
#pragma once

class CMainFrame;
class CChildView;

namespace dv {

void AttachShellDialogs(CMainFrame& frame, CChildView& view);

} // namespace dv

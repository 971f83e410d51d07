/*
 * Binds command ids of the main frame to small handlers that build a dialog on the stack and run
 * it modally. The handlers hold references to the frame and the view, so both must outlive the
 * bindings. The processing menu differs from the rest in that its handler returns the dialog's
 * result to the frame.
 */
#include "app/ShellDialogs.h"

#include "app/CommandIds.h"
#include "app/InsatuDlg.h"
#include "app/KansetDlg.h"
#include "app/MainFrame.h"
#include "app/MenuDlg.h"
#include "app/OldNewDlg.h"
#include "app/OstrelApp.h"
#include "app/PropertyDlg.h"
#include "app/RecentDlg.h"
#include "view/ChildView.h"

namespace dv {

void AttachShellDialogs(CMainFrame& frame, CChildView& view) {
    frame.AttachCommand(cmd::ID_KAN_SET,
                        [&frame, &view] { RunSystemSettings(&frame, [&view] { view.RedrawGrid(); }); });
    frame.AttachCommand(cmd::ID_OLDNEW_KANRI, [&frame] {
        COldNew dlg(&frame);
        dlg.ShowModal();
    });
    frame.AttachCommand(cmd::ID_RECENT_KANRI, [&frame] {
        CRecentDlg dlg(&frame, frame.RecentFiles());
        dlg.ShowModal();
    });
    auto help = [&frame] { CHelpDlg(&frame).ShowModal(); };
    frame.AttachCommand(cmd::ID_HELP_DSP, help);
    frame.AttachCommand(cmd::ID_HELP, help);
    frame.AttachCommand(cmd::ID_PROPERTY, [&frame, &view] {
        CPropertyDlg dlg(&frame, view);
        dlg.ShowModal();
    });
    frame.AttachProcessingMenu([&frame] {
        CMenuDlg dlg(&frame);
        dlg.ShowModal();
        return dlg.Result;
    });
    frame.AttachCommand(cmd::ID_FILE_PRINT, [&frame, &view] {
        // Printing is ignored while an edit is in progress or when the store has nothing loaded.
        if (frame.ReadDataState().Editing || !view.Store.IsLoaded()) return;
        // Stands in for the application's printer setup when wxTheApp is not a COstrelApp; being
        // static, it lasts from one print command to the next.
        static wxPrintData fallback;
        auto* app = dynamic_cast<COstrelApp*>(wxTheApp);
        CInsatuDlg dlg(&frame, view, app ? app->DefaultPrinterSetup : fallback);
        dlg.ShowModal();
    });
    frame.AttachCommand(cmd::ID_APP_ABOUT, [&frame] {
        CAboutDlg dlg(&frame);
        dlg.ShowModal();
    });
}

} // namespace dv

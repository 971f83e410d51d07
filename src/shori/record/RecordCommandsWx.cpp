#include "shori/record/RecordCommandsWx.h"

#include <wx/window.h>

#include "app/Dispatcher.h"
#include "app/MainFrame.h"
#include "shori/record/AddSameMojiDlg.h"
#include "shori/record/CountingDlg.h"
#include "shori/record/DblCountDlg.h"
#include "shori/record/DblDelDlg.h"
#include "shori/record/DblFuriwakeDlg.h"
#include "shori/record/DelBlankRecDlg.h"
#include "shori/record/FileSepaTateDlg.h"
#include "shori/record/FilterDelDlg.h"
#include "shori/record/FootNoteDlg.h"
#include "shori/record/FuriwakeDlg.h"
#include "shori/record/LineDelDlg.h"
#include "shori/record/LineDelGrepDlg.h"
#include "shori/record/LineDelMltDlg.h"
#include "shori/record/LineLengthDlg.h"
#include "shori/record/RecSepDlg.h"
#include "shori/record/RecSepExtDlg.h"
#include "shori/record/RecToFileDlg.h"
#include "shori/record/Sort2Dlg.h"

namespace dv {

namespace {
// A runner that builds dialog D over the owner window and runs it modally.
template <class D> ProcessingRunner Modal() {
    return [](UiOwner owner) {
        D dialog(static_cast<wxWindow*>(owner));
        dialog.ShowModal();
    };
}
} // namespace

void AttachRecordCommands() {
    ProcessingDispatcher& d = Dispatcher();
    d.Attach(5, Modal<CSort2Dlg>());
    d.Attach(6, Modal<CDblDel>());
    d.Attach(7, Modal<CLineDel>());
    d.Attach(25, Modal<CFilterDel>());
    d.Attach(28, Modal<CRecToFile>());
    d.Attach(1028, [](UiOwner owner) {
        CRecToFile dialog(static_cast<wxWindow*>(owner), 1);
        dialog.ShowModal();
    });
    d.Attach(37, Modal<CFuriwakeDlg>());
    d.Attach(50, Modal<CDblFuriwake>());
    d.Attach(52, Modal<CDelBlankRec>());
    d.Attach(68, Modal<CLineDelMlt>());
    d.Attach(70, Modal<CFileSepaTate>());
    d.Attach(72, Modal<CCounting>());
    d.Attach(75, Modal<CDblCount>());
    d.Attach(80, Modal<CLineDelGrep>());
    d.Attach(89, Modal<CAddSameMoji>());
    d.Attach(8, Modal<CLineLength>());
    d.Attach(29, Modal<CRecUnion>());
    d.Attach(30, Modal<CRecSep>());
    d.Attach(38, Modal<CRecSepExt>());
    d.Attach(85, Modal<CFootNote>());
    // Processing 1 runs through the main frame's step, which asks for the file first.
    if (CMainFrame* frame = CMainFrame::Get())
        frame->AttachInsertLineBreaks([frame](const std::string& input) {
            CMakeLine dialog(frame, input);
            return dialog.ShowModal() == wxID_OK ? dialog.OutputPath() : std::string();
        });
}

} // namespace dv

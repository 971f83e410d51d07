#include "office/OfficeCommands.h"

#include <wx/window.h>

#include "app/CommandIds.h"
#include "app/Dispatcher.h"
#include "app/MainFrame.h"
#include "office/AddReadDlg.h"
#include "office/BatchDlg.h"
#include "office/CsvPreviewDlg.h"
#include "office/CsvToTxtDlg.h"
#include "office/CsvToXlsDlg.h"
#include "office/DocToTxtDlg.h"
#include "office/ExcelOutput.h"
#include "office/TxtToCsvDlg.h"
#include "office/XlsToCsvDlg.h"

namespace dv {

void AttachOfficeCommands(CMainFrame& frame) {
    Dispatcher().Attach(0, ModalRunner<CAddRead>());
    for (const int mode : {1, 0})
        Dispatcher().Attach(mode == 1 ? 3 : 1003, [mode](UiOwner owner) {
            CCsvToTxt dlg(static_cast<wxWindow*>(owner), mode);
            dlg.ShowModal();
        });
    // Outside multi-split mode the frame's step only offers to switch the mode on.
    frame.AttachTxtToCsv([&frame] {
        CTxtToCsv dlg(&frame);
        dlg.ShowModal();
    });
    Dispatcher().Attach(24, ModalRunner<CBatchDlg>());
    Dispatcher().Attach(71, ModalRunner<CCsvPreview>());
    Dispatcher().Attach(26, ModalRunner<CCsvToXls>());
    Dispatcher().Attach(27, ModalRunner<CXlsToCsv>());
    Dispatcher().Attach(83, ModalRunner<CDocToTxt>());
    wxWindow* owner = &frame;
    frame.AttachCommand(cmd::ID_FILE_TO_EXCEL, [owner] { SaveDataAsWorkbook(owner); });
    frame.AttachCommand(cmd::ID_EXCEL_OUT, [owner] { ShowDataInExcel(owner); });
}

} // namespace dv

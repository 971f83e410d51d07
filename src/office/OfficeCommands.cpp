#include "office/OfficeCommands.h"

#include <wx/window.h>

#include "app/CommandIds.h"
#include "app/Dispatcher.h"
#include "app/MainFrame.h"
#include "office/CsvToXlsDlg.h"
#include "office/DocToTxtDlg.h"
#include "office/ExcelOutput.h"
#include "office/XlsToCsvDlg.h"

namespace dv {

void AttachOfficeCommands(CMainFrame& frame) {
    Dispatcher().Attach(26, ModalRunner<CCsvToXls>());
    Dispatcher().Attach(27, ModalRunner<CXlsToCsv>());
    Dispatcher().Attach(83, ModalRunner<CDocToTxt>());
    wxWindow* owner = &frame;
    frame.AttachCommand(cmd::ID_FILE_TO_EXCEL, [owner] { SaveDataAsWorkbook(owner); });
    frame.AttachCommand(cmd::ID_EXCEL_OUT, [owner] { ShowDataInExcel(owner); });
}

} // namespace dv

// Attaches the conversion commands to the dispatcher and the workbook outputs of the
// loaded data to the main frame.
#pragma once

class CMainFrame;

namespace dv {

void AttachOfficeCommands(CMainFrame& frame);

} // namespace dv

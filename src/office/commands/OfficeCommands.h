// Attaches the conversion commands to their processing numbers and the workbook
// outputs of the loaded data to their commands of the main window.
#pragma once

namespace dv {

class CommandRegistry;

namespace cmd {
// The workbook outputs of the loaded data (commands of the main window).
inline constexpr int ID_FILE_TO_EXCEL = 339;
inline constexpr int ID_EXCEL_OUT = 413;
} // namespace cmd

void AttachOfficeCommands(CommandRegistry& registry);

} // namespace dv

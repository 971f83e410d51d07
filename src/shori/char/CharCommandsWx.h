// Attaches the character commands' dialogs to their processing numbers.
#pragma once

namespace dv {

void AttachCharCommands();

} // namespace dv

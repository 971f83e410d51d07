// Attaches the field commands' dialogs to their processing numbers.
#pragma once

namespace dv {

void AttachFieldCommands();

} // namespace dv

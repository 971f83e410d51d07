// Attaches the record commands' dialogs to their processing numbers.
#pragma once

namespace dv {

void AttachRecordCommands();

} // namespace dv

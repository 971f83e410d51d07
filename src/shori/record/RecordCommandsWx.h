// Attaches the record commands' dialogs to their processing numbers.
#pragma once

namespace dv {

class CommandRegistry;

void AttachRecordCommands(CommandRegistry& registry);

} // namespace dv

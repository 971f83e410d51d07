// Attaches the field commands' dialogs to their processing numbers.
#pragma once

namespace dv {

class CommandRegistry;

void AttachFieldCommands(CommandRegistry& registry);

} // namespace dv

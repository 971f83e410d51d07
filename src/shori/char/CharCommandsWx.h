// Attaches the character commands' dialogs to their processing numbers.
#pragma once

namespace dv {

class CommandRegistry;

void AttachCharCommands(CommandRegistry& registry);

} // namespace dv

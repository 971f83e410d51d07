// The file tools' processing numbers attached to the dispatcher.
#pragma once

namespace dv {

class CommandRegistry;

// Attaches the dialog of every file tool to its processing number (called once when
// the main view is made).
void AttachToolCommands(CommandRegistry& registry);

} // namespace dv

// The key-matching commands' processing numbers attached to the dispatcher.
#pragma once

namespace dv {

class CommandRegistry;

// Attaches the dialogs of processings 11, 14, 22 and 23 (called once when the main
// view is made).
void AttachOtherFileCommands(CommandRegistry& registry);

} // namespace dv

// The file tools' processing numbers attached to the dispatcher.
#pragma once

namespace dv {

// Attaches the dialog of every file tool to its processing number (called once when
// the main view is made).
void AttachToolCommands();

} // namespace dv

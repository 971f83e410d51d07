// Message boxes by string-table number.
#pragma once

#include <string>

#include "platform/Ui.h"

namespace dv {

// Shows prefix + the text of string `id` (no separator added) with the application
// name as caption. Returns the button, or 0 without showing anything when the table
// has no such string. The prefix is UTF-8.
int MessageBoxById(UiOwner owner, const std::string& prefix, int id, unsigned flags);

} // namespace dv

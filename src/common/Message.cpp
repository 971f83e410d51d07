#include "common/Message.h"

#include "common/AppState.h"
#include "common/StringTable.h"

namespace dv {

int MessageBoxById(UiOwner owner, const std::string& prefix, int id, unsigned flags) {
    const char* text = LoadStringById(id);
    if (!text) return 0;
    return App().GetUi().MessageBox(owner, prefix + text, AppState::AppName(), flags);
}

} // namespace dv

/*
 * Turns an exception handed over by the event loop into a tidy-up of the open output and the
 * progress display, then one message box whose number is chosen by rethrowing the exception and
 * catching it by type.
 */
#include "app/EscapedException.h"

#include <filesystem>
#include <ios>
#include <string>

#include "common/AppState.h"
#include "common/Message.h"
#include "document/WorkStore.h"
#include "view/MainStore.h"

namespace dv {

void ReportEscapedException(std::exception_ptr error, UiOwner owner) {
    if (!HasApp()) return;
    AppState& app = App();
    if (MainStore() && MainStore()->OutputFile) MainStore()->DropOutput();
    Ui& ui = app.GetUi();
    ui.SetProgressPos(0);
    ui.SetStatusInfo("");
    std::string prefix;
    // Also the number for a null `error`, since nothing is rethrown then.
    int id = 30001;
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::filesystem::filesystem_error& e) {
        prefix = e.path1().empty() ? std::string() : e.path1().string() + "\n";
        id = 30003;
    } catch (const std::ios_base::failure&) {
        id = 30003;
    } catch (...) {
        // Out of memory above all: every other failure is reported the same way.
    }
    MessageBoxById(owner, prefix, id, mb::Ok | mb::IconError);
}

} // namespace dv

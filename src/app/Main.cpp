#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/OstrelApp.h"
#include "platform/SessionBus.h"

wxIMPLEMENT_APP_NO_MAIN(COstrelApp);

// The arguments are kept as the system gave them before the toolkit sees them: it drops
// one it cannot convert in the locale (a file name copied from Windows), so it gets
// stand-ins for those (ToolkitArguments) and the start takes them back (ArgumentsBack).
int main(int argc, char** argv) {
    wxDISABLE_DEBUG_SUPPORT();
    std::vector<std::string> given(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::vector<std::string> passed = dv::ToolkitArguments(given);
    std::vector<char*> toolkitArgv;
    toolkitArgv.push_back(argc > 0 ? argv[0] : nullptr);
    for (auto& a : passed) toolkitArgv.push_back(a.data());
    toolkitArgv.push_back(nullptr);
    COstrelApp::KeepArguments(std::move(given));
    // The toolkit's start waits on the session bus for its accessibility bridge, without
    // limit: a bus that does not answer leaves the bridge out.
    dv::LeaveOutBridgeOnSilentBus();
    int count = static_cast<int>(toolkitArgv.size()) - 1;
    return wxEntry(count, toolkitArgv.data());
}

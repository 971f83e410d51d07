// Entry point of the GUI tests: starts wxWidgets (under Xvfb in CI) with a test
// application object whose Ui is scripted, then runs GoogleTest with a private work
// folder for the process.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include "platform/TempFiles.h"
#include "support/FakeUi.h"
#include "support/GuiFixtures.h"
#include "support/PrivateWorkFolder.h"
#include "support/RecordingProfile.h"

namespace dv::test {
std::function<bool()> OnLoopException;
} // namespace dv::test

namespace {
struct GuiTestServices {
    dv::test::FakeUi Ui;
    dv::test::RecordingProfile Profile;
};

class GuiTestApp : public wxApp, public GuiTestServices, public dv::AppState {
public:
    GuiTestApp() : dv::AppState(GuiTestServices::Ui, GuiTestServices::Profile) {}
    bool OnInit() override { return true; }
    // The toolkit's default (the loop ends and the exception goes on) unless a test
    // installs the application's own handling.
    bool OnExceptionInMainLoop() override {
        return dv::test::OnLoopException ? dv::test::OnLoopException() : wxApp::OnExceptionInMainLoop();
    }
};
// A failed toolkit assertion fails the running test instead of waiting in a dialog.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    ADD_FAILURE_AT(file.utf8_string().c_str(), line)
        << "wx assertion " << cond.utf8_string() << " in " << func.utf8_string() << ": " << msg.utf8_string();
}
} // namespace

int main(int argc, char** argv) {
    dv::RaiseOpenFileLimit();
    testing::InitGoogleTest(&argc, argv);
    dv::test::InstallPrivateWorkFolder();
    wxApp::SetInstance(new GuiTestApp());
    if (!wxEntryStart(argc, argv)) return 2;
    wxSetAssertHandler(FailOnAssert);
    wxTheApp->CallOnInit();
    int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}

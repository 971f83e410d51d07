// The record dialogs save what a start has read before each of its checks, and nothing
// of what comes after: a start refused by a check leaves exactly those values written.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <wx/checkbox.h>

#include "common/AppState.h"
#include "common/StringTable.h"
#include "shori/record/CountingDlg.h"
#include "shori/record/DblDelDlg.h"
#include "shori/record/DblFuriwakeDlg.h"
#include "shori/record/FuriwakeDlg.h"
#include "shori/record/LineLengthDlg.h"
#include "support/GuiFixtures.h"
#include "support/RecordingProfile.h"

namespace dv::test {
namespace {

using RecordDialogSaves = ViewWindow;

TEST_F(RecordDialogSaves, ARefusedStartHasSavedOnlyWhatCameBeforeItsCheck) {
    struct Case {
        const char* Name;
        const char* Data;
        const char* Section;
        std::vector<std::pair<const char*, const char*>> Settings;
        std::function<CShoriDlgFrame*(wxWindow*)> Make;
        int Refusal; // the message's number
        // The exact set of keys, so one written too early fails the test just as a missing one
        // does. In the Furiwake cases an empty path is refused with KeyField and Folder written,
        // while the later checks also find FolderPath and AddTitle there.
        std::set<std::string> Written;
    };
    const std::vector<Case> cases = {
        {"duplicates without sort keys",
         "a\r\nb\r\n",
         "DblDel",
         {{"DelType", "0"}, {"DblDataJun", "1"}, {"KeyField0", "0"}},
         [](wxWindow* w) { return new CDblDel(w); },
         30362,
         {"DelType", "DblDataJun"}},
        {"distribution on one field",
         "a\r\nb\r\n",
         "DblFuriwake",
         {},
         [](wxWindow* w) { return new CDblFuriwake(w); },
         30131,
         {"SelField1", "SelField2"}},
        {"records of one length",
         "ab\r\ncd\r\n",
         "LineLength",
         {{"SetMax", "0"}},
         [](wxWindow* w) { return new CLineLength(w); },
         30024,
         {"SetMax"}},
        {"no own folder",
         "a,1\r\nb,2\r\n",
         "Furiwake",
         {{"Folder", "2"}, {"FolderPath", ""}},
         [](wxWindow* w) { return new CFuriwakeDlg(w); },
         30088,
         {"KeyField", "Folder"}},
        {"a heading and nothing else",
         "a,1\r\n",
         "Furiwake",
         {{"Folder", "1"}, {"AddTitle", "1"}, {"SelExt", "1"}},
         [](wxWindow* w) { return new CFuriwakeDlg(w); },
         30530,
         {"KeyField", "Folder", "FolderPath", "AddTitle"}},
        {"no extension text",
         "a,1\r\nb,2\r\n",
         "Furiwake",
         {{"Folder", "1"}, {"AddTitle", "0"}, {"SelExt", "2"}, {"ExtMoji", ""}},
         [](wxWindow* w) { return new CFuriwakeDlg(w); },
         30008,
         {"KeyField", "Folder", "FolderPath", "AddTitle"}},
    };
    // A cast to a reference throws when the profile is of another type, so the test cannot go on
    // without recording.
    auto& profile = dynamic_cast<RecordingProfile&>(App().GetProfile());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Load(c.Data);
        // Comes before the settings below, so that PutBackOldValues can restore what they replace
        // and the next case does not inherit them.
        profile.KeepOldValues();
        for (const auto& [key, value] : c.Settings) profile.WriteString(c.Section, key, value);
        std::set<std::string> written;
        // Installed after the settings are written; otherwise the test's own writes would be
        // counted as the dialog's.
        profile.OnWrite = [&](const std::string& section, const std::string& name) {
            if (section == c.Section) written.insert(name);
        };
        ui.Messages.clear();
        CShoriDlgFrame* dlg = c.Make(frame);
        dlg->CallAfter([&] {
            PressButton(dlg, wxID_OK);
            // A refused start leaves the dialog open, and without this ShowModal would not return.
            // If the start had closed the dialog itself, the result checked below would show it.
            if (dlg->IsModal()) dlg->EndModal(wxID_CANCEL);
        });
        EXPECT_EQ(dlg->ShowModal(), wxID_CANCEL);
        dlg->Destroy();
        // Removed before the old values go back, so that restoring them is not recorded. The hook
        // also refers to a set that ends with this pass of the loop.
        profile.OnWrite = nullptr;
        profile.PutBackOldValues();
        EXPECT_EQ(written, c.Written);
        ASSERT_FALSE(ui.Messages.empty());
        EXPECT_NE(ui.Messages.back().Text.find(LoadStringById(c.Refusal)), std::string::npos)
            << ui.Messages.back().Text;
    }
}

// The item counts' "sort as numbers" box is saved as it is ticked.
TEST_F(RecordDialogSaves, TheCountsSortAsNumbersBoxIsSavedAsItIsTicked) {
    Load("a,1\r\nb,2\r\n");
    auto& profile = dynamic_cast<RecordingProfile&>(App().GetProfile());
    profile.KeepOldValues();
    // Starts from the unticked state, and before the hook is set so that this write is not
    // counted.
    profile.WriteInt("Counting", "AsNum", 0);
    std::set<std::string> written;
    profile.OnWrite = [&](const std::string& section, const std::string& name) {
        if (section == "Counting") written.insert(name);
    };
    auto* dlg = new CCounting(frame);
    // -1 is neither state of the box, so a queued function that did not get as far as reading the
    // value fails the last check.
    int stored = -1;
    dlg->CallAfter([&] {
        auto* box = dynamic_cast<wxCheckBox*>(dlg->FindWindow(1066));
        ASSERT_NE(box, nullptr);
        // SetValue changes the box without sending an event, so the event a click would cause is
        // built and sent by hand.
        box->SetValue(true);
        wxCommandEvent e(wxEVT_CHECKBOX, box->GetId());
        e.SetEventObject(box);
        e.SetInt(1);
        box->ProcessWindowEvent(e);
        // Read while the dialog is still open and then closed with cancel: the value must be
        // stored by the tick itself, not by a start or by closing.
        stored = profile.GetInt("Counting", "AsNum", -1);
        dlg->EndModal(wxID_CANCEL);
    });
    dlg->ShowModal();
    dlg->Destroy();
    profile.OnWrite = nullptr;
    profile.PutBackOldValues();
    // Ticking the box must write this one key and leave the rest of the section alone.
    EXPECT_EQ(written, (std::set<std::string>{"AsNum"}));
    EXPECT_EQ(stored, 1);
}

} // namespace
} // namespace dv::test

// A start refused by one of its checks keeps in the profile what the dialog saved before
// that check, and nothing of what it saves after it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "common/StringTable.h"
#include "platform/Profile.h"
#include "shori/field/FieldBlankDlg.h"
#include "shori/field/FieldConneDlg.h"
#include "shori/field/FieldLeftDlg.h"
#include "shori/field/FieldLenDlg.h"
#include "shori/field/FieldMoveDlg.h"
#include "shori/field/FieldRepDlg.h"
#include "shori/field/FieldUnionDlg.h"
#include "shori/field/KeyTotalDlg.h"
#include "support/GuiFixtures.h"

namespace dv::test {
namespace {

using FieldDialogsRefused = ViewWindow;

// ChangeValue sets the text without sending a text event, so the dialog's handlers for typing do
// not run. A failed ASSERT leaves this helper only, not the calling test.
void Put(wxWindow* dlg, int id, const char* text) {
    auto* edit = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(id));
    ASSERT_NE(edit, nullptr) << id;
    edit->ChangeValue(wxString::FromUTF8(text));
}

// Sets the state without a click event. Turning a radio button on turns off the others of its
// group. An id that finds no window ends in the failure branch too, since the cast of a null
// pointer gives null.
void Tick(wxWindow* dlg, int id) {
    wxWindow* w = dlg->FindWindow(id);
    if (auto* radio = dynamic_cast<wxRadioButton*>(w))
        radio->SetValue(true);
    else if (auto* box = dynamic_cast<wxCheckBox*>(w))
        box->SetValue(true);
    else
        FAIL() << id << " is no radio button or check box";
}

// Each dialog is filled so that one text box its start needs is empty, then OK is pressed. Which
// keys are in the profile afterwards shows how far saving had come when the check refused.
TEST_F(FieldDialogsRefused, KeepWhatWasSavedBeforeTheRefusingCheckOnly) {
    Load("a,b,c\r\nd,e,f\r\n");
    struct Case {
        const char* Name;
        std::function<CShoriDlgFrame*(wxWindow*)> Make;
        const char* Section;
        std::function<void(wxWindow*)> Refusable; // controls set so that a check refuses
        // The two lists part at the refusing check: Saved holds keys written before it, NotSaved
        // the refused value's own key and later ones.
        std::vector<std::string> Saved, NotSaved;
    };
    const std::vector<Case> cases = {
        {"blanking by rate",
         [](wxWindow* p) { return new CFieldBlank(p); },
         "FieldBlank",
         [](wxWindow* d) {
             Tick(d, 1005); // the text in place of the field
             Put(d, 1001, "");
         },
         {"Ritu", "Shori"},
         {"Moji"}},
        {"rejoining",
         [](wxWindow* p) { return new CFieldConne(p); },
         "FieldConne",
         [](wxWindow* d) {
             // The opening mark is given and the closing one is not, which puts the refusal
             // between KMojiA and KMojiB.
             Put(d, 1001, "(");
             Put(d, 1007, "");
         },
         {"KMojiA"},
         {"KMojiB", "AtoShori"}},
        {"closing up",
         [](wxWindow* p) { return new CFieldLeft(p); },
         "FieldLeft",
         [](wxWindow* d) {
             Tick(d, 1033); // empty fields only: no question
             Tick(d, 1005); // freed places get a text
             Put(d, 1001, "");
         },
         {"Shori", "EmpField", "RepMoji"},
         {"Opt0"}},
        {"length",
         [](wxWindow* p) { return new CFieldLen(p); },
         "FieldLen",
         [](wxWindow* d) {
             // An empty fill text is refused only while the fill check is on, hence the tick
             // together with the empty box.
             Tick(d, 1037);
             Put(d, 1007, "");
         },
         {"NewLen", "Houhou", "YohakuCheck"},
         {"YohakuMoji"}},
        {"move",
         [](wxWindow* p) { return new CFieldMove(p); },
         "FieldMove",
         [](wxWindow* d) {
             Tick(d, 1013); // a range with neither bound
             Put(d, 1011, "");
             Put(d, 1012, "");
         },
         {"SelField", "Saki0", "Saki9", "Joken", "RText"},
         {"Min", "Max", "DoBlank", "FirstOnly"}},
        {"replacement",
         [](wxWindow* p) { return new CFieldRep(p); },
         "FieldRep",
         [](wxWindow* d) {
             // The condition's text is there and passes, so the refusal falls on the empty
             // replacement text.
             Put(d, 1001, "a");
             Put(d, 1007, "");
         },
         {"Joken", "MojiA"},
         {"Shori", "MojiB", "BoxOrg"}},
        {"union",
         [](wxWindow* p) { return new CFieldUnion(p); },
         "FieldUnion",
         [](wxWindow* d) {
             Tick(d, 1008); // the text given
             Put(d, 1001, "");
         },
         {"UnionText"},
         {"Moji", "TopMain"}},
        {"key totals",
         [](wxWindow* p) { return new CKeyTotal(p); },
         "KeyTotal",
         [](wxWindow* d) {
             // Two titles pass and the empty box after them stops the start, so Title0 and Title1
             // are kept and nothing from Title2 on.
             Put(d, 1054, "one");
             Put(d, 1056, "two");
             Put(d, 1060, "");
         },
         {"KeyField1", "KeyLen", "Title0", "Title1"},
         {"Title2", "Title5", "Shosu", "Shoujun"}},
    };
    Profile& p = App().GetProfile();
    ui.UnqueuedAnswer = mb::IdYes; // every record and field is the target
    // All the cases are refused with this same text. It is compared as an ending because a message
    // may have words in front of it.
    const std::string given = LoadStringById(30008);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Removes both sets first, or values left by an earlier dialog or test would decide the
        // result.
        for (const std::vector<std::string>* keys : {&c.Saved, &c.NotSaved})
            for (const std::string& key : *keys) p.DeleteValue(c.Section, key);
        CShoriDlgFrame* dlg = c.Make(frame);
        // ShowModal does not return until the dialog ends, so the steps are queued beforehand and
        // run inside its event loop. Capturing by reference works because the locals outlive that
        // loop.
        dlg->CallAfter([&] {
            c.Refusable(dlg);
            PressButton(dlg, wxID_OK);
            ASSERT_FALSE(ui.Messages.empty());
            EXPECT_TRUE(ui.Messages.back().Text.ends_with(given)) << ui.Messages.back().Text;
            // A refused start leaves the dialog open; without this ShowModal would not come back.
            dlg->EndModal(wxID_CANCEL);
        });
        dlg->ShowModal();
        // Ending the modal loop merely hides the dialog; Destroy frees it before the next one is
        // made.
        dlg->Destroy();
        // Looks at whether the key exists, not at its value, since an empty text that was saved
        // counts as saved.
        for (const std::string& key : c.Saved) EXPECT_TRUE(p.Find(c.Section, key)) << key << " not saved";
        for (const std::string& key : c.NotSaved) EXPECT_FALSE(p.Find(c.Section, key)) << key << " saved";
    }
    // Takes back the standing answer so that it does not outlast this test.
    ui.UnqueuedAnswer.reset();
}

} // namespace
} // namespace dv::test

// The random data dialog over the real grid view: a run fills the field and the
// dialog stays open; its undo and redo buttons take the run back and forth; a
// refused option leaves the data alone.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"
#include "shori/field/RandDlg.h"
#include "support/GuiFixtures.h"
#include "support/ProgramFolder.h"

namespace dv::test {
namespace {

using RandDialog = ViewWindow;

void Press(wxWindow* dlg, int id) {
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(dlg->FindWindow(id));
    dlg->FindWindow(id)->ProcessWindowEvent(e);
}

// A click on a check box or radio button as the user makes it, leaving it at `value`:
// the value changes, then the control reports it.
void Click(wxWindow* dlg, int id, bool value) {
    wxWindow* w = dlg->FindWindow(id);
    ASSERT_NE(w, nullptr) << id;
    wxCommandEvent e(wxEVT_NULL, id);
    e.SetEventObject(w);
    e.SetInt(value ? 1 : 0);
    if (auto* box = dynamic_cast<wxCheckBox*>(w)) {
        box->SetValue(value);
        e.SetEventType(wxEVT_CHECKBOX);
    } else if (auto* radio = dynamic_cast<wxRadioButton*>(w)) {
        radio->SetValue(value);
        e.SetEventType(wxEVT_RADIOBUTTON);
    } else {
        FAIL() << id << " is no check box or radio button";
    }
    w->ProcessWindowEvent(e);
}

// Each kind is chosen by its own button or by a click on one of its options; only the
// chosen kind's options are on screen. A run stores the option under its key and
// fills the field with values of the kind.
TEST_F(RandDialog, EachKindChosenShowsItsOptionsAndRunsWithThem) {
    Load("a,b\r\nc,d\r\n");
    struct Case {
        int Kind;
        int Control;        // the option (or the kind's own button) clicked
        int Value;          // the value it is clicked to
        const char* Key;    // the profile key that stores it, if any
        const char* Record; // what record 1 becomes, as a pattern (UTF-8)
    };
    const Case cases[] = {
        {RandDates, 1036, 1, "YMD_GEN", "^(明治|大正|昭和|平成|令和)[^,]*,b$"},
        {RandTimes, 1050, 1, "AddSec", "^[^,]*\\d:\\d\\d:\\d\\d,b$"},
        {RandDateTimes, 1005, 1, nullptr, "^[^,]+,[^,]+,b$"},
        {RandNames, 1089, 1, "AddSex", ",M,b$"},
        {RandBirthdays, 1083, 1, "AddNenrei", ",\\d{1,3},b$"},
        {RandAddresses, 1026, 1, "Post", "\\d{3}-?\\d{4}"},
        {RandPhoneNumbers, 1075, 1, "AddHyphen", "^0\\d+-\\d+-\\d+,b$"},
        {RandNumbers, 1094, 1, "Align", "^(0[5-9]|1[0-2]),b$"},
        {RandIpAddresses, 1076, 1, "Octet1Fix", "^128\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3},b$"},
        {RandPasswords, 1102, 0, "PWNum", "^[^0-9,]{8},b$"},
        {RandMailAddresses, 1018, 1, nullptr, "^[^,@]+@[^,]+,b$"},
    };
    // The addresses come from the dictionary beside the program.
    const std::string keptFolder = App().ProgramFolder;
    App().ProgramFolder = FromProgramFolder(DRAVELTON_RES_DIR) + "/";
    auto* dlg = new CRandDlg(frame);
    dlg->CallAfter([&] {
        Profile& p = App().GetProfile();
        dynamic_cast<wxSpinCtrl*>(dlg->FindWindow(1046))->SetValue(1);
        dynamic_cast<wxRadioButton*>(dlg->FindWindow(1080))->SetValue(true); // over field 1
        dynamic_cast<wxTextCtrl*>(dlg->FindWindow(1054))->ChangeValue("5");
        dynamic_cast<wxTextCtrl*>(dlg->FindWindow(1056))->ChangeValue("12");
        dynamic_cast<wxSpinCtrl*>(dlg->FindWindow(1072))->SetValue(128);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.Kind);
            const int other = c.Kind == RandPasswords ? RandNames : RandPasswords;
            dlg->SelectMakeData(other);
            Pump();
            wxWindow* control = dlg->FindWindow(c.Control);
            const bool isKindButton = c.Key == nullptr;
            if (!isKindButton) {
                EXPECT_FALSE(control->IsShownOnScreen()) << "another kind's option shows";
            }
            Click(dlg, c.Control, c.Value == 1);
            Pump();
            EXPECT_EQ(dlg->CheckedMakeData(), c.Kind);
            EXPECT_TRUE(control->IsShownOnScreen());
            Press(dlg, wxID_OK);
            EXPECT_EQ(p.GetInt("MakeRand", "MakeData", -1), c.Kind);
            if (c.Key) {
                EXPECT_EQ(p.GetInt("MakeRand", c.Key, -1), c.Value) << c.Key;
            }
            const std::string record = Cp932ToUtf8(Record(0));
            EXPECT_TRUE(std::regex_search(record, std::regex(c.Record)))
                << record << " " << (ui.Messages.empty() ? "" : ui.Messages.back().Text);
            Press(dlg, fid::UndoButton);
            EXPECT_EQ(Record(0), "a,b");
        }
        dlg->EndModal(wxID_CANCEL);
    });
    dlg->ShowModal();
    dlg->Destroy();
    App().ProgramFolder = keptFolder;
}

TEST_F(RandDialog, StaysOpenAfterARunWithUndoAndRedo) {
    Load("a,b\r\nc,d\r\ne,f\r\n");
    auto* dlg = new CRandDlg(frame);
    dlg->CallAfter([&] {
        dynamic_cast<wxSpinCtrl*>(dlg->FindWindow(1046))->SetValue(1);
        dynamic_cast<wxRadioButton*>(dlg->FindWindow(1082))->SetValue(true); // right of field 1
        dlg->SelectMakeData(RandNumbers);
        dynamic_cast<wxTextCtrl*>(dlg->FindWindow(1054))->ChangeValue("7");
        dynamic_cast<wxTextCtrl*>(dlg->FindWindow(1056))->ChangeValue("7");
        Press(dlg, wxID_OK);
        EXPECT_TRUE(dlg->IsModal());
        EXPECT_EQ(Record(0), "a,7,b");
        EXPECT_EQ(Record(2), "e,7,f");
        EXPECT_EQ(view->Store.Modified, 1);
        EXPECT_TRUE(dlg->FindWindow(fid::UndoButton)->IsEnabled());
        EXPECT_FALSE(dlg->FindWindow(fid::RedoButton)->IsEnabled());
        // The spin now reaches the added field.
        EXPECT_EQ(dynamic_cast<wxSpinCtrl*>(dlg->FindWindow(1046))->GetMax(), 3);

        Press(dlg, fid::UndoButton);
        EXPECT_EQ(Record(0), "a,b");
        EXPECT_TRUE(dlg->FindWindow(fid::RedoButton)->IsEnabled());
        Press(dlg, fid::RedoButton);
        EXPECT_EQ(Record(1), "c,7,d");

        // No address item checked: refused with its leading text, nothing changes.
        dlg->SelectMakeData(RandAddresses);
        for (int id : {1026, 1074, 1077, 1078, 476})
            dynamic_cast<wxCheckBox*>(dlg->FindWindow(id))->SetValue(false);
        Press(dlg, wxID_OK);
        EXPECT_TRUE(ui.Saw("住所の項目にチェックがありません"));
        EXPECT_EQ(Record(1), "c,7,d");
        dlg->EndModal(wxID_CANCEL);
    });
    dlg->ShowModal();
    dlg->Destroy();
}

} // namespace
} // namespace dv::test

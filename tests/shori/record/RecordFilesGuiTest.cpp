// The records-to-files dialog in XML mode presets itself once it has appeared, a start
// saves each value before the check that follows it, and the file-name dialog refuses
// what cannot name a file.
#include <gtest/gtest.h>

#include <set>

#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "shori/record/FileNameDlg.h"
#include "shori/record/RecToFile.h"
#include "shori/record/RecToFileDlg.h"
#include "support/GuiFixtures.h"
#include "support/RecordingProfile.h"

namespace dv::test {
namespace {

using RecordFilesDialogs = ViewWindow;

TEST_F(RecordFilesDialogs, XmlModePresetsFirstRecordTwoAndOneRecordPerFile) {
    Load("name,no\r\nA,1\r\nB,2\r\n");
    // The second argument picks the mode: 1 is the XML mode, 0 in the next test the ordinary one.
    auto* dlg = new CRecToFile(frame, 1);
    int first = 0, count = 0;
    // Each starts as the opposite of what is expected, so a radio button that is not found under
    // its label fails the test instead of passing unnoticed.
    bool xmlChecked = false, xmlEnabled = false, tailEnabled = true;
    dlg->CallAfter([&] {
        // The message is the sign that the dialog has made its presets; the controls read before
        // it could still show their earlier values.
        WaitUntil([&] { return !ui.Messages.empty(); });
        first = dynamic_cast<wxSpinCtrl*>(dlg->FindWindow(1001))->GetValue();
        count = dynamic_cast<wxSpinCtrl*>(dlg->FindWindow(1003))->GetValue();
        // The radio buttons are looked up by label, two levels down, because they are children of
        // the dialog's own children. Changing a label or the nesting therefore breaks this search.
        for (wxWindow* w : dlg->GetChildren()) {
            for (wxWindow* c : w->GetChildren()) {
                auto* r = dynamic_cast<wxRadioButton*>(c);
                if (!r) continue;
                if (r->GetLabel() == "XML") {
                    xmlChecked = r->GetValue();
                    xmlEnabled = r->IsEnabled();
                }
                if (r->GetLabel() == wxString::FromUTF8("改行を付ける(&J)")) tailEnabled = r->IsEnabled();
            }
        }
        dlg->EndModal(wxID_CANCEL);
    });
    dlg->ShowModal();
    dlg->Destroy();
    ASSERT_FALSE(ui.Messages.empty());
    EXPECT_EQ(ui.Messages.back().Text.rfind("CSVファイルからXMLファイルを作成するときは", 0), 0u);
    // The first record loaded holds the names of the fields, so the files begin with record 2.
    EXPECT_EQ(first, 2);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(xmlChecked);
    EXPECT_TRUE(xmlEnabled);
    EXPECT_FALSE(tailEnabled);
}

// A start from the settings in the profile: the keys of the section it wrote, the
// refusal or the run it made, the profile as it was before afterwards.
TEST_F(RecordFilesDialogs, AStartSavesEachValueBeforeTheCheckThatFollowsIt) {
    Load("a,1\r\nb,2\r\n");
    const std::set<std::string> place = {"FirstRec", "RecCnt", "Folder"};
    // Takes the set by value and returns the enlarged copy, so the set it starts from can be used
    // again.
    auto with = [](std::set<std::string> keys, std::initializer_list<const char*> more) {
        keys.insert(more.begin(), more.end());
        return keys;
    };
    // Each set adds to the one before what is saved between two checks. With bad front text, for
    // example, the start stops with NameMae written but MojiMae not; with bad back text MojiMae
    // and NameAto are there and only MojiAto is missing. A change in the order of saving and
    // checking shows up as a different set.
    const std::set<std::string> front = with(place, {"FolderPath", "FileName", "NameMae"});
    const std::set<std::string> back = with(front, {"MojiMae", "NameAto"});
    const std::set<std::string> backText = with(back, {"MojiAto"});
    const std::set<std::string> join1 = with(backText, {"Conect1"});
    const std::set<std::string> join2 = with(join1, {"Conect2"});
    const std::set<std::string> all = with(join2, {"Ext", "RecTail", "SameName"});
    const char* const badName = "a:b";
    struct Case {
        const char* Name;
        std::vector<std::pair<const char*, std::string>> Settings; // besides an own folder
        const char* Refusal; // part of the message; none: the run goes through
        std::set<std::string> Written;
    };
    const std::vector<Case> cases = {
        {"no folder", {{"FolderPath", ""}}, "フォルダ", place},
        {"front text", {{"MojiMae", badName}}, "ファイル名に使用できない文字", front},
        {"back text", {{"MojiAto", badName}}, "ファイル名に使用できない文字", back},
        {"no serial", {}, "一連番号でないと", backText},
        {"first join", {{"FileName", "2"}, {"Conect1", badName}}, "ファイル名に使用できない文字", backText},
        {"second join", {{"FileName", "2"}, {"Conect2", badName}}, "ファイル名に使用できない文字", join1},
        {"no field", {{"FileName", "2"}}, "連結文字列のみでは", join2},
        {"both serials", {{"NameMae", "2"}, {"NameAto", "2"}}, nullptr, all},
    };
    auto& profile = dynamic_cast<RecordingProfile&>(App().GetProfile());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Done anew for each case, so that every one begins from the profile as it was before the
        // test.
        profile.KeepOldValues();
        const char* section = RecToFileParams::Section;
        // The common settings name the files by front and back text with an own folder, which is
        // enough to reach the serial check.
        for (const auto& [key, value] :
             std::vector<std::pair<const char*, std::string>>{{"Folder", "2"},
                                                              {"FolderPath", folder.Path},
                                                              {"FileName", "1"},
                                                              {"NameMae", "1"},
                                                              {"MojiMae", "front"},
                                                              {"NameAto", "1"},
                                                              {"MojiAto", "back"},
                                                              {"Conect1", ""},
                                                              {"Conect2", ""}})
            profile.WriteString(section, key, value);
        // Must follow the common settings, because a case replaces some of them: the one without a
        // folder empties the path just written.
        for (const auto& [key, value] : c.Settings) profile.WriteString(section, key, value);
        std::set<std::string> written;
        // Set only now, so that the preparing writes above stay out of the record; the section is
        // compared because the hook sees every write to the profile.
        profile.OnWrite = [&](const std::string& s, const std::string& name) {
            if (s == section) written.insert(name);
        };
        ui.Messages.clear();
        if (!c.Refusal) {
            // Answers are given in the order the questions come, so these two must stay in this
            // order. A refused start gets none, since it ends before asking.
            ui.QueueAnswer(mb::IdYes); // the number of files
            ui.QueueAnswer(mb::IdNo);  // showing the folder
        }
        auto* dlg = new CRecToFile(frame, 0);
        int result = 0;
        dlg->CallAfter([&] {
            wxWindow* start = dlg->FindWindow(wxID_OK);
            wxCommandEvent e(wxEVT_BUTTON, wxID_OK);
            e.SetEventObject(start);
            start->ProcessWindowEvent(e);
            // A run that goes through closes the dialog with OK, and ending it again would spoil
            // that result; only a refused start still needs to be closed here.
            if (dlg->IsModal()) dlg->EndModal(wxID_CANCEL);
        });
        result = dlg->ShowModal();
        dlg->Destroy();
        // The hook must be off before PutBackOldValues, or the restored keys would be recorded as
        // well.
        profile.OnWrite = nullptr;
        EXPECT_EQ(written, c.Written);
        if (c.Refusal) {
            EXPECT_EQ(result, wxID_CANCEL);
            ASSERT_FALSE(ui.Messages.empty());
            EXPECT_NE(ui.Messages.back().Text.find(c.Refusal), std::string::npos) << ui.Messages.back().Text;
        } else {
            // Both name parts are serials in this case, so neither text is used for the names.
            EXPECT_EQ(result, wxID_OK);
            // A part that is the serial keeps its text for the next start.
            EXPECT_EQ(profile.GetString(section, "MojiMae", ""), "front");
            EXPECT_EQ(profile.GetString(section, "MojiAto", ""), "back");
        }
        // Waits until the stored texts have been checked, since it would overwrite them with the
        // old ones.
        profile.PutBackOldValues();
    }
}

TEST_F(RecordFilesDialogs, FileNameDialogChecks) {
    struct Case {
        const char* Text;
        bool Accepted;
        const char* Message; // end of the message shown
    };
    const Case cases[] = {
        {"", false, "文字が入力されていません"},
        {"0123456789", false, "文字列の長さが制限を超えています"},
        {"a:b.csv", false, "ファイル名に使用できない文字が使用されています"},
        {"new.csv", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        // The dialog is not shown: Accept is called directly and its result tells whether the name
        // was taken.
        CFileNameDlg dlg(frame);
        // The limit itself is already too long: the ten digits are refused at 10, while the seven
        // characters of new.csv pass.
        dlg.MaxLength = 10;
        dlg.NameBox()->SetValue(wxString::FromUTF8(c.Text));
        // Cleared for each name, so that a message left from the one before cannot satisfy the
        // checks below.
        ui.Messages.clear();
        EXPECT_EQ(dlg.Accept(), c.Accepted);
        if (c.Accepted) {
            EXPECT_EQ(dlg.EnteredName, c.Text);
            EXPECT_TRUE(ui.Messages.empty());
        } else {
            ASSERT_FALSE(ui.Messages.empty());
            EXPECT_TRUE(ui.Messages.back().Text.ends_with(c.Message));
        }
    }
}

} // namespace
} // namespace dv::test

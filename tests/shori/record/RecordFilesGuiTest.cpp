// The records-to-files dialog in XML mode presets itself once it has appeared, and the
// file-name dialog refuses what cannot name a file.
#include <gtest/gtest.h>

#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "shori/record/FileNameDlg.h"
#include "shori/record/RecToFileDlg.h"
#include "support/GuiFixtures.h"

namespace dv::test {
namespace {

using RecordFilesDialogs = ViewWindow;

TEST_F(RecordFilesDialogs, XmlModePresetsFirstRecordTwoAndOneRecordPerFile) {
    Load("name,no\r\nA,1\r\nB,2\r\n");
    auto* dlg = new CRecToFile(frame, 1);
    int first = 0, count = 0;
    bool xmlChecked = false, xmlEnabled = false, tailEnabled = true;
    dlg->CallAfter([&] {
        WaitUntil([&] { return !ui.Messages.empty(); });
        first = dynamic_cast<wxSpinCtrl*>(dlg->FindWindow(1001))->GetValue();
        count = dynamic_cast<wxSpinCtrl*>(dlg->FindWindow(1003))->GetValue();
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
    EXPECT_EQ(first, 2);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(xmlChecked);
    EXPECT_TRUE(xmlEnabled);
    EXPECT_FALSE(tailEnabled);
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
        CFileNameDlg dlg(frame);
        dlg.MaxLength = 10;
        dlg.NameBox()->SetValue(wxString::FromUTF8(c.Text));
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

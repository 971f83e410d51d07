// The toolkit's side of Ui: message boxes speak Japanese whatever the locale.
#include <gtest/gtest.h>
#include <wx/msgdlg.h>

#include "platform/Ui.h"
#include "platform/WxUi.h"

namespace {

TEST(WxUi, MessageBoxButtonsAreJapanese) {
    struct Case {
        unsigned Flags;
        long Buttons;
    };
    const Case cases[] = {
        {dv::mb::Ok | dv::mb::IconInformation, wxOK},
        {dv::mb::OkCancel, wxOK | wxCANCEL},
        {dv::mb::YesNo | dv::mb::IconQuestion, wxYES_NO},
        {dv::mb::YesNoCancel | dv::mb::IconQuestion, wxYES_NO | wxCANCEL},
    };
    for (const auto& c : cases) {
        auto dlg = dv::MakeMessageDialog(nullptr, "本文", "Dravelton", c.Flags);
        EXPECT_EQ(dlg->GetMessageDialogStyle() & (wxOK | wxCANCEL | wxYES_NO), c.Buttons) << c.Flags;
        if (c.Buttons & wxYES_NO) {
            // The toolkit may write the mnemonic its own way.
            EXPECT_TRUE(dlg->GetYesLabel().StartsWith(wxString::FromUTF8("はい(")));
            EXPECT_TRUE(dlg->GetNoLabel().StartsWith(wxString::FromUTF8("いいえ(")));
        } else {
            EXPECT_EQ(dlg->GetOKLabel().utf8_string(), "OK");
        }
        if (c.Buttons & wxCANCEL) {
            EXPECT_EQ(dlg->GetCancelLabel().utf8_string(), "キャンセル");
        }
    }
}

} // namespace

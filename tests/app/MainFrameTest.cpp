#include <gtest/gtest.h>
#include <wx/gauge.h>
#include <wx/statusbr.h>

#include "app/MainFrame.h"
#include "common/AppState.h"

TEST(MainFrame, OpensWithTheApplicationTitleAndStatusPanes) {
    auto* frame = new CMainFrame();
    frame->Show();
    EXPECT_EQ(frame->GetTitle().utf8_string(), dv::AppState::AppName());
    ASSERT_NE(frame->GetStatusBar(), nullptr);
    EXPECT_EQ(frame->GetStatusBar()->GetFieldsCount(), 1 + static_cast<int>(dv::StatusPane::Count) + 1);
    EXPECT_NE(frame->Gauge(), nullptr);
    frame->Destroy();
}

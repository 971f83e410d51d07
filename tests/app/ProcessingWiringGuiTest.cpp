// Every processing the shell composes is wired end to end. Each number that a command
// family attaches through the registry, or that the view runs itself, has its row in
// the processing table, its name and its help text; each row has a button and something
// attached, and a command id no other row, command of the frame (CommandIds.h) or command
// of the grid view uses; a row's goal phrase stands under one group button of the
// reverse-lookup page, and only then; its category is one of the ribbon's and its panel
// one of the processings' panels of that category.
#include <gtest/gtest.h>
#include <wx/menu.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/Dispatcher.h"
#include "app/MainFrame.h"
#include "app/MainView.h"
#include "app/MyRibbonBar.h"
#include "app/ProcessingTable.h"
#include "common/RemText.h"
#include "support/GuiFixtures.h"
#include "support/ProgramFolder.h"
#include "view/ChildView.h"

namespace {

// The main window, keeping every processing number attached through it as the
// command families' registry.
class RecordingFrame : public CMainFrame {
public:
    std::set<int> Attached;

    void Attach(int number, dv::ProcessingRunner runner) override {
        if (runner)
            Attached.insert(number);
        else
            Attached.erase(number);
        CMainFrame::Attach(number, std::move(runner));
    }
};

// The command constants (`inline constexpr int NAME = 123;`) of a header under src/ by
// name, read from the header itself.
std::map<std::string, int> DefinedCommandIds(const char* header) {
    std::ifstream in(dv::test::FromProgramFolder(DRAVELTON_SRC_DIR) + "/" + header);
    const std::regex definition(R"(inline constexpr int (\w+) = (\d+);)");
    std::map<std::string, int> ids;
    std::smatch m;
    for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, m, definition)) ids[m[1]] = std::stoi(m[2]);
    return ids;
}

// Command numbers of every leaf item of a menu and its sub-menus.
void CollectCommands(const wxMenu& menu, std::set<int>& commands) {
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator()) continue;
        if (item->IsSubMenu())
            CollectCommands(*item->GetSubMenu(), commands);
        else
            commands.insert(CChildView::CommandOfMenuItem(item->GetId()));
    }
}

// The grid view's own command numbers: the items of its context menus (ChildViewMenus.cpp),
// its accelerators and the constants of ViewCommands.h. (The commands it runs itself or
// has a hook for are asked of the view: HasCommand.)
std::set<int> ViewCommandIds(CChildView& view) {
    std::set<int> ids;
    for (ViewMenu which : {ViewMenu::NoOpen, ViewMenu::View, ViewMenu::SelRecord, ViewMenu::SelField,
                           ViewMenu::Keta, ViewMenu::Rno, ViewMenu::BunkatuMode})
        CollectCommands(*std::unique_ptr<wxMenu>(view.BuildContextMenu(which, true)), ids);
    for (const CChildView::Accel& a : view.ViewAccel) ids.insert(a.Command);
    for (const auto& [name, id] : DefinedCommandIds("view/ViewCommands.h")) ids.insert(id);
    return ids;
}

// A variant (1003, 1028) runs under the name and help text of its base number.
int BaseNumber(int number) {
    return number >= 1000 ? number - 1000 : number;
}

TEST(ProcessingWiring, EveryAttachedNumberHasItsRowNameAndCommandAndEveryRowItsRunner) {
    dv::Dispatcher().DetachAll();
    auto* frame = new RecordingFrame();
    ASSERT_TRUE(frame->Created());
    CChildView* view = dv::CreateMainView(*frame);
    ASSERT_NE(view, nullptr);

    std::set<int> attached = frame->Attached;
    ASSERT_FALSE(attached.empty());
    attached.insert(dv::ViewProcessingNumbers().begin(), dv::ViewProcessingNumbers().end());

    std::map<int, std::string> frameIds;
    for (const auto& [name, id] : DefinedCommandIds("app/CommandIds.h")) frameIds[id] = name;
    ASSERT_FALSE(frameIds.empty()) << dv::test::FromProgramFolder(DRAVELTON_SRC_DIR) << "/app/CommandIds.h";
    const std::set<int> viewIds = ViewCommandIds(*view);
    ASSERT_GT(viewIds.size(), 150u) << "the view's menus, keys and ViewCommands.h";
    const std::string closingLineOnly = dv::GetRemText(0);

    for (int n : attached) {
        SCOPED_TRACE("processing " + std::to_string(n));
        EXPECT_STRNE(dv::ProcessingName(BaseNumber(n)), "") << "no name in kShoriNames below ShoriNameCount";
        EXPECT_GT(dv::GetRemText(BaseNumber(n) + 1).size(), closingLineOnly.size())
            << "no help text in RemTexts.inc";
        EXPECT_NE(dv::FindProcessing(n), nullptr) << "attached without a row in ProcessingTable.cpp";
    }

    // The goal groups' commands, each with the number of groups that hold it.
    CMyRibbonBar* ribbon = frame->RibbonBar();
    const std::vector<int> buttons = ribbon->CommandIds();
    std::map<int, int> grouped;
    for (int button : buttons)
        for (int command : ribbon->GroupCommands(button)) ++grouped[command];

    for (const dv::ProcessingEntry& e : dv::ProcessingTable()) {
        SCOPED_TRACE(std::to_string(e.Number) + " " + e.IdName);
        EXPECT_TRUE(dv::Dispatcher().HasRunner(e.Number)) << "a row without a runner";
        EXPECT_EQ(dv::FindProcessingByCommand(e.CommandId), &e) << "a command id shared with another row";
        EXPECT_EQ(dv::FindFrameCommand(e.CommandId), nullptr) << "a command id shared with a frame command";
        if (const auto f = frameIds.find(e.CommandId); f != frameIds.end())
            ADD_FAILURE() << "command id " << e.CommandId << " shared with " << f->second
                          << " (CommandIds.h)";
        EXPECT_TRUE(!viewIds.count(e.CommandId) && !view->HasCommand(e.CommandId))
            << "command id " << e.CommandId << " shared with the view's own menus or keys "
            << "(src/view/ViewCommands.h, ChildViewMenus.cpp)";
        EXPECT_NE(std::find(buttons.begin(), buttons.end(), e.CommandId), buttons.end())
            << "no ribbon button";
        EXPECT_NE(std::find(std::begin(CMyRibbonBar::CategoryNames), std::end(CMyRibbonBar::CategoryNames),
                            std::string(e.Category)),
                  std::end(CMyRibbonBar::CategoryNames))
            << "category \"" << e.Category << "\" is none of CMyRibbonBar::CategoryNames";
        const bool filePage = std::string(e.Category) == "ファイル" && !*e.Panel;
        EXPECT_TRUE(filePage || std::any_of(std::begin(CMyRibbonBar::ProcessingPanels),
                                            std::end(CMyRibbonBar::ProcessingPanels),
                                            [&](const auto& p) {
                                                return std::string(p.Category) == e.Category &&
                                                       std::string(p.Name) == e.Panel;
                                            }))
            << "panel \"" << e.Panel << "\" of category \"" << e.Category
            << "\" is none of CMyRibbonBar::ProcessingPanels";
        EXPECT_EQ(grouped[e.CommandId], *e.Goal ? 1 : 0) << "goal phrase \"" << e.Goal << "\"";
    }

    frame->Destroy();
    dv::test::Pump();
}

} // namespace

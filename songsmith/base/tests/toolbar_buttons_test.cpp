// The toolbar's buttons: their tool-tip texts from the program's text file by
// command, their pictures and their groups.
#include "songsmith/base/toolbar_buttons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/user_folders.h"
#include "songsmith/base/command_ids.h"
#include "utilities/keyed_text.h"

namespace {

std::string Tip(int command, std::size_t size = 80) {
    char text[80] = "untouched";
    GetToolbarTipText(command, text, size);
    return text;
}

TEST(ToolbarButtonsTest, EveryButtonAndTheClearCommandHaveAShippedTipAndOthersNone) {
    SetStringFile(FindResourceFile("progstrings.txt").c_str());
    int buttons = 0;
    for (const TToolbarButton& button : ToolbarButtons()) {
        if (button.kind == EToolbarKind::kSeparator) continue;
        ++buttons;
        const std::string tip = Tip(button.command);
        EXPECT_FALSE(tip.empty());
        EXPECT_NE(tip, button.tipKey) << "missing from progstrings.txt";
        EXPECT_LT(button.image, kToolbarImageCount);
    }
    EXPECT_EQ(buttons, 11);
    EXPECT_NE(Tip(40054), "TB_Clear");
    EXPECT_FALSE(Tip(40054).empty());
    EXPECT_EQ(Tip(40055), "");
    EXPECT_EQ(Tip(0), "");
    // Cut to the caller's buffer.
    EXPECT_EQ(Tip(40044, 5).size(), 4u);
}

// The buttons in the groups the separators make: every button shows a
// picture of its own from the strip and says what it does in a tip of its
// own; the page buttons are the check buttons and make a group of their own.
TEST(ToolbarButtonsTest, EachButtonHasAPictureAndATipOfItsOwnAndThePagesAGroupOfCheckButtons) {
    SetStringFile(FindResourceFile("progstrings.txt").c_str());
    std::vector<std::vector<TToolbarButton>> groups(1);
    std::set<int> commands;
    std::set<int> images;
    std::set<std::string> tips;
    for (const TToolbarButton& button : ToolbarButtons()) {
        SCOPED_TRACE(testing::Message() << "command " << button.command);
        if (button.kind == EToolbarKind::kSeparator) {
            EXPECT_EQ(button.command, 0);
            EXPECT_EQ(button.image, -1);
            EXPECT_EQ(button.tipKey, nullptr);
            groups.emplace_back();
            continue;
        }
        groups.back().push_back(button);
        EXPECT_TRUE(commands.insert(button.command).second) << "two buttons run one command";
        EXPECT_GE(button.image, 0);
        EXPECT_LT(button.image, kToolbarImageCount);
        EXPECT_TRUE(images.insert(button.image).second) << "two buttons show one picture";
        EXPECT_TRUE(tips.insert(Tip(button.command)).second) << "two buttons say the same";
    }
    for (const std::vector<TToolbarButton>& group : groups) {
        EXPECT_FALSE(group.empty()) << "a separator at an end or beside another";
        const auto pages = std::count_if(group.begin(), group.end(), [](const TToolbarButton& button) {
            return button.kind == EToolbarKind::kPageButton;
        });
        if (pages == 0) continue;
        std::set<int> pageCommands;
        for (const TToolbarButton& button : group) pageCommands.insert(button.command);
        EXPECT_EQ(pages, 3);
        EXPECT_EQ(pageCommands, (std::set<int>{cmd::kFindPage, cmd::kLibraryPage, cmd::kCdPage}))
            << "the check buttons are the pages', in a group by themselves";
    }
}

}  // namespace

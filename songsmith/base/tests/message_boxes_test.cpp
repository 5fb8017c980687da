// The program's message boxes as the UI services see them: their texts,
// captions and keys, and the check box's state around them.
#include "songsmith/base/message_boxes.h"

#include <gtest/gtest.h>

#include "platform/user_folders.h"
#include "songsmith/testsupport/fake_ui_services.h"
#include "utilities/keyed_text.h"

namespace {

class MessageBoxesTest : public ::testing::Test {
protected:
    void SetUp() override { SetStringFile(FindResourceFile("progstrings.txt").c_str()); }
};

TEST_F(MessageBoxesTest, RequestsCarryLineBreaksTheDefaultCaptionAndTheKeyOrItsText) {
    testsupport::CFakeUiServices ui;
    ui.ExpectMessage("One\nTwo\nThree\nFour", IDOK);
    ui.ExpectMessage("No_Such_Key", IDNO);
    ui.ExpectMessage("Yes", IDYES, true);
    EXPECT_EQ(ShowMessageText(nullptr, "One\\nTwo\\rThree\\r\\nFour", MB_OK, nullptr), IDOK);
    EXPECT_EQ(ShowMessageKey(nullptr, "No_Such_Key", MB_YESNO, ""), IDNO);
    EXPECT_EQ(ShowMessageKey(nullptr, "Yes", MB_YESNO | kMessageBoxDontAskAgain, "Own caption"), IDYES);

    const std::vector<testsupport::TUiCall> calls = ui.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].caption, "Songsmith");
    EXPECT_EQ(calls[1].text, "No_Such_Key");
    EXPECT_EQ(calls[1].caption, "Songsmith");
    EXPECT_EQ(calls[2].text, "Yes");
    EXPECT_EQ(calls[2].caption, "Own caption");
    EXPECT_EQ(calls[2].flags, MB_YESNO | kMessageBoxDontAskAgain);
}

TEST_F(MessageBoxesTest, LastStateFollowsEachAnswer) {
    testsupport::CFakeUiServices ui;
    ui.ExpectMessage("A", IDYES, true);
    ui.ExpectMessage("B", IDCANCEL, false);
    ShowMessageKey(nullptr, "A", MB_YESNO | kMessageBoxDontAskAgain);
    EXPECT_EQ(GetLastDontAskAgain(), 1);
    ShowMessageKey(nullptr, "B", MB_YESNO | kMessageBoxDontAskAgain);
    EXPECT_EQ(GetLastDontAskAgain(), 0);
}

// A box about a file says its keyed text with the file's name in it as the
// name is spelled (a "%" in a name is no format), the text's own line breaks
// kept, and it is asked under its key so that a test can script it.
TEST_F(MessageBoxesTest, AFileBoxSaysItsTextWithTheFileNamedAsItIsSpelled) {
    const struct {
        const char* key;
        const char* path;
        const char* caption;
        const char* text;
        const char* shownCaption;
    } cases[] = {
        {"Ses_FailedToLoad", "/music/Road Trip.tps", nullptr,
         "The song list \"/music/Road Trip.tps\" could not be loaded.", "Songsmith"},
        {"Ses_FailedToSave", "/music/100%s sure %d.tps", "Saving",
         "The song list could not be saved as \"/music/100%s sure %d.tps\".", "Saving"},
        {"NoOpener", "https://example.org/help", "Cannot Open",
         "Songsmith could not open https://example.org/help.\n\nThis desktop has no program to open web pages, "
         "help pages and folders with (xdg-open was not found). Install the package xdg-utils and try again.",
         "Cannot Open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        testsupport::CFakeUiServices ui;
        ui.ExpectMessage(c.key, IDOK);
        EXPECT_EQ(ShowFileMessageKey(nullptr, c.key, c.path, MB_OK | MB_ICONWARNING, c.caption), IDOK);
        const std::vector<testsupport::TUiCall> calls = ui.Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].kind, "message");
        EXPECT_EQ(calls[0].text, c.text);
        EXPECT_EQ(calls[0].caption, c.shownCaption);
        EXPECT_EQ(calls[0].flags, static_cast<std::uint32_t>(MB_OK | MB_ICONWARNING));
    }
}

// The burn's questions read the check box straight after the box: while a
// box is open it reads ticked, and after it as the user left it.
TEST_F(MessageBoxesTest, WhileABoxIsOpenItsCheckBoxReadsTickedAndAfterwardsAsLeft) {
    testsupport::CFakeUiServices ui;
    int whileOpen = -1;
    ui.ExpectMessageWhile("Ses_Dirty", IDNO, [&whileOpen] { whileOpen = GetLastDontAskAgain(); });
    EXPECT_EQ(ShowMessageKey(nullptr, "Ses_Dirty", MB_YESNOCANCEL | kMessageBoxDontAskAgain), IDNO);
    EXPECT_EQ(whileOpen, 1);
    EXPECT_EQ(GetLastDontAskAgain(), 0);
    ASSERT_EQ(ui.Calls().size(), 1u);
    EXPECT_EQ(ui.Calls()[0].text, "The song list has changed. Do you want to save it first?");
}

TEST_F(MessageBoxesTest, WithoutServicesEveryBoxCountsAsClosed) {
    ASSERT_EQ(SetUiServices(nullptr), nullptr);
    EXPECT_EQ(ShowMessageText(nullptr, "Nobody reads this", MB_YESNO | kMessageBoxDontAskAgain), IDCANCEL);
    EXPECT_EQ(GetLastDontAskAgain(), 0);
}

}  // namespace

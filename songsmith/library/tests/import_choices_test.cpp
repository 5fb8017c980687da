// What the library's import looks for, stored from the user's choices
// without a window: every kind and folder as chosen, a kind not imported
// with no shortest length, and nothing stored (the user told) when no kind
// was chosen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/message_box.h"
#include "songsmith/library/import_choices.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/testsupport/fake_ui_services.h"

namespace {

std::vector<std::string> Excluded(const CPreferences& prefs) {
    std::vector<std::string> folders;
    for (int i = 0; i < prefs.ImportExcludeDirs.count; ++i) folders.push_back(prefs.ImportExcludeDirs.items[i].path);
    return folders;
}

TEST(ImportChoicesTest, StoredAsChosen) {
    CPreferences prefs;
    TImportChoices choices;
    choices.on = {true, false, true};
    choices.shortest = {3, 2, 4};
    choices.excluded = {"/music/old", "/music/kids"};
    testsupport::CFakeUiServices ui;
    ASSERT_TRUE(StoreImportChoices(prefs, choices, nullptr));
    EXPECT_EQ(prefs.ImportMp3, 1);
    EXPECT_EQ(prefs.ImportMinMp3, 3);
    EXPECT_EQ(prefs.ImportWav, 0);
    EXPECT_EQ(prefs.ImportMinWav, 0);
    EXPECT_EQ(prefs.ImportWma, 1);
    EXPECT_EQ(prefs.ImportMinWma, 4);
    EXPECT_EQ(Excluded(prefs), choices.excluded);
    // The next choice replaces the folders.
    choices.excluded = {"/music/new"};
    ASSERT_TRUE(StoreImportChoices(prefs, choices, nullptr));
    EXPECT_EQ(Excluded(prefs), choices.excluded);
    EXPECT_TRUE(ui.Calls().empty());
}

TEST(ImportChoicesTest, WithoutAKindNothingIsStored) {
    CPreferences prefs;
    prefs.ImportMp3 = 1;
    prefs.ImportMinMp3 = 2;
    const std::vector<std::string> before = Excluded(prefs);
    TImportChoices choices;
    choices.shortest = {5, 5, 5};
    choices.excluded = {"/music/old"};
    testsupport::CFakeUiServices ui;
    ui.ExpectMessage("PREFI_NoFormats", IDOK);
    EXPECT_FALSE(StoreImportChoices(prefs, choices, nullptr));
    EXPECT_EQ(prefs.ImportMp3, 1);
    EXPECT_EQ(prefs.ImportMinMp3, 2);
    EXPECT_EQ(Excluded(prefs), before);
}

}  // namespace

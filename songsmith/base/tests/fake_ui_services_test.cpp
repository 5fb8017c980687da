// The scripted UI services every test of the program's logic stands on: a
// question nobody scripted, one asked out of order or of the wrong kind, and
// one scripted but never asked each fail the test, naming the question; the
// scripted ones get their answers. Were the guard lost, every logic test that
// counts on it would pass over a question the program should not ask.
#include "songsmith/testsupport/fake_ui_services.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using testsupport::CFakeUiServices;

// The first field is what ExpectMessage matches and what the failures below name; the text is
// built from the key but differs from it, so a match on the text would not pass.
TMessageRequest Box(const char* key) { return {key, std::string("text of ") + key, "Songsmith", MB_YESNO}; }

// Only the title is set, and the other fields keep their defaults; the failure text in the fourth
// case shows the fake reads such a request as an open chooser.
TFileChooserRequest OpenChooser(const char* title) {
    TFileChooserRequest request;
    request.title = title;
    return request;
}

// The failures the fake reports while steps run and when it goes away.
std::vector<std::string> FailuresOf(const std::function<void(CFakeUiServices&)>& steps) {
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        // The fake lives in an inner block so that its destructor, which reports scripted
        // questions never asked, runs while the reporter still intercepts; outside it those
        // failures would land on the enclosing test instead of in results.
        CFakeUiServices ui;
        steps(ui);
    }
    std::vector<std::string> failures;
    // Each intercepted result must be a non-fatal failure, so the steps run on after the first
    // failure and a later one, such as a never-asked report at destruction, is still collected.
    for (int i = 0; i < results.size(); ++i) {
        EXPECT_TRUE(results.GetTestPartResult(i).nonfatally_failed());
        failures.push_back(results.GetTestPartResult(i).message());
    }
    return failures;
}

// failures holds, in order, a piece of text each reported message must contain; an empty list
// means the steps must run with no failure at all.
struct TGuardCase {
    const char* name;
    std::function<void(CFakeUiServices&)> steps;
    std::vector<std::string> failures;
};

TEST(FakeUiServices, EveryQuestionOffTheScriptFailsTheTestNamingIt) {
    const std::vector<TGuardCase> cases = {
        {"a box with nothing scripted, answered as closed",
         [](CFakeUiServices& ui) {
             // With nothing scripted the fake still answers, as a closed box: IDCANCEL with the
             // check box unticked.
             const TMessageAnswer answer = ui.ShowMessage(nullptr, Box("Burn_NoDisc"));
             EXPECT_EQ(answer.id, IDCANCEL);
             EXPECT_FALSE(answer.dontAskAgain);
         },
         {"unexpected message \"Burn_NoDisc\" (nothing more scripted)"}},
        {"a box other than the one scripted next, which is then never asked",
         [](CFakeUiServices& ui) {
             ui.ExpectMessage("Rip_Overwrite", IDYES);
             // A wrong key fails at once and does not use up the script, so the destructor also
             // reports the scripted key: two failures from one mismatch.
             EXPECT_EQ(ui.ShowMessage(nullptr, Box("Rip_NoSpace")).id, IDCANCEL);
         },
         {"unexpected message \"Rip_NoSpace\" (scripted next: message \"Rip_Overwrite\")",
          "scripted message \"Rip_Overwrite\" was never asked"}},
        {"a chooser where a box is scripted",
         [](CFakeUiServices& ui) {
             ui.ExpectMessage("Library_Import", IDOK);
             // The kind counts as well as the name: a folder chooser titled like the scripted
             // message's key is refused with an empty path, the script stays unused, and the box
             // asked next still gets its answer, so only one failure results.
             EXPECT_TRUE(ui.ChooseFolder(nullptr, "Library_Import", "/start").empty());
             EXPECT_EQ(ui.ShowMessage(nullptr, Box("Library_Import")).id, IDOK);
         },
         {"unexpected folder \"Library_Import\" (scripted next: message \"Library_Import\")"}},
        {"an open chooser where the save chooser of that title is scripted",
         [](CFakeUiServices& ui) {
             // ExpectFile's first argument picks the kind: false scripts a save chooser (as the
             // failure text says), true an open one (as the last case shows).
             ui.ExpectFile(false, "Save Session", {"/songs/a.tps"});
             EXPECT_TRUE(ui.ChooseFile(nullptr, OpenChooser("Save Session")).empty());
         },
         {"unexpected open file \"Save Session\" (scripted next: save file \"Save Session\")",
          "scripted save file \"Save Session\" was never asked"}},
        {"questions scripted and never asked, each named",
         [](CFakeUiServices& ui) {
             // Unasked questions are reported in the order they were scripted.
             ui.ExpectMessage("Burn_Start", IDOK);
             ui.ExpectFolder("Rip_Folder", "/rips");
         },
         {"scripted message \"Burn_Start\" was never asked", "scripted folder \"Rip_Folder\" was never asked"}},
        {"the script asked in its order, each answered as scripted",
         [](CFakeUiServices& ui) {
             // The third argument is the check box's scripted state, returned as dontAskAgain on
             // the answer below.
             ui.ExpectMessage("Burn_Start", IDYES, true);
             ui.ExpectFile(true, "Add Songs", {"/songs/a.mp3", "/songs/b.wav"});
             ui.ExpectFolder("Rip_Folder", "/rips");
             const TMessageAnswer answer = ui.ShowMessage(nullptr, Box("Burn_Start"));
             EXPECT_EQ(answer.id, IDYES);
             EXPECT_TRUE(answer.dontAskAgain);
             EXPECT_EQ(ui.ChooseFile(nullptr, OpenChooser("Add Songs")),
                       (std::vector<std::string>{"/songs/a.mp3", "/songs/b.wav"}));
             EXPECT_EQ(ui.ChooseFolder(nullptr, "Rip_Folder", "/start"), "/rips");
             // What is only recorded needs no script.
             EXPECT_TRUE(ui.OpenUrl("http://127.0.0.1/help"));
             // MessageKeys lists only the keys of message boxes asked; the file and folder
             // choosers and the recorded link are not in it.
             EXPECT_EQ(ui.MessageKeys(), (std::vector<std::string>{"Burn_Start"}));
         },
         {}},
    };
    for (const TGuardCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> failures = FailuresOf(c.steps);
        // ASSERT stops the case on a count mismatch, so failures[i] and c.failures[i] below always
        // index within both lists.
        ASSERT_EQ(failures.size(), c.failures.size());
        for (std::size_t i = 0; i < failures.size(); ++i) {
            // A substring match, since the fake's messages may carry more around the named
            // question.
            EXPECT_NE(failures[i].find(c.failures[i]), std::string::npos) << failures[i];
        }
    }
}

// Fakes nest like a stack: the inner one's destructor puts back the outer one, not the services
// there were before both.
TEST(FakeUiServices, InstallsItselfForItsLifetimeAndPutsBackWhatItReplaced) {
    IUiServices* before = &GetUiServices();
    {
        CFakeUiServices outer;
        EXPECT_EQ(&GetUiServices(), &outer);
        {
            CFakeUiServices inner;
            EXPECT_EQ(&GetUiServices(), &inner);
        }
        EXPECT_EQ(&GetUiServices(), &outer);
    }
    EXPECT_EQ(&GetUiServices(), before);
}

}  // namespace

// The folders a walk leaves out: a folder is covered by itself and by each
// folder above it, never by a folder whose name only begins like one of
// its own.
#include "songvault/folder_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "songvault/record_text.h"

namespace {

using songvault::CFolderSet;

struct TCoverCase {
    const char* folder;
    bool covered;
};

TEST(FolderSet, CoversItsFoldersAndWhatLiesBelowThemOnly) {
    // One written without its trailing '/', one empty path that names none.
    const CFolderSet set(std::vector<std::string>{"/home/u/Music/", "/home/u/Rips", "", "/srv/a/b/c/"});
    const TCoverCase cases[] = {
        {"/home/u/Music/", true},
        {"/home/u/Music/Live/1999/", true},
        {"/home/u/Rips/", true},
        {"/home/u/Rips/x/", true},
        {"/home/u/Ripsaw/", false},
        {"/home/u/Musical/", false},
        {"/home/u/", false},
        {"/home/", false},
        {"/", false},
        {"/srv/a/b/", false},
        {"/srv/a/b/c/d/", true},
        {"", false},
    };
    for (const TCoverCase& c : cases) EXPECT_EQ(set.Covers(c.folder), c.covered) << c.folder;
    EXPECT_FALSE(CFolderSet().Covers("/home/u/Music/"));
    EXPECT_TRUE(CFolderSet().Empty());
}

TEST(FolderSet, TakesAListOfFolderRecordsAndThousandsOfThem) {
    MvList<TMvPath> list;
    for (int i = 0; i < 5000; ++i) {
        TMvPath path{};
        songvault::PutText("/data/artist" + std::to_string(i) + "/album", path.path);
        list.Append(path);
    }
    const CFolderSet set(&list);
    EXPECT_TRUE(set.Covers("/data/artist4999/album/disc 2/"));
    EXPECT_TRUE(set.Covers("/data/artist0/album/"));
    EXPECT_FALSE(set.Covers("/data/artist5000/album/"));
    EXPECT_FALSE(set.Covers("/data/artist12/"));
    EXPECT_TRUE(CFolderSet(static_cast<const MvList<TMvPath>*>(nullptr)).Empty());
}

}  // namespace

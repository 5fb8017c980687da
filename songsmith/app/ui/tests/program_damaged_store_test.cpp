// A song store damaged while the program was not running, found at the
// next start: one page of the song table overwritten after a clean close.
// The store is read by SQLite itself here (its page list, the page's rows,
// the store that took its place), apart from the program's own reads.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QLabel>
#include <QMainWindow>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/user_folders.h"
#include "songsmith/app/ui/find_container_window.h"
#include "songsmith/app/ui/tests/program_fixture.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/library/ui/library_tab.h"
#include "songvault/songvault.h"
#include "testsupport/gui_input.h"
#include "testsupport/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSongs = 3000;

// Runs sql on the file through SQLite; the rows' first columns as texts.
std::vector<std::string> Sql(const std::string& file, const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        const char* rest = sql.c_str();
        while (*rest != '\0' && sqlite3_prepare_v2(db, rest, -1, &query, &rest) == SQLITE_OK && query != nullptr) {
            int rc = SQLITE_ROW;
            while ((rc = sqlite3_step(query)) == SQLITE_ROW) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
                rows.emplace_back(text != nullptr ? text : "");
            }
            EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(db) << " in " << sql;
            sqlite3_finalize(query);
        }
    }
    sqlite3_close(db);
    return rows;
}

// SQLite's variable-length integer at bytes[at], moving at past it.
std::int64_t Varint(const std::string& bytes, std::size_t& at) {
    std::uint64_t value = 0;
    for (int i = 0; i < 9 && at < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[at++]);
        if (i == 8) return static_cast<std::int64_t>(value << 8 | byte);
        value = value << 7 | (byte & 0x7F);
        if ((byte & 0x80) == 0) break;
    }
    return static_cast<std::int64_t>(value);
}

unsigned Be16(const std::string& bytes, std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) << 8 |
           static_cast<unsigned char>(bytes[at + 1]);
}

// The row ids of a table leaf page, read from the page's own bytes.
std::set<std::int64_t> LeafRowIds(const std::string& page) {
    std::set<std::int64_t> ids;
    EXPECT_EQ(static_cast<unsigned char>(page[0]), 0x0D) << "a table leaf";
    const unsigned cells = Be16(page, 3);
    for (unsigned cell = 0; cell < cells; ++cell) {
        std::size_t at = Be16(page, 8 + 2 * cell);
        Varint(page, at);  // the payload's length
        ids.insert(Varint(page, at));
    }
    return ids;
}

class ProgramDamagedStoreTest : public ProgramFixture {
protected:
    // The store in the program's library folder: made by the library, then
    // filled with songs of several scripts (each text its own) by SQLite in
    // one go, and closed cleanly.
    void MakeStore() {
        {
            SGSMarovelle description;
            SVTENG_CSongvault vault;
            ASSERT_TRUE(vault.Initialize(&description, ""));
            ASSERT_TRUE(vault.Shutdown(""));
        }
        Sql(file_,
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kSongs) +
                ") INSERT INTO song(path, title, artist, album, genre, year) SELECT '/music/' || i || '.mp3', "
                "CASE i % 3 WHEN 0 THEN 'Песня ' WHEN 1 THEN 'Τραγούδι ' ELSE 'Chanson é ' END || i, "
                "'Artist ' || (i % 41), 'Album ' || (i % 307), i % 20, 1960 + i % 60 FROM n");
        ASSERT_EQ(Sql(file_, "SELECT count(*) FROM song"), std::vector<std::string>{std::to_string(kSongs)});
        ASSERT_FALSE(fs::exists(file_ + "-wal")) << "closed cleanly";
    }

    // Overwrites the middle one of the song table's leaf pages with garbage;
    // lost_ receives the ids of its rows, page_ the garbage.
    void DamageMiddleLeaf() {
        const std::vector<std::string> leaves =
            Sql(file_, "SELECT pageno FROM dbstat WHERE name = 'song' AND pagetype = 'leaf' ORDER BY pageno");
        ASSERT_GT(leaves.size(), 10u);
        const std::int64_t pageSize = std::stoll(Sql(file_, "PRAGMA page_size").at(0));
        const std::int64_t page = std::stoll(leaves[leaves.size() / 2]);
        std::string bytes = testsupport::ReadWholeFile(file_);
        offset_ = static_cast<std::size_t>((page - 1) * pageSize);
        page_ = bytes.substr(offset_, static_cast<std::size_t>(pageSize));
        lost_ = LeafRowIds(page_);
        ASSERT_GT(lost_.size(), 5u);
        for (std::size_t i = 0; i < page_.size(); ++i) page_[i] = static_cast<char>(0xA7 ^ (i * 37 % 251));
        bytes.replace(offset_, page_.size(), page_);
        testsupport::WriteWholeFile(file_, bytes);
    }

    // Every id but those of the damaged page.
    std::vector<std::string> IdsKept() const {
        std::vector<std::string> ids;
        for (int id = 1; id <= kSongs; ++id)
            if (lost_.count(id) == 0) ids.push_back(std::to_string(id));
        return ids;
    }

    // The text of the warning that said how many songs were kept.
    std::string Warning() const {
        std::string warning;
        for (const auto& call : ui_.Calls())
            if (call.key == "LibTab_DamagedKept") warning = call.text;
        return warning;
    }

    // The damaged file is kept aside, its damaged page as it was found.
    void ExpectSetAside() const {
        std::vector<std::string> aside;
        const std::string asideName = std::string(SGSMarovelle().FileName()) + ".damaged-";
        for (const auto& entry : fs::directory_iterator(GetUserDataDir())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(asideName, 0) == 0 && name.find("-wal") == std::string::npos &&
                name.find("-shm") == std::string::npos)
                aside.push_back(entry.path().string());
        }
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(testsupport::ReadWholeFile(aside[0]).substr(offset_, page_.size()), page_);
    }

    static std::string CountShown(CProgram& program) {
        CLibraryTab* page = program.mainWindow.TabPane()->GetLibraryTab();
        auto* count = testsupport::FindControl<QLabel>(page->Window(), kLibCountId);
        return count != nullptr ? count->text().toStdString() : std::string();
    }

    const std::string file_ = GetUserDataDir() + SGSMarovelle().FileName();
    std::set<std::int64_t> lost_;
    std::size_t offset_ = 0;
    std::string page_;
};

// The store was closed cleanly (no mark, no log), so nothing tells the open
// to check every page; the load's walk meets the damaged page. The warning
// shows, the songs of every other page are kept in the store that takes the
// damaged one's place, and the warning and the page's count both say as
// many as the new store holds.
TEST_F(ProgramDamagedStoreTest, APageOfTheSongTableOverwrittenIsFoundAtStartAndTheRowsThatReadAreKept) {
    MakeStore();
    DamageMiddleLeaf();
    ui_.ExpectMessage("LibTab_DamagedKept", IDOK);
    std::string countShown;
    TProgramOptions options = Options();
    options.whenShown = [&](CProgram& program) {
        countShown = CountShown(program);
        program.mainWindow.Window()->close();
    };
    CProgram program(options);
    EXPECT_EQ(program.Run({}), CProgram::kResultRan);

    // The store now in place holds every song but those of the page.
    const std::vector<std::string> kept = Sql(file_, "SELECT id FROM song ORDER BY id");
    EXPECT_EQ(kept, IdsKept());
    const int keptCount = static_cast<int>(kept.size());
    EXPECT_EQ(countShown, FormatKeyedText("LibTab_Count", {keptCount}));
    EXPECT_EQ(Warning(), FormatKeyedText("LibTab_DamagedKept", {keptCount}));
    EXPECT_NE(Warning().find(std::to_string(keptCount)), std::string::npos) << Warning();
    ExpectSetAside();
}

// Damage that comes while the program runs is found by the check of every
// page (due: never checked yet), on a thread of its own; the Library page
// then loads what still reads, as at a start.
TEST_F(ProgramDamagedStoreTest, DamageFoundWhileTheProgramRunsReloadsThePageWithWhatReads) {
    MakeStore();
    std::string countBefore;
    std::string countAfter;
    bool checkFailed = false;
    bool reloaded = false;
    TProgramOptions options = Options();
    options.whenShown = [&](CProgram& program) {
        countBefore = CountShown(program);
        DamageMiddleLeaf();
        ui_.ExpectMessage("LibTab_DamagedKept", IDOK);
        checkFailed = !program.library.CheckWholeStore(0, nullptr);
        CLibraryTab* page = program.mainWindow.TabPane()->GetLibraryTab();
        reloaded = WaitFor([&] { return page->Nodes().SongCount() == kSongs - lost_.size(); });
        countAfter = CountShown(program);
        program.mainWindow.Window()->close();
    };
    CProgram program(options);
    EXPECT_EQ(program.Run({}), CProgram::kResultRan);
    EXPECT_EQ(countBefore, FormatKeyedText("LibTab_Count", {kSongs}));
    EXPECT_TRUE(checkFailed);
    EXPECT_TRUE(reloaded);

    const std::vector<std::string> kept = Sql(file_, "SELECT id FROM song ORDER BY id");
    EXPECT_EQ(kept, IdsKept());
    const int keptCount = static_cast<int>(kept.size());
    EXPECT_EQ(countAfter, FormatKeyedText("LibTab_Count", {keptCount}));
    EXPECT_EQ(Warning(), FormatKeyedText("LibTab_DamagedKept", {keptCount}));
    ExpectSetAside();
}

}  // namespace

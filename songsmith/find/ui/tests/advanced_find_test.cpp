// The Advanced Find dialog and the Find page's field query, offscreen by
// control id, over a store of generated songs (MP3, WAV and WMA; 22.05 and
// 44.1 kHz; many years and genres). Every count is checked against the
// store's database read with SQL written here, apart from the program's own
// query code.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "songsmith/library/ui/tests/library_store_fixture.h"
#include "songsmith/find/ui/advanced_find_dlg.h"
#include "songsmith/base/app_messages.h"
#include "songsmith/base/library_links.h"
#include "songsmith/find/query_list.h"
#include "songsmith/app/ui/find_container_window.h"
#include "songsmith/find/ui/find_rows_model.h"
#include "songsmith/find/ui/find_tab.h"
#include "songsmith/drawing/ui/range_slider.h"
#include "songvault/records.h"
#include "songvault/songvault.h"
#include "testsupport/gui_input.h"
#include "testsupport/hang_limit.h"
#include "testsupport/temp_dir.h"
#include "testsupport/tiny_wav.h"
#include "testsupport/widget_png.h"
#include "tonecore/engine/engine_startup.h"

namespace {

using testsupport::ClickControl;
using testsupport::FindControl;
using Dlg = CAdvancedFindDlg;

// Starts the sound engine for the fixture's lifetime; as the first data member, engine_ is built
// before the other members and destroyed after all of them, including dialog_.
struct TEngine {
    TEngine() { SoundEngineStartup(nullptr); }
    ~TEngine() { SoundEngineShutdown(); }
};

// The store's database opened read-only on a connection of its own.
class CSqlReader {
public:
    // Opened read-only, so the checking queries cannot change the store they check; a failed open
    // is reported with the path but does not stop the test.
    explicit CSqlReader(const std::string& path) {
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK)
            << path;
    }
    ~CSqlReader() { sqlite3_close(db_); }
    // Each row's first column, for the live songs meeting where (with its
    // ? parameters bound to texts).
    std::vector<std::string> Column(const std::string& what, const std::string& where,
                                    const std::vector<std::string>& texts = {}) const {
        // The trash >= 0 filter keeps trashed songs out of every expected count, path set and
        // fingerprint, matching what the dialog and the page must leave out.
        const std::string sql =
            "SELECT " + what + " FROM song WHERE trash >= 0 AND (" + where + ")";
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
        // SQLite numbers parameters from 1, hence i + 1; SQLITE_TRANSIENT makes SQLite copy each
        // text, so texts need not outlive the statement.
        for (std::size_t i = 0; i < texts.size(); ++i)
            sqlite3_bind_text(statement, static_cast<int>(i + 1), texts[i].c_str(), -1,
                              SQLITE_TRANSIENT);
        std::vector<std::string> values;
        // Each row's first column is read as text, so COUNT(*) and numeric columns come back as
        // decimal strings.
        while (sqlite3_step(statement) == SQLITE_ROW)
            values.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return values;
    }
    int Count(const std::string& where, const std::vector<std::string>& texts = {}) const {
        // COUNT(*) always yields exactly one row, so at(0) is the count; with no matching songs it
        // is "0".
        return std::stoi(Column("COUNT(*)", where, texts).at(0));
    }
    std::set<std::string> Paths(const std::string& where) const {
        const std::vector<std::string> paths = Column("path", where);
        return {paths.begin(), paths.end()};
    }
    // Everything the songs hold, to show that nothing changed them.
    std::string Fingerprint() const {
        // One string of every live song's columns joined by '|', so any change to a column or to
        // the set of live songs changes the result.
        return Column(
                   "group_concat(id || path || title || format || sample_rate || year || trash, "
                   "'|')",
                   "1")
            .at(0);
    }

private:
    sqlite3* db_ = nullptr;
};

// The count line for count songs.
std::string CountText(int count) {
    // For example, 0 gives "No songs match…", 1 the singular line, and 12 gives "Found 12 songs
    // that match these criteria.".
    if (count == 0) return "No songs match these criteria.";
    if (count == 1) return "Found 1 song that matches these criteria.";
    return "Found " + std::to_string(count) + " songs that match these criteria.";
}

class AdvancedFindTest : public LibraryStoreFixture {
protected:
    // 240 songs with i running from 0 to 239; MakeSong derives every field from i, so the SQL
    // checks see the same spread the dialog does.
    static constexpr int kSongs = 240;
    static constexpr std::int16_t kFormats[] = {SVT_FORMAT_MP3, SVT_FORMAT_WAV, SVT_FORMAT_WMA};
    // 187000 is listed so that the typed "3:07" falls exactly on stored lengths, which makes the
    // strict > and < comparisons matter.
    static constexpr std::int32_t kLengths[] = {150000, 180000, 187000, 200000, 240000};
    static constexpr std::int32_t kBitRates[] = {64, 128, 192, 320};

    void SetUp() override {
        LibraryStoreFixture::SetUp();
        // The one WAV that every song's path is hard-linked to.
        testsupport::WriteWholeFile(folder_.File("long.wav"), testsupport::TinyWavBytes(8000));
        for (int i = 0; i < kSongs; ++i) {
            TSVT_Song song = MakeSong(i, "f" + std::to_string(i % 6));
            ASSERT_GT(store_.AddSong(&song, false), 0);
            // Some songs are in the trash: never counted, never listed.
            if (i % 37 == 36) {
                ASSERT_TRUE(store_.DeleteSong(song.id, false));
            }
        }
        // Opened only after all songs are added and the trashed ones deleted, on the store's own
        // database file.
        sql_ = std::make_unique<CSqlReader>(folder_.File(description_.FileName()));
    }
    void TearDown() override {
        // The dialog's count callback uses store_, so the dialog is destroyed before the base
        // fixture's TearDown runs.
        dialog_.reset();
        LibraryStoreFixture::TearDown();
    }

    TSVT_Song MakeSong(int i, const std::string& folder) {
        TSVT_Song song{};
        song.id = -1;
        // snprintf turns "%%" into one '%', so song 5's title holds both '%' and '_'; the
        // literal-match checks count exactly this one song.
        if (i == 5) {
            std::snprintf(song.title, sizeof song.title, "100%% Pure_Love");
        } else {
            std::snprintf(song.title, sizeof song.title, "Song %d", i);
        }
        std::snprintf(song.artist, sizeof song.artist, "Artist %d", i % 7);
        std::snprintf(song.album, sizeof song.album, "Album %d", i % 5);
        // For example, i = 10 gives WAV (10 % 3 = 1), 44100 Hz (10 % 4 ≠ 0), year 1960 + 70 % 61 =
        // 1969, genre 10, length kLengths[3] = 200000 and bit rate kBitRates[1] = 128.
        song.format = kFormats[i % 3];
        song.sampleRateHz = i % 4 == 0 ? 22050 : 44100;
        // (i * 7) % 61 keeps years within 1960 to 2020, and because 7 and 61 share no factor,
        // neighbouring songs land years apart.
        song.year = static_cast<std::int16_t>(1960 + (i * 7) % 61);
        song.genre = static_cast<std::int16_t>(i % 20);
        song.lengthMs = kLengths[(i / 3) % 5];
        song.bitRateKbps = kBitRates[(i / 2) % 4];
        song.createDate = 1700000000 + static_cast<std::uint32_t>(i) * 86400;
        std::filesystem::create_directories(folder_.File(folder));
        const std::string path = folder_.File(folder + "/track" + std::to_string(i) + ".wav");
        // Each path is a hard link, not a copy, so the 240 songs cost one file's bytes; link must
        // return 0 or the song points at a missing file.
        EXPECT_EQ(::link(folder_.File("long.wav").c_str(), path.c_str()), 0);
        std::snprintf(song.path, sizeof song.path, "%s", path.c_str());
        return song;
    }

    // The dialog over the store, opened without a modal wait; every count
    // it asks for is counted here too.
    QDialog* OpenDialog() {
        // Every count the dialog asks for goes through this lambda, so storeCounts_ tells whether
        // the store was queried at all.
        dialog_ = std::make_unique<Dlg>(state_, [this](const MvList<MDB_Query*>* conditions) {
            ++storeCounts_;
            return store_.GetSongCount(conditions);
        });
        QDialog* window = dialog_->Open(&owner_);
        EXPECT_NE(window, nullptr);
        return window;
    }
    QDialog* Window() const { return dialog_->Window(); }
    QComboBox* List(int id) const { return FindControl<QComboBox>(Window(), id); }
    std::string Shown() const {
        return FindControl<QLabel>(Window(), Dlg::kCountText)->text().toStdString();
    }

    // The row's field and operator by their list text, its value chosen
    // from the list (choose) or typed.
    void SetRow(int row, const char* field, const char* op) {
        // findText fails the test when the text is missing from the list; setCurrentIndex then
        // changes the selection as a user's choice would.
        QComboBox* fields = List(Dlg::kFieldIds[row]);
        const int fieldAt = fields->findText(field);
        ASSERT_GE(fieldAt, 0) << field;
        fields->setCurrentIndex(fieldAt);
        QComboBox* ops = List(Dlg::kOperatorIds[row]);
        const int opAt = ops->findText(op);
        ASSERT_GE(opAt, 0) << op;
        ops->setCurrentIndex(opAt);
    }
    void Choose(int row, const char* item) {
        QComboBox* values = List(Dlg::kValueIds[row]);
        const int at = values->findText(item);
        ASSERT_GE(at, 0) << item;
        values->setCurrentIndex(at);
    }
    void Type(int row, const QString& text) {
        // The value list's line edit takes the typed text; selectAll first makes the new keys
        // replace whatever the row held.
        QLineEdit* edit = List(Dlg::kValueIds[row])->lineEdit();
        edit->setFocus();
        edit->selectAll();
        // keyClicks with no text would send nothing, so an empty value is a Delete pressed over
        // the selection.
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, text);
    }
    // The user drags the slider's thumbs to low and high; it tells the
    // dialog when each drag ends.
    void DragYears(int low, int high) {
        CRangeSlider* slider = dialog_->YearSlider();
        DragThumb(slider, slider->Low(), low);
        DragThumb(slider, slider->High(), high);
        ASSERT_EQ(slider->Low(), low);
        ASSERT_EQ(slider->High(), high);
        EXPECT_TRUE(dialog_->CountPending());
    }
    static void DragThumb(CRangeSlider* slider, int from, int to) {
        // XOfValue(to) is the fallback; the scan takes the first pixel whose value really is to,
        // so the release lands on a pixel that maps back to the wanted year.
        int toX = slider->XOfValue(to);
        for (int x = 0; x < slider->width(); ++x) {
            if (slider->ValueOfX(x) == to) {
                toX = x;
                break;
            }
        }
        // The press is made near the slider's bottom edge, 5 pixels up.
        const int y = slider->height() - 5;
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier,
                          QPoint(slider->XOfValue(from), y));
        QTest::mouseMove(slider, QPoint(toX, y));
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(toX, y));
        // Delivers events the drag posted, so the slider's end-of-drag notice reaches the dialog
        // before the checks.
        QCoreApplication::sendPostedEvents();
    }
    void ExpectCount(const std::string& where, const std::vector<std::string>& texts = {}) {
        // Runs the scheduled count at once instead of waiting for the dialog's timer; fails when
        // the last change scheduled no count.
        ASSERT_TRUE(dialog_->RunPendingCount()) << "no count after the change";
        EXPECT_EQ(Shown(), CountText(sql_->Count(where, texts))) << where;
    }

    CFindTab* Page() const { return main_->TabPane()->GetFindTab(); }
    std::set<std::string> ListedPaths() const {
        std::set<std::string> paths;
        const CFoundRowsModel& model = Page()->Model();
        for (int row = 0; row < model.rowCount(); ++row)
            paths.insert(model.index(row, 10).data().toString().toStdString());
        return paths;
    }
    bool WaitUntilIdle() {
        // True once the page stops searching, false when the hang limit passes first.
        return QTest::qWaitFor([this] { return !Page()->IsSearching(); },
                               testsupport::kHangLimitMs);
    }
    // The page's command opens the dialog; action fills it and ends it.
    void RunAdvancedFind(const std::function<void(QDialog*)>& action) {
        // The handler is registered before the command because the command opens the dialog
        // modally and returns only after action ends it.
        testsupport::WhenModalShown([&](QWidget* modal) { action(static_cast<QDialog*>(modal)); });
        EXPECT_EQ(Page()->OnCommand(kAdvancedFindCommand), 1);
    }

    TEngine engine_;
    std::unique_ptr<CSqlReader> sql_;
    QWidget owner_;
    TAdvancedFindState state_;
    std::unique_ptr<Dlg> dialog_;
    // Number of store counts asked for through the dialog's callback since OpenDialog.
    int storeCounts_ = 0;
};

TEST_F(AdvancedFindTest, TheCountFollowsEveryChange) {
    QDialog* window = OpenDialog();
    ASSERT_NE(window, nullptr);
    // The dialog is found by its object name, as the controls are by their ids.
    EXPECT_EQ(window->objectName(), "130");
    EXPECT_EQ(window->windowTitle(), "Advanced Find");
    // Nothing chosen: no songs, and the store is not asked.
    EXPECT_EQ(Shown(), CountText(0));
    // With no row chosen the dialog shows the zero line without calling the store.
    EXPECT_EQ(storeCounts_, 0);
    EXPECT_FALSE(FindControl<QCheckBox>(window, Dlg::kBpmBox)->isVisible());
    EXPECT_FALSE(dialog_->YearSlider()->isEnabled());
    EXPECT_EQ(dialog_->YearSlider()->geometry(), QRect(180, 132, 250, 35));

    // Each change, then the count it leads to, as SQL over the same songs.
    const std::string song1 = "instr(lower(title), 'song 1') > 0";
    const std::string years = " AND year BETWEEN 1970 AND 1990";
    struct Step {
        const char* what;
        std::function<void()> change;
        std::string where;
    };
    // Each step's where is the whole query after that step, so the steps depend on running in this
    // order.
    const Step steps[] = {
        {"44K",
         [&] {
             SetRow(0, "Sample Rate", "is");
             Choose(0, "44K");
         },
         "sample_rate = 44100"},
        {"WMA",
         [&] {
             SetRow(1, "File Type", "is");
             Choose(1, "WMA");
         },
         "sample_rate = 44100 AND format = 4"},
        {"title typed",
         [&] {
             SetRow(2, "Title", "contains");
             Type(2, "song 1");
         },
         "sample_rate = 44100 AND format = 4 AND " + song1},
        {"years ticked",
         [&] {
             // Ticking the box alone leaves the slider at its full range, so the expected query
             // stays the same as the step before.
             ASSERT_TRUE(ClickControl(window, Dlg::kYearBox));
             EXPECT_TRUE(dialog_->YearSlider()->isEnabled());
         },
         "sample_rate = 44100 AND format = 4 AND " + song1},
        {"years dragged", [&] { DragYears(1970, 1990); },
         "sample_rate = 44100 AND format = 4 AND " + song1 + years},
        {"is not", [&] { SetRow(1, "File Type", "is not"); },
         "sample_rate = 44100 AND format <> 4 AND " + song1 + years},
        {"-Any- type", [&] { Choose(1, "-Any-"); }, "sample_rate = 44100 AND " + song1 + years},
        {"bit rate contains",
         [&] {
             // Choosing Bit Rate replaces row 2's title condition, so song1 drops out of the
             // expected query.
             SetRow(2, "Bit Rate", "contains");
             Choose(2, "128");
         },
         "sample_rate = 44100 AND bit_rate = 128" + years},
        {"length 3",
         [&] {
             // A bare "3" is read as minutes: the expected bound is 3 × 60000 = 180000 ms, while
             // "3:07" gives 187000.
             SetRow(0, "Length", ">");
             Type(0, "3");
         },
         "length_ms > 180000 AND bit_rate = 128" + years},
        {"length 3:07", [&] { Type(0, "3:07"); }, "length_ms > 187000 AND bit_rate = 128" + years},
        {"empty field", [&] { SetRow(2, "", "contains"); }, "length_ms > 187000" + years},
        {"years off", [&] { ASSERT_TRUE(ClickControl(window, Dlg::kYearBox)); },
         "length_ms > 187000"},
        {"genre typed",
         [&] {
             SetRow(1, "Genre", "is");
             Type(1, "rock");
         },
         "length_ms > 187000 AND genre = 17"},
        {"genre chosen", [&] { Choose(1, "Jazz"); }, "length_ms > 187000 AND genre = 8"},
    };
    // SCOPED_TRACE names the step in any failure message, since all steps share one loop.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        ExpectCount(step.where);
        // The dialog image is saved at the step with the most conditions set.
        if (std::string(step.what) == "years dragged")
            testsupport::SaveWidgetPng(window, "advanced_find_dialog");
    }
    EXPECT_FALSE(dialog_->YearSlider()->isEnabled());
}

// Typed values are values: a literal match or no condition, never part of
// a query; the store is the same afterwards.
TEST_F(AdvancedFindTest, BadInputCountsLiterallyOrNotAtAll) {
    // Taken before the dialog opens, to show at the end that no typed text altered a song.
    const std::string before = sql_->Fingerprint();
    OpenDialog();
    struct Case {
        const char* field;
        const char* op;
        QString typed;
        const char* where;  // none: no condition at all
        std::vector<std::string> texts;
    };
    // 300 characters typed; the expected path text is 255 'g's, so the value is counted as cut to
    // 255 characters.
    const std::string longText(300, 'g');
    const Case cases[] = {
        {"Title", "contains", "x' OR 1=1 --", "instr(lower(title), ?) > 0", {"x' or 1=1 --"}},
        {"Title", "is", "x' OR 1=1 --", "lower(title) = ?", {"x' or 1=1 --"}},
        {"-Any-", "contains", "%", "instr(title, '%') > 0 OR instr(path, '%') > 0", {}},
        {"Title", "contains", "_", "instr(title, '_') > 0", {}},
        {"Path",
         "contains",
         QString::fromStdString(longText),
         "instr(path, ?) > 0",
         {std::string(255, 'g')}},
        {"Length", "<", "3:xx", nullptr, {}},
        {"Bit Rate", "is", "x' OR 1=1 --", nullptr, {}},
        {"Bit Rate", ">", "-5", "bit_rate > -5", {}},
        {"Genre", "is", "zzz", "genre = -1", {}},
        {"Genre", "is not", "zzz", "genre <> -1", {}},
        {"Genre", "is", "17", "genre = 17", {}},
    };
    // Every case types into row 0, replacing the previous case's field, operator and value.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.left(40).toStdString());
        SetRow(0, c.field, c.op);
        Type(0, c.typed);
        // The store-count total just before this count, so a case without a condition can show
        // that no store call was made.
        const int asked = storeCounts_;
        ASSERT_TRUE(dialog_->RunPendingCount());
        // A null where means the text gives no condition: the store must not be asked and the zero
        // line is shown.
        if (c.where == nullptr) {
            EXPECT_EQ(storeCounts_, asked) << "the store was asked without a condition";
            EXPECT_EQ(Shown(), CountText(0));
        } else {
            EXPECT_EQ(Shown(), CountText(sql_->Count(c.where, c.texts)));
        }
    }
    EXPECT_EQ(sql_->Fingerprint(), before);
    // The literal matches are real songs, not empty results by accident.
    EXPECT_EQ(sql_->Count("instr(title, '%') > 0"), 1);
    EXPECT_GT(sql_->Count("genre = 17"), 0);
}

// Every field asks for a column the store knows, with every operator: no
// count is refused.
TEST_F(AdvancedFindTest, EveryFieldNamesAColumnTheStoreKnows) {
    // Every field from kFindFieldAny to the last one is paired with each operator from 1 upward.
    for (int field = kFindFieldAny; field < kFindFieldCount; ++field) {
        const std::vector<TFindValueItem> items = FindValueList(field);
        for (int op = 1; op < kFindOperatorCount; ++op) {
            TFindRowInput row;
            row.field = field;
            row.op = op;
            // A field with a value list takes its last item; a field without one takes "1".
            row.text = items.empty() ? "1" : items.back().text;
            const CQueryList conditions(
                BuildFindConditions({&row, 1}, {true, 60, 120, true, 1970, 1990}));
            // Five conditions for one row with these year and other settings; a count below 0
            // would mean the store refused the query.
            ASSERT_EQ(conditions.Conditions().size(), 5u) << field;
            EXPECT_GE(store_.GetSongCount(conditions.List()), 0) << field << " op " << op;
        }
    }
}

TEST_F(AdvancedFindTest, TenQuickKeysRunOneCount) {
    QDialog* window = OpenDialog();
    SetRow(0, "Artist", "contains");
    ASSERT_TRUE(dialog_->RunPendingCount());
    // Counts run so far, set as the base after the first row is chosen and its count run.
    const int counts = dialog_->CountsRun();
    // The dialog's own single-shot timer of 150 ms, which delays the count until typing stops.
    auto* timer = window->findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 150);

    // Ten keys in quick succession only schedule a count; none runs while the timer waits.
    Type(0, "artist 3xy");
    EXPECT_EQ(List(Dlg::kValueIds[0])->currentText(), "artist 3xy");
    EXPECT_EQ(dialog_->CountsRun(), counts);
    EXPECT_TRUE(dialog_->CountPending());
    ASSERT_TRUE(dialog_->RunPendingCount());
    EXPECT_EQ(dialog_->CountsRun(), counts + 1);
    // Once run, the count is no longer pending, so a second call finds nothing to run.
    EXPECT_FALSE(dialog_->RunPendingCount());
    EXPECT_EQ(Shown(), CountText(0));

    // The timer itself runs the count when the typing pauses.
    Type(0, "Artist 3");
    EXPECT_EQ(dialog_->CountsRun(), counts + 1);
    // No RunPendingCount here: the count can only come from the timer firing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog_->CountsRun() == counts + 2; },
                                testsupport::kHangLimitMs));
    EXPECT_EQ(Shown(), CountText(sql_->Count("artist = 'Artist 3'")));
}

TEST_F(AdvancedFindTest, ResetEmptiesTheRowsAndWidensTheYears) {
    QDialog* window = OpenDialog();
    SetRow(0, "Genre", "is");
    Choose(0, "Jazz");
    SetRow(1, "Title", "contains");
    Type(1, "song");
    ASSERT_TRUE(ClickControl(window, Dlg::kYearBox));
    DragYears(1980, 1985);
    ASSERT_TRUE(dialog_->RunPendingCount());

    // Reset empties all kAdvancedFindRows rows; the loop checks field, operator and value lists
    // for each.
    ASSERT_TRUE(ClickControl(window, Dlg::kReset));
    for (int row = 0; row < kAdvancedFindRows; ++row) {
        EXPECT_EQ(List(Dlg::kFieldIds[row])->currentIndex(), 0);
        EXPECT_EQ(List(Dlg::kOperatorIds[row])->currentIndex(), 0);
        EXPECT_EQ(List(Dlg::kValueIds[row])->count(), 0);
        EXPECT_TRUE(List(Dlg::kValueIds[row])->currentText().isEmpty());
    }
    EXPECT_EQ(dialog_->YearSlider()->Low(), kFindYearFirst);
    EXPECT_EQ(dialog_->YearSlider()->High(), FindYearLast());
    // The year box stays as it was: only its full range is left.
    ExpectCount("year BETWEEN 1950 AND " + std::to_string(FindYearLast()));
}

TEST_F(AdvancedFindTest, StateIsRestoredClampedAndSavedOnOkOnly) {
    // As the Find page first keeps it: nothing chosen, bounds 0 and 9999.
    state_.field = {kFindFieldSampleRate, kFindFieldLength, kFindFieldFileType};
    state_.op = {MDB_OP_IS, MDB_OP_LESS, MDB_OP_IS};
    state_.value = {"44K", "3:07", "-Any-"};
    state_.yearOn = true;
    QDialog* window = OpenDialog();
    EXPECT_EQ(List(Dlg::kFieldIds[0])->currentText(), "Sample Rate");
    // The Sample Rate value list holds three items and "44K" is the third.
    EXPECT_EQ(List(Dlg::kValueIds[0])->count(), 3);
    EXPECT_EQ(List(Dlg::kValueIds[0])->currentIndex(), 2);
    EXPECT_EQ(List(Dlg::kOperatorIds[1])->currentText(), "<");
    EXPECT_EQ(List(Dlg::kValueIds[1])->currentText(), "3:07");
    EXPECT_EQ(List(Dlg::kValueIds[2])->currentText(), "-Any-");
    EXPECT_TRUE(FindControl<QCheckBox>(window, Dlg::kYearBox)->isChecked());
    EXPECT_TRUE(dialog_->YearSlider()->isEnabled());
    EXPECT_EQ(dialog_->YearSlider()->Low(), 1950);
    EXPECT_EQ(dialog_->YearSlider()->High(), FindYearLast());
    // Counted once on opening.
    EXPECT_EQ(storeCounts_, 1);
    EXPECT_EQ(Shown(), CountText(sql_->Count("sample_rate = 44100 AND length_ms < 187000")));

    // Cancel and the close box keep the state.
    SetRow(0, "Album", "is");
    // Control 2 closes the dialog with Result 2, leaving state_ as it was before the changes.
    ASSERT_TRUE(ClickControl(window, 2));
    EXPECT_EQ(dialog_->Result(), 2);
    EXPECT_EQ(state_.field[0], kFindFieldSampleRate);
    // Closing through the window's close box gives Result 0 and also leaves state_ unchanged.
    OpenDialog()->close();
    EXPECT_EQ(dialog_->Result(), 0);

    // OK saves what is shown.
    window = OpenDialog();
    SetRow(0, "Album", "is");
    Type(0, "Album 2");
    DragYears(1970, 1975);
    // Control 1 ends the dialog with Result 1 and writes the shown rows and year bounds back to
    // state_.
    ASSERT_TRUE(ClickControl(window, 1));
    EXPECT_EQ(dialog_->Result(), 1);
    EXPECT_EQ(state_.field[0], kFindFieldAlbum);
    EXPECT_EQ(state_.op[0], MDB_OP_IS);
    EXPECT_EQ(state_.value[0], "Album 2");
    EXPECT_EQ(std::make_pair(state_.yearLow, state_.yearHigh), std::make_pair(1970, 1975));
    // Four conditions, counted for an Album row with the years ticked and 1970 to 1975 dragged.
    EXPECT_EQ(dialog_->Conditions().Conditions().size(), 4u);

    // Bounds inside the range come back as they were.
    OpenDialog();
    EXPECT_EQ(dialog_->YearSlider()->Low(), 1970);
    EXPECT_EQ(dialog_->YearSlider()->High(), 1975);
    EXPECT_EQ(List(Dlg::kValueIds[0])->currentText(), "Album 2");
}

TEST_F(AdvancedFindTest, OkListsExactlyTheQuerysSongsAndATextSearchFollows) {
    // Page tests go through the program window the fixture opens, not the stand-alone dialog.
    Open(0);
    Page()->Window()->window()->resize(1200, 800);
    // The import box is unticked so that each search ends with the library's own songs.
    FindControl<QCheckBox>(Page()->Window(), kFindImportBoxId)->setChecked(false);
    EXPECT_TRUE(Page()->AdvancedFindState().value[0].empty());
    // The page's first state has an empty value and yearHigh 9999; the opened dialog shows it
    // within 1950 and FindYearLast().
    EXPECT_EQ(Page()->AdvancedFindState().yearHigh, 9999);

    struct Case {
        const char* field;
        const char* item;
        const char* where;
    };
    // The where strings are the expected paths; each must match at least one song, so an empty
    // list cannot pass by chance.
    const Case cases[] = {{"Sample Rate", "44K", "sample_rate = 44100"},
                          {"Sample Rate", "22K", "sample_rate = 22050"},
                          {"File Type", "WMA", "format = 4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        RunAdvancedFind([&](QDialog* modal) {
            auto* fields = FindControl<QComboBox>(modal, Dlg::kFieldIds[0]);
            fields->setCurrentIndex(fields->findText(c.field));
            // The operator list is indexed by the operator constant itself, so MDB_OP_IS selects
            // "is".
            FindControl<QComboBox>(modal, Dlg::kOperatorIds[0])->setCurrentIndex(MDB_OP_IS);
            auto* values = FindControl<QComboBox>(modal, Dlg::kValueIds[0]);
            values->setCurrentIndex(values->findText(c.item));
            ClickControl(modal, 1);
        });
        // OK starts a search; the listed rows are checked only once the page is idle.
        ASSERT_TRUE(WaitUntilIdle());
        const std::set<std::string> expected = sql_->Paths(c.where);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(ListedPaths(), expected);
        EXPECT_FALSE(Page()->StoredQuery().Empty());
        EXPECT_EQ(Page()->AdvancedFindState().value[0], c.item);
    }

    // Cancel starts nothing and keeps the list.
    const std::set<std::string> shown = ListedPaths();
    // Cancel in the page's modal dialog must neither start a search nor clear the rows of the last
    // OK.
    RunAdvancedFind([](QDialog* modal) { ClickControl(modal, 2); });
    EXPECT_FALSE(Page()->IsSearching());
    EXPECT_EQ(ListedPaths(), shown);

    // A text search afterwards searches the text again.
    auto* edit = FindControl<QLineEdit>(Page()->Window(), kFindEditId);
    edit->setText("artist 3");
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(WaitUntilIdle());
    // A text search drops the advanced query the page kept, so it searches the text alone.
    EXPECT_TRUE(Page()->StoredQuery().Empty());
    EXPECT_EQ(ListedPaths(), sql_->Paths("instr(lower(artist), 'artist 3') > 0"));
}

TEST_F(AdvancedFindTest, AnImportDuringTheSearchAddsOnlyMatchingSongs) {
    Open(0);
    int importsStarted = 0;
    bool importing = false;
    // Stubs stand in for the library import: the page sees importing true from the start request
    // until the test sets it false.
    Page()->partners.libraryImporting = [&] { return importing; };
    Page()->partners.startLibraryImport = [&] {
        ++importsStarted;
        importing = true;
    };
    // With the box ticked, a search is followed by an import start, counted by the stub.
    FindControl<QCheckBox>(Page()->Window(), kFindImportBoxId)->setChecked(true);
    RunAdvancedFind([&](QDialog* modal) {
        auto* fields = FindControl<QComboBox>(modal, Dlg::kFieldIds[0]);
        fields->setCurrentIndex(kFindFieldFileType);
        FindControl<QComboBox>(modal, Dlg::kOperatorIds[0])->setCurrentIndex(MDB_OP_IS);
        FindControl<QComboBox>(modal, Dlg::kValueIds[0])->setCurrentIndex(3);  // WMA
        ClickControl(modal, 1);
    });
    // The import starts after the search; the songs below arrive as it runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return importsStarted == 1; }, testsupport::kHangLimitMs));
    const std::set<std::string> found = sql_->Paths("format = 4");

    // New songs of every format; only the WMA ones (and their title does
    // not matter) join the list.
    std::set<std::string> expected = found;
    // i = 240 to 245 gives formats MP3, WAV, WMA, MP3, WAV, WMA by i % 3, so exactly two are WMA.
    for (int i = 0; i < 6; ++i) {
        TSVT_Song song = MakeSong(kSongs + i, "new");
        std::snprintf(song.title, sizeof song.title, "Fresh %d", i);
        ASSERT_GT(store_.AddSong(&song, false), 0);
        // Titles are changed to "Fresh", yet a WMA song is still expected, so only the file-type
        // condition decides.
        if (song.format == SVT_FORMAT_WMA) expected.insert(song.path);
        Page()->AddSongFromImport(song);
    }
    importing = false;
    // The finish message that ends the page's import phase; importing is false first so the page
    // sees the import ended.
    PostAppMessage(Page()->ReceiverId(), TAppMessage{WM_IMPORT_FINISHED, 0, 0, nullptr});
    ASSERT_TRUE(WaitUntilIdle());
    // Rows may arrive after the page goes idle, so the size is awaited before comparing paths.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ListedPaths().size() == expected.size(); },
                                testsupport::kHangLimitMs));
    EXPECT_EQ(ListedPaths(), expected);
    // Two more than the first search: the two WMA songs among the six added.
    EXPECT_EQ(expected.size(), found.size() + 2);
}

}  // namespace

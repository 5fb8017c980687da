// The Find page as a person types into it: the running program (its main
// window, on the display when there is one, else offscreen) over a library
// of generated songs (100,000 by default) whose paths are hard links to a
// few small generated WAV files, so every found row loads. The search for
// new songs is off, as its box is left. From a thread of its own the bench
// types into the window as the window system delivers keys: words key by
// key, each key followed by Return while the last search still lists its
// result, so each Return stops that search and starts the next.
//
// Timed: each key's wait for the window's event loop; Return to the window
// painted with the new result's first page (all of it when shorter), the
// first search after start-up included; each word's whole result. Counted:
// keys that did not reach the box (the searched text is not what was
// typed). Then the memory of a result of every song beside the bytes of the
// texts its rows show, the peak while it lists, and what is left once a
// small result replaced it; and scrolling a 10,000-row result page by page.
// Beside it all, a plain SQLite LIKE over the same songs in the same run.
//
//   find_typing_bench [SONGS]

#include <unistd.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "songsmith/app/bench/bench_program.h"
#include "songsmith/app/bench/window_input.h"
#include "songsmith/app/ui/program.h"
#include "songsmith/app/ui/find_container_window.h"
#include "songsmith/find/ui/find_rows_model.h"
#include "songsmith/find/ui/find_tab.h"
#include "songvault/bench/generated_store.h"
#include "songvault/songvault.h"

namespace {

using namespace bench_input;
using namespace bench_program;
using namespace generated_store;

// The bytes of the texts the rows of every song show: title, album, artist
// and location (the format texts, alike for all, left out).
double ShownTextMb(const std::string& file) {
    songvault::SqliteDb db;
    if (db.Open(file, false) != SQLITE_OK) return -1;
    songvault::Statement sum(db.Handle(),
                             "SELECT sum(length(CAST(title AS BLOB)) + length(CAST(album AS BLOB)) + "
                             "length(CAST(artist AS BLOB)) + length(CAST(path AS BLOB))) FROM song");
    return sum.Step() == SQLITE_ROW ? static_cast<double>(sum.Int(0)) / (1024.0 * 1024.0) : -1;
}

// What the window's thread tells the typing thread, and what the typing
// thread waits for.
struct TShared {
    std::mutex lock;
    std::condition_variable changed;
    // Set by the typist before its Return: the rows the first page holds.
    bool waiting = false;
    bool returnPending = false;
    bool returnTaken = false;
    std::size_t want = 0;
    Clock::time_point paintedAt;
    std::string searched;
    // Published after every event.
    std::size_t rows = 0;
    bool searching = false;
};

struct TResults {
    std::vector<double> keyWaits, returnWaits, firstPage, like;
    double firstAfterStart = -1;
    std::vector<std::pair<std::string, double>> wholeWords;
    int lost = 0;
    int differs = 0;
    int stuck = 0;
    double rssBefore = 0, rssAll = 0, peakAll = 0, rssReplaced = 0, listAllMs = 0;
    std::size_t allRows = 0, allLike = 0;
    std::vector<double> scroll;
};

class CTypingRun {
public:
    CTypingRun(CBenchApp& app, CProgram& program, const std::string& storeFile, const Vocabulary& vocabulary)
        : app_(app), program_(program), storeFile_(storeFile), vocabulary_(vocabulary) {}

    void Run() {
        page_ = program_.mainWindow.TabPane()->GetFindTab();
        window_ = program_.mainWindow.Window();
        edit_ = page_->Window()->findChild<QLineEdit*>(QString::number(kFindEditId));
        list_ = page_->List();
        const int rowHeight = std::max(1, list_->verticalHeader()->defaultSectionSize());
        pageRows_ = static_cast<std::size_t>((list_->viewport()->height() + rowHeight - 1) / rowHeight);
        window_->activateWindow();
        edit_->setFocus();
        app_.afterEvent = [this](QObject* receiver, QEvent::Type type) { AfterEvent(receiver, type); };
        CWindowInput input(app_, window_->windowHandle());
        QEventLoop loop;
        std::thread typist([&] {
            Type(input);
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        typist.join();
        app_.afterEvent = nullptr;
        Scroll();
        Print();
        window_->close();
    }

private:
    void AfterEvent(QObject* receiver, QEvent::Type type) {
        std::unique_lock guard(shared_.lock);
        shared_.rows = static_cast<std::size_t>(page_->GetSongCount());
        shared_.searching = page_->IsSearching();
        if (shared_.returnPending && receiver == edit_ && type == QEvent::KeyPress) {
            // The Return's search has started: the list holds its rows only.
            shared_.returnPending = false;
            shared_.returnTaken = true;
            shared_.searched = program_.prefs.lastSearchCriteria;
        }
        if (shared_.waiting && shared_.returnTaken && receiver == window_ && type == QEvent::UpdateRequest &&
            (shared_.want > 0 ? shared_.rows >= shared_.want : !shared_.searching)) {
            shared_.waiting = false;
            shared_.paintedAt = Clock::now();
        }
        guard.unlock();
        shared_.changed.notify_all();
    }

    template <class TDone>
    bool WaitUntil(TDone done) {
        std::unique_lock guard(shared_.lock);
        return shared_.changed.wait_for(guard, std::chrono::minutes(10), [&] { return done(); });
    }

    // Return after text was typed: the time to the painted first page.
    void SearchFor(CWindowInput& input, const std::string& text, LikeScan& like) {
        const Clock::time_point likeStart = Clock::now();
        const std::size_t expected = like.Find(text).size();
        results_.like.push_back(MsBetween(likeStart, Clock::now()));
        {
            std::lock_guard guard(shared_.lock);
            shared_.want = std::min(expected, pageRows_);
            shared_.waiting = true;
            shared_.returnPending = true;
            shared_.returnTaken = false;
        }
        const Clock::time_point pressed = Clock::now();
        results_.returnWaits.push_back(input.Key(Qt::Key_Return, Qt::NoModifier, "\r"));
        if (!WaitUntil([&] { return !shared_.waiting; })) ++results_.stuck;
        std::lock_guard guard(shared_.lock);
        results_.firstPage.push_back(MsBetween(pressed, shared_.paintedAt));
        if (results_.firstAfterStart < 0) results_.firstAfterStart = results_.firstPage.back();
        if (shared_.searched != text) ++results_.lost;
        lastExpected_ = expected;
    }

    void Type(CWindowInput& input) {
        LikeScan like(storeFile_);
        for (std::size_t w = 0; w < 20; ++w) {
            const std::string& word = vocabulary_.WordAt(w * 97);
            // A new word replaces what the box holds.
            results_.keyWaits.push_back(input.Key(Qt::Key_A, Qt::ControlModifier));
            for (std::size_t n = 1; n <= word.size(); ++n) {
                results_.keyWaits.push_back(input.Type(word[n - 1]));
                SearchFor(input, word.substr(0, n), like);
            }
            const Clock::time_point whole = Clock::now();
            WaitUntil([&] { return !shared_.searching; });
            results_.wholeWords.emplace_back(word, MsBetween(whole, Clock::now()));
            std::lock_guard guard(shared_.lock);
            if (shared_.rows != lastExpected_) ++results_.differs;
        }
        // Every song listed: the memory it takes, and after a small result
        // has replaced it.
        results_.rssBefore = ResidentMb();
        ResetPeakResident();
        input.Key(Qt::Key_A, Qt::ControlModifier);
        input.Key(Qt::Key_Delete);
        const Clock::time_point all = Clock::now();
        SearchFor(input, "", like);
        WaitUntil([&] { return !shared_.searching; });
        results_.listAllMs = MsBetween(all, Clock::now());
        {
            std::lock_guard guard(shared_.lock);
            results_.allRows = shared_.rows;
        }
        results_.allLike = lastExpected_;
        results_.rssAll = ResidentMb();
        results_.peakAll = PeakResidentMb();
        input.Key(Qt::Key_A, Qt::ControlModifier);
        const std::string& small = vocabulary_.WordAt(5);
        for (const char c : small) input.Type(c);
        SearchFor(input, small, like);
        WaitUntil([&] { return !shared_.searching; });
        results_.rssReplaced = ResidentMb();
        // The widest result for the scrolling: every song again.
        input.Key(Qt::Key_A, Qt::ControlModifier);
        input.Key(Qt::Key_Delete);
        SearchFor(input, "", like);
        WaitUntil([&] { return !shared_.searching || shared_.rows >= 10000; });
        input.Key(Qt::Key_Return, Qt::NoModifier, "\r");
        WaitUntil([&] { return !shared_.searching; });
    }

    void Scroll() {
        QScrollBar* bar = list_->verticalScrollBar();
        bar->setValue(0);
        const int steps = 10000 / static_cast<int>(std::max<std::size_t>(1, pageRows_));
        for (int step = 0; bar->value() < bar->maximum() && step < steps; ++step) {
            const Clock::time_point start = Clock::now();
            bar->setValue(bar->value() + bar->pageStep());
            list_->viewport()->repaint();
            results_.scroll.push_back(MsBetween(start, Clock::now()));
        }
    }

    void Print() const {
        const TResults& r = results_;
        std::printf("Find page while typing: %s songs, platform %s, %zu searches, %zu rows a page\n",
                    std::to_string(songs).c_str(), PlatformName().c_str(), r.firstPage.size(), pageRows_);
        std::printf("%-48s %10s %10s %10s\n", "", "median ms", "p95 ms", "max ms");
        auto row = [](const char* what, const std::vector<double>& values) {
            std::printf("%-48s %10.2f %10.2f %10.2f\n", what, Percentile(values, 0.5), Percentile(values, 0.95),
                        Percentile(values, 1.0));
        };
        row("Return to the painted first page", r.firstPage);
        row("plain SQLite LIKE over the same songs", r.like);
        std::printf("%-48s %10.2f %10.2f\n", "  ratio to LIKE", Percentile(r.firstPage, 0.5) / Percentile(r.like, 0.5),
                    Percentile(r.firstPage, 0.95) / Percentile(r.like, 0.95));
        row("a key's wait for the window (letters)", r.keyWaits);
        row("a Return's wait for the window", r.returnWaits);
        std::printf("first search after start-up: %.2f ms\n", r.firstAfterStart);
        std::printf("keys that did not reach the box: %d; searches that never painted: %d\n", r.lost, r.stuck);
        std::printf("goals: median <= 8 ms and p95 <= 16 ms at 100,000 songs, median <= 16 ms at 1,000,000; "
                    "0 keys lost\n");
        std::printf("whole results listed (word: ms):");
        for (std::size_t i = 0; i < r.wholeWords.size(); ++i)
            std::printf("%s %s %.0f", i % 5 == 0 ? "\n " : ",", r.wholeWords[i].first.c_str(), r.wholeWords[i].second);
        std::printf("\nresults whose row count differs from LIKE: %d\n", r.differs);
        const double texts = ShownTextMb(storeFile_);
        std::printf("a result of every song (%zu rows, LIKE %zu, listed in %.0f ms):\n", r.allRows, r.allLike,
                    r.listAllMs);
        std::printf("  resident memory before %.1f MB, with the result %.1f MB (+%.1f MB), peak while listing "
                    "%.1f MB (+%.1f MB)\n",
                    r.rssBefore, r.rssAll, r.rssAll - r.rssBefore, r.peakAll, r.peakAll - r.rssBefore);
        std::printf("  the texts its rows show: %.1f MB; memory above the page before / texts: %.2f\n", texts,
                    (r.rssAll - r.rssBefore) / texts);
        std::printf("  replaced by a small result: %.1f MB (+%.1f MB above before)\n", r.rssReplaced,
                    r.rssReplaced - r.rssBefore);
        std::printf("  goals: at most 64 MB above the page before at 100,000 rows, 640 MB at 1,000,000; given back "
                    "when replaced\n");
        std::printf("%-48s %10.2f %10.2f %10.2f\n", "scrolling 10,000 rows, a page a repaint",
                    Percentile(r.scroll, 0.5), Percentile(r.scroll, 0.95), Percentile(r.scroll, 1.0));
    }

public:
    int songs = 0;
    int Result() const {
        const TResults& r = results_;
        return r.lost == 0 && r.differs == 0 && r.stuck == 0 && r.allRows == r.allLike ? 0 : 2;
    }

private:
    CBenchApp& app_;
    CProgram& program_;
    std::string storeFile_;
    const Vocabulary& vocabulary_;
    CFindTab* page_ = nullptr;
    QMainWindow* window_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QTableView* list_ = nullptr;
    std::size_t pageRows_ = 1;
    std::size_t lastExpected_ = 0;
    TShared shared_;
    TResults results_;
};

}  // namespace

int main(int argc, char** argv) {
    // On the display when there is one; the program's own windows do not
    // take the machine's focus either way.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int songs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    CBenchApp app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    char folderTemplate[] = "/tmp/find-typing-XXXXXX";
    if (mkdtemp(folderTemplate) == nullptr) return 1;
    const std::string folder = folderTemplate;
    std::filesystem::create_directories(folder + "/songs");
    std::filesystem::create_directories(folder + "/home");
    std::filesystem::create_directories(folder + "/library");
    // Three lengths of song; a file takes at most kLinksPerFile names (the
    // file system's limit on hard links is about 65,000).
    constexpr int kLinksPerFile = 50000;
    std::vector<std::string> sources;
    for (int i = 0; i < 3 * (songs / kLinksPerFile + 1); ++i) {
        sources.push_back(folder + "/source" + std::to_string(i) + ".wav");
        if (!WriteWav(sources.back(), 8000 * (i % 3 + 1))) return 1;
    }
    const std::string library = folder + "/library";
    SGSMarovelle description;
    {
        SVTENG_CSongvault vault;
        if (!vault.Initialize(&description, library.c_str())) return 1;
        vault.Shutdown(library.c_str());
    }
    const std::string storeFile = library + "/" + description.FileName();
    std::mt19937 random(34);
    Vocabulary vocabulary(random);
    const Clock::time_point fillStart = Clock::now();
    const bool filled =
        FillStore(storeFile, vocabulary, random, songs, [&](int n, const TSVT_Song& song) {
            const std::string path = folder + "/songs/" + std::to_string(n) + " " + song.title + ".wav";
            const std::string& source = sources[3 * (n / kLinksPerFile) + n % 3];
            if (::link(source.c_str(), path.c_str()) != 0) std::perror("link");
            return path;
        });
    // The library in its folder, the search for new songs off.
    const bool stored = StoreEarlierRun(folder + "/home", [&library](CPreferences& prefs) {
        prefs.importAfterSearch = 0;
        std::snprintf(prefs.LibraryPath, sizeof prefs.LibraryPath, "%s", library.c_str());
    });
    if (!filled || !stored) return 1;
    std::printf("store of %d songs filled in %.0f ms; load: %s\n", songs, MsBetween(fillStart, Clock::now()),
                LoadAverages().c_str());

    int result = 1;
    RunProgram(folder, [&](CProgram& program) {
        CTypingRun run(app, program, storeFile, vocabulary);
        run.songs = songs;
        run.Run();
        result = run.Result();
    });
    std::filesystem::remove_all(folder);
    return result;
}

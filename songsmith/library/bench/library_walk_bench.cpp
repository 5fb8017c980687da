// The library import and the walk for new songs as a user meets them: the
// running program (on the display when there is one, else offscreen) in a
// home of tagged songs (10,000, 50,000 and 100,000 by default), shaped as a
// real music folder (songsmith/library/bench/tagged_home.h: MP3 files with
// ID3 tags and WAV files with INFO lists, about 23 artists and 100 albums
// to 1,000 songs, names in several scripts). The home is made once and kept
// for the next run of the same size.
//
// Two passes a size, each in a process of its own with an empty library:
// - the Library page in front, its branches and special folders open, the
//   import started by its import button; the keys go to a text box the
//   bench puts on the page (the page has none of its own);
// - the Find page in front, "Also look for new songs" ticked: a word that
//   no song holds typed into the Find box and Return, so that the search's
//   import reads every song of the home; the keys go to the Find box. Then
//   three searches whose walks find nothing new, timed beside a plain walk
//   of the same home that stats every entry.
// While the import runs a thread of the bench types letters (and
// Backspaces) into the box and times each key from its press to the box's
// painted echo: on the xcb platform the key goes through the display server
// (XTest) and the echo is the box's pixels changing on the server
// (songsmith/app/bench/key_echo.h). Elsewhere the keys are posted and only
// their wait for the event loop is timed (the route is printed). Beside the
// waits stand the home's shape, the import worker's rate and how long after
// the worker the page was done with the import.
//
//   library_walk_bench [SONGS...]

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QStyleHints>
#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "songsmith/app/bench/bench_program.h"
#include "songsmith/app/bench/key_echo.h"
#include "songsmith/app/bench/window_input.h"
#include "songsmith/app/ui/find_container_window.h"
#include "songsmith/app/ui/program.h"
#include "songsmith/find/ui/find_tab.h"
#include "songsmith/library/bench/tagged_home.h"
#include "songsmith/library/ui/library_tab.h"
#include "songvault/songvault.h"
#include "utilities/drive_roots.h"

namespace {

using namespace bench_input;
using namespace bench_program;

constexpr const char* kOneRun = "--one";
constexpr int kWalks = 3;
// Keys typed before Backspaces take them out again.
constexpr int kLettersInARow = 20;
// A key that shows nothing within this long counts as lost (and as this
// long a wait).
constexpr std::chrono::milliseconds kLostAfter{3000};
constexpr int kKeysAtRest = 40;
// The word no song holds.
constexpr const char* kNoSongWord = "zzqx";

enum class EPass { kLibrary, kFind };

const char* PassName(EPass pass) {
    return pass == EPass::kLibrary ? "the Library page in front, its tree open" : "the Find page in front";
}

// The reference: every folder read, every entry stat'ed, hidden entries
// left out as the import leaves them; the number of entries.
std::size_t PlainWalk(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return 0;
    std::size_t entries = 0;
    std::vector<std::string> below;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const std::string path = folder + "/" + entry->d_name;
        struct stat info {};
        if (stat(path.c_str(), &info) != 0) continue;
        ++entries;
        if (S_ISDIR(info.st_mode)) below.push_back(path);
    }
    closedir(dir);
    for (const std::string& sub : below) entries += PlainWalk(sub);
    return entries;
}

struct TKeyWaits {
    std::vector<double> ms;
    int lost = 0;
    void Add(double waited) {
        if (waited < 0) ++lost;
        ms.push_back(waited < 0 ? static_cast<double>(kLostAfter.count()) : waited);
    }
    int Over(double limit) const {
        return static_cast<int>(std::count_if(ms.begin(), ms.end(), [limit](double v) { return v > limit; }));
    }
};

// The window's events that took long during the import, by the receiver's
// class and the event's type: how many and the longest.
class CLongEvents {
public:
    static constexpr double kLong = 8;

    void Add(const char* receiverClass, QEvent::Type type, double ms) {
        ++all_;
        if (ms <= kLong) return;
        TKind& kind = kinds_[std::string(receiverClass) + "/" + std::to_string(static_cast<int>(type))];
        ++kind.count;
        kind.longest = std::max(kind.longest, ms);
    }
    void Print() const {
        int count = 0;
        for (const auto& [name, kind] : kinds_) count += kind.count;
        std::printf("  the window's events during the import: %zu, over %.0f ms: %d", all_, kLong, count);
        std::vector<std::pair<std::string, TKind>> sorted(kinds_.begin(), kinds_.end());
        std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second.longest > b.second.longest; });
        for (std::size_t i = 0; i < sorted.size() && i < 6; ++i)
            std::printf("%s %s (receiver/event type) %d, longest %.1f ms", i == 0 ? ";" : ",", sorted[i].first.c_str(),
                        sorted[i].second.count, sorted[i].second.longest);
        std::printf("\n");
    }

private:
    struct TKind {
        int count = 0;
        double longest = 0;
    };
    std::size_t all_ = 0;
    std::map<std::string, TKind> kinds_;
};

class CWalkRun {
public:
    CWalkRun(CBenchApp& app, CProgram& program, EPass pass, const tagged_home::TShape& shape, std::string home)
        : app_(app), program_(program), pass_(pass), shape_(shape), home_(std::move(home)) {}

    int Run() {
        CFindContainerWindow* pane = program_.mainWindow.TabPane();
        find_ = pane->GetFindTab();
        library_ = pane->GetLibraryTab();
        QMainWindow* window = program_.mainWindow.Window();
        QWidget* box = pass_ == EPass::kLibrary ? ShowLibraryPage(pane) : ShowFindPage(pane);
        window->activateWindow();
        box->setFocus();
        importButton_ = library_->Window()->findChild<QPushButton*>(QString::number(kLibImportId));
        CKeyEcho echo(box);
        CWindowInput input(app_, window->windowHandle(), EInputRoute::kWindowSystem);
        route_ = echo.Available() ? "keys through the display server (XTest), to the box's changed pixels"
                                  : input.RouteName();
        app_.afterEvent = [this](QObject*, QEvent::Type) { AfterEvent(); };
        app_.TimeEvents([this](const char* receiverClass, QEvent::Type type, double ms) {
            if (started_.load() && !pageDone_.load()) longEvents_.Add(receiverClass, type, ms);
        });
        QEventLoop loop;
        std::atomic<bool> watching{true};
        std::thread watcher([&] { WatchWorker(watching); });
        std::thread typist([&] {
            Measure(input, echo);
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        typist.join();
        watching.store(false);
        watcher.join();
        app_.afterEvent = nullptr;
        app_.TimeEvents(nullptr);
        CountLibrary();
        window->close();
        Print();
        return librarySongs_.load() == static_cast<std::size_t>(shape_.songs) && pageDone_.load() ? 0 : 2;
    }

private:
    // The Library page in front with its branches and special folders open,
    // and the box the keys go to in its title strip.
    QWidget* ShowLibraryPage(CFindContainerWindow* pane) {
        pane->SelectPage(library_);
        CLibraryNodes& nodes = library_->Nodes();
        for (CLibNode* folder : {nodes.Trash(), nodes.ArtistRoot(), nodes.GenreRoot(), nodes.Untagged(), nodes.NoGenre()})
            folder->expanded = true;
        library_->PopulateTree();
        QWidget* page = library_->Window();
        auto* box = new QLineEdit(page);
        box->setObjectName("benchKeys");
        box->setGeometry(std::max(0, page->width() - 220), 2, 200, 24);
        box->show();
        box->raise();
        return box;
    }

    QWidget* ShowFindPage(CFindContainerWindow* pane) {
        pane->SelectPage(find_);
        return find_->Window()->findChild<QLineEdit*>(QString::number(kFindEditId));
    }

    // On the window's thread after every event: when the page was done with
    // the import.
    void AfterEvent() {
        librarySongs_.store(library_->Nodes().SongCount());
        const bool searching = find_->IsSearching();
        searching_.store(searching);
        if (!started_.load() || pageDone_.load()) return;
        bool done = false;
        if (pass_ == EPass::kFind) {
            searchBegun_ = searchBegun_ || searching;
            done = searchBegun_ && !searching;
        } else {
            done = importButton_ != nullptr && importButton_->property("image").toInt() == kLibImportImage &&
                   !library_->IsImporting();
        }
        if (done) {
            pageDoneAt_ = Clock::now();
            pageDone_.store(true);
        }
    }

    // When the import's worker began and ended, from a thread of its own.
    void WatchWorker(const std::atomic<bool>& watching) {
        bool seen = false;
        while (watching.load()) {
            const bool importing = library_->IsImporting();
            if (importing && !seen) seen = true;
            if (seen && !importing && !workerEnded_.load()) {
                workerEndAt_ = Clock::now();
                workerEnded_.store(true);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }

    // One key typed into the box: its echo's wait, or its wait for the event
    // loop where the echo cannot be seen.
    double TypeKey(CWindowInput& input, CKeyEcho& echo, int n) {
        const bool letter = n % (2 * kLettersInARow) < kLettersInARow;
        const char c = static_cast<char>('a' + n % 26);
        if (echo.Available()) return echo.Press(letter ? CKeyEcho::kLetter : CKeyEcho::kBackspace, c, kLostAfter);
        return letter ? input.Type(c) : input.Key(Qt::Key_Backspace);
    }

    void StartImport(CWindowInput& input) {
        if (pass_ == EPass::kLibrary) {
            QMetaObject::invokeMethod(
                library_->Window(),
                [this] {
                    started_.store(true);
                    startAt_ = Clock::now();
                    library_->OnCommand(kLibImportId);
                },
                Qt::BlockingQueuedConnection);
            return;
        }
        input.Key(Qt::Key_A, Qt::ControlModifier);
        for (const char c : std::string(kNoSongWord)) input.Type(c);
        started_.store(true);
        startAt_ = Clock::now();
        input.Key(Qt::Key_Return, Qt::NoModifier, "\r");
    }

    // A search whose walk finds nothing new: Return to the search's end.
    double SearchAgain(CWindowInput& input) {
        input.Key(Qt::Key_A, Qt::ControlModifier);
        for (const char c : std::string(kNoSongWord)) input.Type(c);
        const Clock::time_point start = Clock::now();
        input.Key(Qt::Key_Return, Qt::NoModifier, "\r");
        for (bool begun = false; !begun || searching_.load();) {
            begun = begun || searching_.load();
            if (!begun && MsBetween(start, Clock::now()) > 10000) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return MsBetween(start, Clock::now());
    }

    void Measure(CWindowInput& input, CKeyEcho& echo) {
        StartImport(input);
        int n = 0;
        while (!pageDone_.load()) {
            importKeys_.Add(TypeKey(input, echo, n++));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        for (int i = 0; i < kKeysAtRest; ++i) {
            restKeys_.Add(TypeKey(input, echo, n++));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (pass_ != EPass::kFind) return;
        const Clock::time_point plainStart = Clock::now();
        plainEntries_ = PlainWalk(home_);
        plainMs_ = MsBetween(plainStart, Clock::now());
        for (int walk = 0; walk < kWalks; ++walk) walkMs_.push_back(SearchAgain(input));
        const Clock::time_point again = Clock::now();
        PlainWalk(home_);
        plainMs_ = std::min(plainMs_, MsBetween(again, Clock::now()));
    }

    // What the library made of the home: its artists, albums and genres.
    void CountLibrary() {
        CLibraryNodes& nodes = library_->Nodes();
        artists_ = nodes.Artists().size();
        albums_ = nodes.Albums().size();
        genres_ = nodes.Genres().size();
    }

    void Print() const {
        const tagged_home::TShape& s = shape_;
        std::printf("songs %d: %d artists, %d albums, %d genres (%d WAV with INFO, the rest MP3 with ID3; %d with a "
                    "title alone, %d without a genre); %s; platform %s, load %s\n",
                    s.songs, s.artists, s.albums, s.genres, s.wavs, s.untagged, s.noGenre, PassName(pass_),
                    PlatformName().c_str(), LoadAverages().c_str());
        std::printf("  input: %s\n", route_);
        std::printf("  the library after the import: %zu songs, %zu artists, %zu albums, %zu genres\n",
                    librarySongs_.load(), artists_, albums_, genres_);
        const double workerMs = workerEnded_.load() ? MsBetween(startAt_, workerEndAt_) : -1;
        const double pageMs = pageDone_.load() ? MsBetween(startAt_, pageDoneAt_) : -1;
        std::printf("  the import's worker: %9.0f ms (%.0f songs/s); the page done %.0f ms after it\n", workerMs,
                    s.songs / (workerMs / 1000.0), pageMs - workerMs);
        auto keys = [](const char* phase, const TKeyWaits& w) {
            std::printf("  key to echo %-20s %5zu keys: median %.2f ms, p95 %.2f ms, p99 %.2f ms, longest %.2f ms, "
                        "over 16 ms: %d, no echo within %lld ms: %d\n",
                        phase, w.ms.size(), Percentile(w.ms, 0.5), Percentile(w.ms, 0.95), Percentile(w.ms, 0.99),
                        Percentile(w.ms, 1.0), w.Over(16), static_cast<long long>(kLostAfter.count()), w.lost);
        };
        keys("during the import", importKeys_);
        longEvents_.Print();
        keys("at rest", restKeys_);
        if (walkMs_.empty()) return;
        const double walk = Percentile(walkMs_, 0.5);
        std::printf("  search with a walk finding nothing new: median %.0f ms of", walk);
        for (const double ms : walkMs_) std::printf(" %.0f", ms);
        std::printf("\n  plain walk of the same home (stat, %zu entries): %.0f ms; walk / plain walk: %.2f\n",
                    plainEntries_, plainMs_, walk / plainMs_);
        std::printf("  walk per 1000 songs: %.1f ms\n", walk / (s.songs / 1000.0));
    }

    CBenchApp& app_;
    CProgram& program_;
    EPass pass_;
    tagged_home::TShape shape_;
    std::string home_;
    CFindTab* find_ = nullptr;
    CLibraryTab* library_ = nullptr;
    QPushButton* importButton_ = nullptr;
    const char* route_ = "";
    // Set on the window's thread.
    bool searchBegun_ = false;
    std::atomic<bool> started_{false};
    std::atomic<bool> pageDone_{false};
    std::atomic<bool> searching_{false};
    std::atomic<bool> workerEnded_{false};
    std::atomic<std::size_t> librarySongs_{0};
    Clock::time_point startAt_, pageDoneAt_, workerEndAt_;
    std::size_t artists_ = 0, albums_ = 0, genres_ = 0;
    TKeyWaits importKeys_, restKeys_;
    // Filled on the window's thread, read once the typing thread is joined.
    CLongEvents longEvents_;
    std::vector<double> walkMs_;
    double plainMs_ = 0;
    std::size_t plainEntries_ = 0;
};

// Where the homes are kept between runs.
std::string HomesFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/trackpress-tagged-homes";
}

int RunOne(int argc, char** argv, int songs, EPass pass) {
    const std::string home = HomesFolder() + "/" + std::to_string(songs);
    tagged_home::TShape shape;
    bool reused = false;
    const Clock::time_point made = Clock::now();
    if (!tagged_home::MakeOrReuse(home, songs, shape, &reused)) {
        std::fprintf(stderr, "the home of %d songs could not be written in %s\n", songs, home.c_str());
        return 1;
    }
    std::fprintf(stderr, "home of %d songs %s in %.0f ms (%s)\n", songs, reused ? "taken again" : "made",
                 MsBetween(made, Clock::now()), home.c_str());

    char rootTemplate[] = "/tmp/library-walk-XXXXXX";
    if (mkdtemp(rootTemplate) == nullptr) return 1;
    const std::string root = rootTemplate;
    for (const char* folder : {"/config", "/cache", "/songsmith", "/library"})
        std::filesystem::create_directories(root + folder);
    // The home is the only root the import knows of: the mount table names
    // the system's root alone, which the import never walks.
    const std::string mounts = root + "/mounts";
    if (FILE* file = std::fopen(mounts.c_str(), "w")) {
        std::fputs("/dev/sda1 / ext4 rw 0 0\n", file);
        std::fclose(file);
    }
    SetMountTablePath(mounts.c_str());
    qputenv("HOME", QByteArray::fromStdString(home));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(root + "/config"));
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(root + "/cache"));
    qunsetenv("XDG_MUSIC_DIR");
    qunsetenv("XDG_DESKTOP_DIR");
    const std::string library = root + "/library";
    const bool stored = StoreEarlierRun(root + "/songsmith", [&library](CPreferences& prefs) {
        std::snprintf(prefs.LibraryPath, sizeof prefs.LibraryPath, "%s", library.c_str());
        prefs.importAfterSearch = 1;
        prefs.ImportMinMp3 = prefs.ImportMinWav = prefs.ImportMinWma = 0;
        prefs.ImportNetwork = 0;
    });
    if (!stored) return 1;

    CBenchApp app(argc, argv);
    // A blinking cursor would change the box's pixels without a key.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    std::setlocale(LC_NUMERIC, "C");
    int result = 1;
    RunProgram(root, [&](CProgram& program) {
        CWalkRun run(app, program, pass, shape, home);
        result = run.Run();
    });
    SetMountTablePath(nullptr);
    std::filesystem::remove_all(root);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 3 && std::strcmp(argv[1], kOneRun) == 0)
        return RunOne(argc, argv, std::max(1, std::atoi(argv[2])),
                      std::strcmp(argv[3], "find") == 0 ? EPass::kFind : EPass::kLibrary);
    // Each size and pass in a process of its own, one after the other.
    QCoreApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::max(1, std::atoi(argv[i])));
    if (sizes.empty()) sizes = {10000, 50000, 100000};
    int result = 0;
    for (const int songs : sizes) {
        for (const char* pass : {"library", "find"}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QString::fromLocal8Bit(argv[0]), {kOneRun, QString::number(songs), pass});
            if (!child.waitForFinished(-1) || child.exitCode() != 0) result = 2;
        }
    }
    std::printf("goals: at 100,000 songs at least 2,000 artists; during an import, on either page, key to echo p95 "
                "<= 16 ms and longest <= 50 ms, the page done within 50 ms of the worker; a walk finding nothing "
                "new within 2500 ms at 100,000 songs and linear in the library\n");
    return result;
}

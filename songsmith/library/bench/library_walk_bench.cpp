// The library import and the walk for new songs as a user meets them: the
// running program (on the display when there is one, else offscreen) in a
// home of generated songs (10,000, 50,000 and 100,000 by default, each size
// in a process of its own), "Also look for new songs" ticked. The bench types
// a word into the Find box and Return, as the window system delivers keys:
// the first search finds no song and the import that follows reads every
// song of the home into the library (the folders that hold songs become
// known folders); each search after it walks the home again and finds
// nothing new. Beside them, in the same run, a plain walk of the same home
// that reads every folder and stats every file.
//
// Meanwhile a thread of the bench moves the mouse over the window every few
// milliseconds and times how long each move waits for the window's event
// loop: the window must never wait on the import. On the xcb platform the
// keys and moves go through the display server (XTest), as a user's do;
// the route is printed. Beside the waits of the first import stand the
// import worker's own rate (songs stored per second until its thread ends)
// and how long after the worker the page was done with the import.
//
// The songs are one-second WAV files (hard links to a few generated ones),
// ten to an album folder, five albums to an artist, with a picture beside
// each album; the import takes songs of any length.
//
//   library_walk_bench [SONGS...]

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "songsmith/app/bench/bench_program.h"
#include "songsmith/app/bench/window_input.h"
#include "songsmith/app/ui/program.h"
#include "songsmith/app/ui/find_container_window.h"
#include "songsmith/find/ui/find_tab.h"
#include "songsmith/library/ui/library_tab.h"
#include "songvault/songvault.h"
#include "utilities/drive_roots.h"

namespace {

using namespace bench_input;
using namespace bench_program;

constexpr const char* kOneSize = "--one";
constexpr int kSongsPerAlbum = 10;
constexpr int kAlbumsPerArtist = 5;
// A file takes at most this many names (the file system allows some 65,000).
constexpr int kLinksPerFile = 50000;
constexpr int kWalks = 3;

// The home's songs: Music/Artist NNNN/Album N/NN Song.wav, a cover.jpg in
// each album folder. Returns the number of album folders.
int MakeHome(const std::string& root, const std::string& home, int songs) {
    std::vector<std::string> sources;
    for (int i = 0; i < songs / kLinksPerFile + 1; ++i) {
        sources.push_back(root + "/source" + std::to_string(i) + ".wav");
        if (!WriteWav(sources.back(), 8000)) return -1;
    }
    const std::string cover = root + "/cover.jpg";
    if (FILE* file = std::fopen(cover.c_str(), "wb")) {
        std::fputs("not a song", file);
        std::fclose(file);
    }
    int albums = 0;
    for (int n = 0; n < songs; ++n) {
        const int album = n / kSongsPerAlbum;
        const std::string folder = home + "/Music/Artist " + std::to_string(album / kAlbumsPerArtist) + "/Album " +
                                   std::to_string(album % kAlbumsPerArtist);
        if (n % kSongsPerAlbum == 0) {
            std::filesystem::create_directories(folder);
            if (::link(cover.c_str(), (folder + "/cover.jpg").c_str()) != 0 && albums < kLinksPerFile)
                std::perror("link");
            ++albums;
        }
        const std::string path = folder + "/" + std::to_string(n % kSongsPerAlbum + 1) + " Song " +
                                 std::to_string(n) + ".wav";
        if (::link(sources[static_cast<std::size_t>(n / kLinksPerFile)].c_str(), path.c_str()) != 0) {
            std::perror("link");
            return -1;
        }
    }
    return albums;
}

// The reference: every folder read, every entry stat'ed, hidden folders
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

// How long each mouse move waited for the window, by the phase it fell in.
struct TWaits {
    std::vector<double> ms;
    int Over(double limit) const {
        return static_cast<int>(std::count_if(ms.begin(), ms.end(), [limit](double v) { return v > limit; }));
    }
};

class CWalkRun {
public:
    CWalkRun(CBenchApp& app, CProgram& program, int songs, int albums, std::string home)
        : app_(app), program_(program), songs_(songs), albums_(albums), home_(std::move(home)) {}

    int Run() {
        CFindTab* find = program_.mainWindow.TabPane()->GetFindTab();
        QMainWindow* window = program_.mainWindow.Window();
        auto* edit = find->Window()->findChild<QLineEdit*>(QString::number(kFindEditId));
        window->activateWindow();
        edit->setFocus();
        CWindowInput typing(app_, window->windowHandle(), EInputRoute::kWindowSystem);
        route_ = typing.RouteName();
        CLibraryTab* library = program_.mainWindow.TabPane()->GetLibraryTab();
        watchWorker_ = [library] { return library->IsImporting(); };
        app_.afterEvent = [&](QObject*, QEvent::Type) {
            searching_.store(find->IsSearching());
            librarySongs_.store(program_.mainWindow.TabPane()->GetLibraryTab()->Nodes().SongCount());
        };
        QEventLoop loop;
        std::thread typist([&] {
            Measure(typing, window->geometry().center() - window->geometry().topLeft());
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        typist.join();
        app_.afterEvent = nullptr;
        window->close();
        Print();
        return librarySongs_.load() == static_cast<std::size_t>(songs_) && firstImportMs_ > 0 ? 0 : 2;
    }

private:
    // One search with the walk for new songs: Return on what the box holds,
    // the mouse moved meanwhile until the search (and its import) ended.
    double SearchAndWalk(CWindowInput& input, QPointF at, TWaits& waits, double* workerMs = nullptr) {
        const Clock::time_point start = Clock::now();
        input.Key(Qt::Key_Return, Qt::NoModifier, "\r");
        // The search begins as the Return is handled and ends with the
        // import that looks for new songs. The import's worker thread ends
        // before the page has handled its end.
        bool workerSeen = false;
        for (bool begun = false; !begun || searching_.load();) {
            begun = begun || searching_.load();
            if (!begun && MsBetween(start, Clock::now()) > 10000) break;
            const bool importing = watchWorker_();
            workerSeen = workerSeen || importing;
            if (workerMs != nullptr && workerSeen && !importing && *workerMs < 0)
                *workerMs = MsBetween(start, Clock::now());
            waits.ms.push_back(input.Move(at));
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        const double total = MsBetween(start, Clock::now());
        if (workerMs != nullptr && *workerMs < 0) *workerMs = total;
        return total;
    }

    void Measure(CWindowInput& input, QPointF at) {
        // The word that no song holds.
        input.Key(Qt::Key_A, Qt::ControlModifier);
        for (const char c : std::string("zzqx")) input.Type(c);
        const Clock::time_point plainStart = Clock::now();
        plainEntries_ = PlainWalk(home_);
        plainMs_ = MsBetween(plainStart, Clock::now());
        firstImportMs_ = SearchAndWalk(input, at, importWaits_, &workerMs_);
        for (int walk = 0; walk < kWalks; ++walk) walkMs_.push_back(SearchAndWalk(input, at, walkWaits_));
        const Clock::time_point again = Clock::now();
        PlainWalk(home_);
        plainMs_ = std::min(plainMs_, MsBetween(again, Clock::now()));
        // The window at rest, for comparison.
        for (int i = 0; i < 200; ++i) {
            idleWaits_.ms.push_back(input.Move(at));
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
    }

    void Print() const {
        const double walk = Percentile(walkMs_, 0.5);
        std::printf("songs %d in %d album folders (%zu entries in the home), platform %s, load %s\n", songs_,
                    albums_, plainEntries_, PlatformName().c_str(), LoadAverages().c_str());
        std::printf("  input: %s\n", route_);
        std::printf("  first import of every song:        %9.0f ms (%.0f songs/s); library holds %zu songs\n",
                    firstImportMs_, songs_ / (firstImportMs_ / 1000.0), librarySongs_.load());
        std::printf("  the import's worker:                %9.0f ms (%.0f songs/s); the page done %.0f ms after it\n",
                    workerMs_, songs_ / (workerMs_ / 1000.0), firstImportMs_ - workerMs_);
        std::printf("  search with a walk finding nothing new: median %.0f ms of", walk);
        for (const double ms : walkMs_) std::printf(" %.0f", ms);
        std::printf("\n  plain walk of the same home (stat):  %9.0f ms; walk / plain walk: %.2f\n", plainMs_,
                    walk / plainMs_);
        std::printf("  walk per 1000 songs:                 %9.1f ms\n", walk / (songs_ / 1000.0));
        auto waits = [](const char* phase, const TWaits& w) {
            std::printf("  input waits %-22s %6zu moves: median %.2f ms, p95 %.2f ms, p99 %.2f ms, longest %.2f ms, "
                        "over 16 ms: %d\n",
                        phase, w.ms.size(), Percentile(w.ms, 0.5), Percentile(w.ms, 0.95), Percentile(w.ms, 0.99),
                        Percentile(w.ms, 1.0), w.Over(16));
        };
        waits("during the first import", importWaits_);
        waits("during the walks", walkWaits_);
        waits("at rest", idleWaits_);
    }

    CBenchApp& app_;
    CProgram& program_;
    int songs_;
    int albums_;
    std::string home_;
    std::atomic<bool> searching_{false};
    std::atomic<std::size_t> librarySongs_{0};
    double firstImportMs_ = -1;
    double workerMs_ = -1;
    const char* route_ = "";
    std::function<bool()> watchWorker_;
    std::vector<double> walkMs_;
    double plainMs_ = 0;
    std::size_t plainEntries_ = 0;
    TWaits importWaits_, walkWaits_, idleWaits_;
};

int RunOneSize(int argc, char** argv, int songs) {
    char rootTemplate[] = "/tmp/library-walk-XXXXXX";
    if (mkdtemp(rootTemplate) == nullptr) return 1;
    const std::string root = rootTemplate;
    const std::string home = root + "/home";
    for (const char* folder : {"/home", "/config", "/songsmith", "/library"})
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
    qunsetenv("XDG_MUSIC_DIR");
    qunsetenv("XDG_DESKTOP_DIR");
    const Clock::time_point made = Clock::now();
    const int albums = MakeHome(root, home, songs);
    if (albums < 0) return 1;
    std::fprintf(stderr, "home of %d songs made in %.0f ms\n", songs, MsBetween(made, Clock::now()));
    const std::string library = root + "/library";
    const bool stored = StoreEarlierRun(root + "/songsmith", [&library](CPreferences& prefs) {
        std::snprintf(prefs.LibraryPath, sizeof prefs.LibraryPath, "%s", library.c_str());
        prefs.importAfterSearch = 1;
        prefs.ImportMinMp3 = prefs.ImportMinWav = prefs.ImportMinWma = 0;
        prefs.ImportNetwork = 0;
    });
    if (!stored) return 1;

    CBenchApp app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    int result = 1;
    RunProgram(root, [&](CProgram& program) {
        CWalkRun run(app, program, songs, albums, home);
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
    if (argc > 2 && std::strcmp(argv[1], kOneSize) == 0) return RunOneSize(argc, argv, std::max(1, std::atoi(argv[2])));
    // Each size in a process of its own, one after the other.
    QCoreApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::max(1, std::atoi(argv[i])));
    if (sizes.empty()) sizes = {10000, 50000, 100000};
    int result = 0;
    for (const int songs : sizes) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QString::fromLocal8Bit(argv[0]), {kOneSize, QString::number(songs)});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) result = 2;
    }
    std::printf("goals: a walk finding nothing new within 2500 ms at 100,000 songs and linear in the library; during "
                "an import input waits p95 <= 16 ms, longest <= 50 ms, and the page is done within a tick of the "
                "worker\n");
    return result;
}

// songsmith_startup_bench: how long the program takes from its start to a
// main window that answers input, beside a bare Qt program that shows an
// empty main window, both started as child processes the same way and timed
// in the same run (median of several starts each); then the program's start
// with a library of 100,000 songs. A line written to the child's standard
// input at its start is answered once its window shows and its event loop
// turns to it, as it would turn to a click; the time to the shown window is
// printed beside. The start with the library is timed warm (its store read
// by the start before) and cold: the store copied afresh into a folder of
// its own and its pages dropped from the system's cache, as after a reboot.
// Run by hand, not a test:
//
//   songsmith_startup_bench [starts] [songs]
//
// The program runs on the offscreen platform in a fresh per-user home that
// holds the preferences an earlier run left (the agreement accepted, the
// first import and the drive questions answered, as the program's tests
// start it), with its test switch telling when its window shows (program.h's
// whenShown): the window then asks nothing and is usable.
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/last_error.h"
#include "platform/registry_store.h"
#include "songsmith/library/bench/library_bench_store.h"
#include "songsmith/app/ui/stdin_answers.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/prefs/ui/tests/earlier_run_preferences.h"

namespace {

constexpr int kDeadlineMs = 120000;
constexpr const char* kBareSwitch = "--bare-window";

// The bare program: a main window, shown, then the same signals.
int RunBareWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(800, 600);
    window.show();
    QTimer::singleShot(0, &window, [&window] {
        std::fputs("shown\n", stdout);
        std::fflush(stdout);
        AnswerStandardInput(&window, [] { QCoreApplication::quit(); });
    });
    return QApplication::exec();
}

// Writes the preferences an earlier run left into home's registry store;
// library (when not empty) is the song store's folder.
bool StoreEarlierRun(const QString& home, const std::string& library) {
    const QByteArray before = qgetenv("SONGSMITH_HOME");
    qputenv("SONGSMITH_HOME", home.toUtf8());
    RegistryStoreSetFolder("");
    CPreferences prefs;
    AsAnEarlierRunLeftThem(prefs);
    if (!library.empty()) std::snprintf(prefs.LibraryPath, sizeof prefs.LibraryPath, "%s", library.c_str());
    prefs.Save(HKEY_CURRENT_USER);
    const bool saved = RegistryStoreSave() == ERROR_SUCCESS;
    RegistryStoreUnload();
    qputenv("SONGSMITH_HOME", before);
    return saved;
}

// Milliseconds from the start to the window shown and to the first input
// answered; -1 for a signal that never came.
struct TStartTimes {
    double shown = -1;
    double answered = -1;
};

TStartTimes TimeToAnswer(const QString& program, const QStringList& arguments, bool seeded,
                         const std::string& library = {}) {
    TStartTimes times;
    QTemporaryDir home;
    if (seeded && !StoreEarlierRun(home.path(), library)) return times;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("SONGSMITH_HOME", home.path());
    // The platform the bench runs on (offscreen without one).
    if (!environment.contains("QT_QPA_PLATFORM") && !environment.contains("DISPLAY"))
        environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("SONGSMITH_TEST_CONTROL", "stdin");
    child.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    child.start(program, arguments);
    // The input a user gives the moment the window is there.
    child.write("click\n");
    while (times.answered < 0 && child.waitForReadyRead(kDeadlineMs)) {
        while (child.canReadLine()) {
            const QByteArray line = child.readLine();
            const double now = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            if (line == "shown\n") times.shown = now;
            if (line == "answered\n") times.answered = now;
        }
    }
    child.closeWriteChannel();
    child.waitForFinished(kDeadlineMs);
    return times;
}

// Copies the library's folder into to and drops every copied file's pages
// from the system's cache (written out first, so that they can go): the
// next start reads the store from the disk. False when a step failed.
bool CopyCold(const std::string& from, const std::string& to) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    if (error) return false;
    for (const fs::directory_entry& entry : fs::directory_iterator(to, error)) {
        if (!entry.is_regular_file()) continue;
        const int fd = open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool dropped = fdatasync(fd) == 0 && posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
        close(fd);
        if (!dropped) return false;
    }
    return !error;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], kBareSwitch) == 0) return RunBareWindow(argc, argv);
    QCoreApplication app(argc, argv);
    const int starts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const int songs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100000;
    const QString program = QCoreApplication::applicationDirPath() + "/songsmith";
    const QString self = QCoreApplication::applicationFilePath();
    QTemporaryDir libraryFolder;
    const std::string library = libraryFolder.path().toStdString();
    if (!library_bench::MakeStore(library, songs)) {
        std::fprintf(stderr, "could not make a store of %d songs\n", songs);
        return 1;
    }
    std::vector<TStartTimes> songsmith;
    std::vector<TStartTimes> withLibrary;
    std::vector<TStartTimes> cold;
    std::vector<TStartTimes> bare;
    // The library's first start writes what the load repairs; it is not
    // counted.
    TimeToAnswer(program, {}, true, library);
    // Taken in turns, so a change in the machine's load touches all alike.
    for (int i = 0; i < starts; ++i) {
        songsmith.push_back(TimeToAnswer(program, {}, true));
        withLibrary.push_back(TimeToAnswer(program, {}, true, library));
        {
            QTemporaryDir coldFolder;
            const std::string copy = coldFolder.path().toStdString();
            if (!CopyCold(library, copy)) {
                std::fprintf(stderr, "could not copy the library for a cold start\n");
                return 1;
            }
            cold.push_back(TimeToAnswer(program, {}, true, copy));
        }
        bare.push_back(TimeToAnswer(self, {kBareSwitch}, false));
    }
    const auto median = [](const std::vector<TStartTimes>& runs, double TStartTimes::*field) {
        std::vector<double> values;
        for (const TStartTimes& run : runs) values.push_back(run.*field);
        return Median(values);
    };
    const auto range = [](const std::vector<TStartTimes>& runs) {
        double low = 1e12, high = -1;
        for (const TStartTimes& run : runs) {
            low = std::min(low, run.answered);
            high = std::max(high, run.answered);
        }
        return std::to_string(static_cast<int>(low)) + "-" + std::to_string(static_cast<int>(high));
    };
    const double ours = median(songsmith, &TStartTimes::answered);
    const double large = median(withLibrary, &TStartTimes::answered);
    const double coldLarge = median(cold, &TStartTimes::answered);
    const double theirs = median(bare, &TStartTimes::answered);
    std::printf("platform: %s; starts: %d each (median, range of the answers)\n",
                qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM")
                    ? "xcb"
                    : qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM").constData(),
                starts);
    std::printf("%-44s %10s %14s %12s\n", "", "shown ms", "answers ms", "range");
    std::printf("%-44s %10.1f %14.1f %12s\n", "songsmith, empty library", median(songsmith, &TStartTimes::shown),
                ours, range(songsmith).c_str());
    std::printf("%-44s %10.1f %14.1f %12s\n", ("songsmith, library of " + std::to_string(songs) + " songs").c_str(),
                median(withLibrary, &TStartTimes::shown), large, range(withLibrary).c_str());
    std::printf("%-44s %10.1f %14.1f %12s\n",
                ("songsmith, library of " + std::to_string(songs) + " songs, cold").c_str(),
                median(cold, &TStartTimes::shown), coldLarge, range(cold).c_str());
    std::printf("%-44s %10.1f %14.1f %12s\n", "bare QMainWindow program", median(bare, &TStartTimes::shown), theirs,
                range(bare).c_str());
    std::printf("ratio to the bare program: empty %.2f, library %.2f, library cold %.2f\n", ours / theirs,
                large / theirs, coldLarge / theirs);
    std::printf("goals: with 100,000 songs a window that answers input within 1000 ms, cold or warm; empty at most "
                "500 ms more than the bare program (now %.1f ms more)\n",
                ours - theirs);
    return ours < 0 || large < 0 || coldLarge < 0 || theirs < 0 ? 1 : 0;
}

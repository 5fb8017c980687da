#pragma once
// What the benchmarks that run the whole program in their own process need
// around it: a per-user home holding the preferences an earlier run left
// (the program then asks nothing at start-up), the run itself, small
// generated song files, and the machine's load to print beside the numbers.

#include <QByteArray>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/last_error.h"
#include "platform/registry_store.h"
#include "songsmith/app/ui/program.h"
#include "songsmith/prefs/preferences.h"
#include "songsmith/prefs/ui/tests/earlier_run_preferences.h"
#include "testsupport/tiny_wav.h"

namespace bench_program {

// Makes home the per-user home ($SONGSMITH_HOME) and writes into it the
// preferences an earlier run left, as adjust leaves them.
inline bool StoreEarlierRun(const std::string& home, const std::function<void(CPreferences&)>& adjust) {
    qputenv("SONGSMITH_HOME", QByteArray::fromStdString(home));
    RegistryStoreSetFolder("");
    CPreferences prefs;
    AsAnEarlierRunLeftThem(prefs);
    if (adjust) adjust(prefs);
    prefs.Save(HKEY_CURRENT_USER);
    const bool saved = RegistryStoreSave() == ERROR_SUCCESS;
    RegistryStoreUnload();
    return saved;
}

// Runs the program in this process: the machine's drives left out (an
// image drive in a tray of folder's stands in), body run once the main
// window shows (it closes the window when it is done). The program's result.
inline int RunProgram(const std::string& folder, const std::function<void(CProgram&)>& body) {
    TProgramOptions options;
    options.configureDrives = [folder](PLATTER_CPlatter& platter) {
        platter.listRealDrives = false;
        platter.imageDrive.enabled = true;
        platter.imageDrive.trays = {folder + "/tray"};
    };
    options.whenShown = body;
    CProgram program(options);
    return program.Run({});
}

// A one-channel 8 kHz WAV file of frames samples.
inline bool WriteWav(const std::string& path, std::uint32_t frames) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const std::string bytes = testsupport::TinyWavBytes(frames);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// The system's load averages, as /proc/loadavg gives them.
inline std::string LoadAverages() {
    char text[64] = "?";
    if (FILE* load = std::fopen("/proc/loadavg", "r")) {
        if (std::fgets(text, sizeof text, load) == nullptr) text[0] = '\0';
        std::fclose(load);
    }
    std::string line = text;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}

}  // namespace bench_program

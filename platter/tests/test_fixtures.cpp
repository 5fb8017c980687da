/*
 * Builds test inputs and records library callbacks for the platter tests. Little-endian writers
 * assemble a 46-byte PCM WAV header, which is followed either by MakePcm's tone data or by a
 * sparse zero-filled tail. The two recorders are handed to the library as callback contexts. The
 * burn recorder guards its lists with a mutex and notes which threads call it, while the rip
 * recorder takes no lock. The block builders store pointers to a recorder and to its strings, so
 * that recorder must outlive every block built over it.
 */
#include "platter/tests/test_fixtures.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "testsupport/command_output.h"

namespace platter_test {

namespace {

// Low byte first: 0x1234 appends 0x34 and then 0x12.
void Put16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

// The low half goes first, which keeps the whole 32-bit word little-endian.
void Put32(std::string& out, std::uint32_t v) {
    Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}

// Lays out RIFF, WAVE, an 18-byte fmt chunk and the data chunk header, ready for the audio bytes
// to follow.
std::string WaveHeader(std::uint32_t dataBytes, std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                       std::uint16_t bits) {
    std::string out = "RIFF";
    // The RIFF size counts everything after the size field: "WAVE" (4), the fmt chunk header (8)
    // and body (18), the data header (8), then the audio; 4000 audio bytes give 4038.
    Put32(out, 4 + 8 + 18 + 8 + dataBytes);
    out += "WAVEfmt ";
    Put32(out, 18);
    Put16(out, tag);
    Put16(out, channels);
    Put32(out, rate);
    // Byte rate; for CD audio this is 44100 * 2 * 16 / 8 = 176400, and the block align on the next
    // line is 4.
    Put32(out, rate * channels * bits / 8);
    Put16(out, static_cast<std::uint16_t>(channels * bits / 8));
    Put16(out, bits);
    // The trailing extra-size field is 0, which is what makes the fmt body 18 bytes rather than
    // 16.
    Put16(out, 0);
    out += "data";
    Put32(out, dataBytes);
    return out;
}

}  // namespace

// Each frame holds two 16-bit samples, hence the reserve of frames * 4 bytes.
std::string MakePcm(std::int64_t frames, int seed) {
    std::string out;
    out.reserve(static_cast<std::size_t>(frames) * 4);
    // Phase step per sample: seed 0 gives a 220 Hz tone and seed 1 gives 330 Hz, so tracks made
    // from different seeds differ.
    const double step = 2.0 * M_PI * (220.0 + 110.0 * seed) / 44100.0;
    for (std::int64_t i = 0; i < frames; ++i) {
        const auto left = static_cast<std::int16_t>(9000.0 * std::sin(step * static_cast<double>(i)));
        // The right channel is the left inverted and halved, then offset by seed, so the two
        // channels never carry the same data.
        const auto right = static_cast<std::int16_t>(-left / 2 + seed);
        Put16(out, static_cast<std::uint16_t>(left));
        Put16(out, static_cast<std::uint16_t>(right));
    }
    return out;
}

std::string WaveBytes(const std::string& pcm, std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                      std::uint16_t bits) {
    return WaveHeader(static_cast<std::uint32_t>(pcm.size()), tag, channels, rate, bits) + pcm;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The header claims dataBytes, and truncate then extends the 46-byte file to 46 + dataBytes. The
// added part reads back as zeros, so a long silent track costs no written data. A failed truncate
// aborts the run, because a short file would change what the test measures.
void WriteSparseWave(const std::string& path, std::int64_t dataBytes) {
    const std::string header = WaveHeader(static_cast<std::uint32_t>(dataBytes), 1, 2, 44100, 16);
    WriteFile(path, header);
    if (truncate(path.c_str(), static_cast<off_t>(header.size() + static_cast<std::size_t>(dataBytes))) != 0)
        std::abort();
}

// Copies the codes under the lock, so the caller gets a consistent snapshot even while a burn is
// still adding events.
std::vector<std::int32_t> TBurnRecorder::Codes() {
    std::lock_guard<std::mutex> hold(lock);
    std::vector<std::int32_t> codes;
    for (const TBurnEvent& event : events) codes.push_back(event.code);
    return codes;
}

// The time is 0 when no clock is set. Returning 1 acknowledges the event to the library.
std::int32_t TBurnRecorder::OnEvent(void* context, TBurnEvent* event) {
    auto* self = static_cast<TBurnRecorder*>(context);
    std::lock_guard<std::mutex> hold(self->lock);
    self->events.push_back(*event);
    self->eventTimes.push_back(self->clock != nullptr ? self->clock->NowMs() : 0);
    self->eventThreads.insert(std::this_thread::get_id());
    return 1;
}

// The lock covers only the thread set; the render string is fed to the sink unlocked. With 25000
// bytes and pieces of 10000, the sink sees 10000, 10000 and 5000 bytes. A nonzero sink answer sets
// renderStopped and ends the loop, and renderResult is returned either way.
std::int32_t TBurnRecorder::OnAudio(void* context, TPcmSink sink, void* sinkContext) {
    auto* self = static_cast<TBurnRecorder*>(context);
    {
        std::lock_guard<std::mutex> hold(self->lock);
        self->renderThreads.insert(std::this_thread::get_id());
    }
    for (std::size_t at = 0; at < self->render.size(); at += self->renderPiece) {
        std::string piece = self->render.substr(at, self->renderPiece);
        auto length = static_cast<std::int32_t>(piece.size());
        if (sink(piece.data(), length, sinkContext) != 0) {
            self->renderStopped.store(true);
            break;
        }
    }
    return self->renderResult;
}

std::vector<std::int32_t> TRipRecorder::Codes() const {
    std::vector<std::int32_t> codes;
    for (const TExtractEvent& event : events) codes.push_back(event.code);
    return codes;
}

std::int32_t TRipRecorder::OnEvent(void* context, TExtractEvent* event) {
    static_cast<TRipRecorder*>(context)->events.push_back(*event);
    return 1;
}

// Appends count * size bytes and reports all of them taken. afterData runs after the append, so
// the hook already sees this block in data.
std::int32_t TRipRecorder::OnData(void* context, const void* data, std::int32_t count, std::int32_t size) {
    auto* self = static_cast<TRipRecorder*>(context);
    self->data.append(static_cast<const char*>(data), static_cast<std::size_t>(count) * static_cast<std::size_t>(size));
    self->counts.push_back(count);
    if (self->afterData) self->afterData(*self);
    return count * size;
}

// Sets only the callbacks, contexts and track number, so every other field keeps its default (read
// errors: stop). The recorder must outlive the extraction, because both contexts point at this
// recorder.
TExtractParams TRipRecorder::Params(std::int32_t track) {
    TExtractParams params;
    params.eventCallback = &TRipRecorder::OnEvent;
    params.dataCallback = &TRipRecorder::OnData;
    params.eventContext = this;
    params.dataContext = this;
    params.trackNumber = track;
    return params;
}

// trackCount comes from paths.size(), but at most 99 entries are filled. Each path is copied into
// the recorder's deque, whose push_back leaves earlier elements in place, so every stored c_str
// stays valid while the recorder lives. Tracks beyond gapSectors keep a gap of 0.
TWriteDiscParams MakeFileBlock(const std::vector<std::string>& paths, TBurnRecorder& recorder,
                               const std::vector<std::int32_t>& gapSectors) {
    TWriteDiscParams block;
    block.trackCount = static_cast<std::uint8_t>(paths.size());
    for (std::size_t i = 0; i < paths.size() && i < PLATTER_MAX_TRACKS; ++i) {
        recorder.paths.push_back(paths[i]);
        block.tracks[i].path = recorder.paths.back().c_str();
        block.tracks[i].fileType = PLATTER_FILE_WAV_CONVERTED;
        if (i < gapSectors.size()) block.tracks[i].gapSectors = gapSectors[i];
    }
    block.eventCallback = &TBurnRecorder::OnEvent;
    block.eventContext = &recorder;
    return block;
}

// No paths are set; onTheFly = 1 makes the library pull audio through OnAudio, and each
// lengthBytes is the track's laid-out size.
TWriteDiscParams MakeStreamBlock(const std::vector<std::int32_t>& lengths, TBurnRecorder& recorder) {
    TWriteDiscParams block;
    block.trackCount = static_cast<std::uint8_t>(lengths.size());
    for (std::size_t i = 0; i < lengths.size(); ++i) block.tracks[i].lengthBytes = lengths[i];
    block.onTheFly = 1;
    block.eventCallback = &TBurnRecorder::OnEvent;
    block.eventContext = &recorder;
    block.audioCallback = &TBurnRecorder::OnAudio;
    block.audioContext = &recorder;
    return block;
}

// Merges standard error into the captured output.
std::string RunTool(const std::string& command) {
    return testsupport::CommandOutput(command + " 2>&1");
}

// command -v succeeds only when the tool resolves, and system returns the shell's exit status, so
// the result is true only when the tool is found.
bool ToolOnPath(const char* tool) {
    const std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

}  // namespace platter_test

// libcdio 2.1's CUE parser leaks a few bytes of every sheet it rejects (and
// of some it accepts); the leak is the library's, not ours, so the leak
// checker is told to look away from it in the platter tests.
extern "C" const char* __lsan_default_suppressions() { return "leak:libcdio.so\n"; }

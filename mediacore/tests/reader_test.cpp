// The reader where no song is needed: files it refuses, through both
// interfaces, and requests that come in the wrong state.

#include <gtest/gtest.h>

#include "mediacore/errors.h"
#include "mediacore/tests/asf_builder.h"
#include "mediacore/tests/mediacore_module.h"
#include "mediacore/tests/reader_recorder.h"
#include "mediacore/tests/watchdog.h"
#include "testsupport/temp_dir.h"
#include "utilities/unicode.h"

namespace {

using namespace std::chrono_literals;
using mediatest::CReaderRecorder;
using mediatest::TReaderEvent;

// One refused case: a label used for the trace and the file name, the file's content, and the code
// both interfaces must report. Empty bytes mean no file is written, so the path does not exist.
struct TRefusedFile {
    const char* what;
    std::string bytes;  // empty: no file at all
    HRESULT result;
};

// The range constructor takes its size from the buffer, so zero bytes inside it are kept.
std::string AsString(const asftest::Buffer& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Each file goes through the callback reader, where Open succeeds and the reason arrives in a
// single WMT_OPENED status, and through the synchronous reader, where Open returns the reason
// itself.
TEST(Reader, RefusedFilesEndInOneOpenedStatusWithTheReason) {
    // Bounds the whole test, so a status that never arrives fails instead of hanging; each
    // recorder watches it.
    mediatest::CWatchdog watchdog(testsupport::kWatchdogLimit, "refused files");
    mediatest::TMediaModule module;
    ASSERT_NE(module.handle, nullptr);
    testsupport::TempDir dir;
    // A header whose one audio stream carries the encrypted flag, followed by a data object, for
    // the case that must end in MEDIACORE_E_PROTECTED.
    const asftest::Buffer protectedSong =
        asftest::Concat({asftest::Header({asftest::FileProperties(0, 10000000, 0),
                                          asftest::AudioStream(1, 16000, kAsfStreamEncryptedFlag)}),
                         asftest::DataObject(64)});
    const TRefusedFile files[] = {
        {"missing", "", MEDIACORE_E_FILE},
        {"a wave file", "RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xac\0\0\x88\x58\x01\0\x02\0\x10\0data\0\0\0\0",
         MEDIACORE_E_BAD_HEADER},
        {"protected", AsString(protectedSong), MEDIACORE_E_PROTECTED},
    };
    for (const TRefusedFile& file : files) {
        SCOPED_TRACE(file.what);
        // Each case gets its own path in the temporary directory, named from its label.
        const std::string path = dir.File(std::string(file.what) + ".wma");
        if (!file.bytes.empty()) testsupport::WriteWholeFile(path, file.bytes);
        const std::u16string wide = Utf8ToUtf16(path);

        CReaderRecorder recorder;
        recorder.Watch(watchdog);
        IWMReader* reader = nullptr;
        // The fourth argument may be null: no advanced interface is asked for.
        ASSERT_EQ(module.WMCreateReader(nullptr, 0, &reader, nullptr), S_OK);
        ASSERT_EQ(reader->Open(wide.c_str(), &recorder, nullptr), S_OK);
        ASSERT_TRUE(recorder.WaitForStatus(WMT_OPENED));
        // Nothing is open, so there is nothing to start or close.
        EXPECT_EQ(reader->Start(0, 0, 1.0f, nullptr), NS_E_INVALID_REQUEST);
        // Close is refused as well, since the refused Open left nothing open.
        EXPECT_EQ(reader->Close(), NS_E_INVALID_REQUEST);
        DWORD outputs = 0;
        EXPECT_EQ(reader->GetOutputCount(&outputs), NS_E_INVALID_REQUEST);
        reader->Release();
        // Read after Release: exactly one event, so the reader reported nothing more after
        // refusing.
        const std::vector<TReaderEvent> events = recorder.Events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].result, file.result);
        // A count of zero shows the reader released the callback it was given in Open.
        EXPECT_EQ(recorder.References(), 0);

        IWMReader* pulling = nullptr;
        ASSERT_EQ(module.WMCreateReader(nullptr, 0, &pulling, nullptr), S_OK);
        IWMSyncReader* sync = nullptr;
        // A second reader gives the synchronous interface, so the pull path starts from an object
        // nothing has opened yet.
        ASSERT_EQ(pulling->QueryInterface(IID_IWMSyncReader, reinterpret_cast<void**>(&sync)), S_OK);
        EXPECT_EQ(sync->Open(wide.c_str()), file.result);
        INSSBuffer* sample = nullptr;
        // Nothing is open, so no sample is handed out and the out-pointer stays null.
        EXPECT_EQ(sync->GetNextSample(0, &sample, nullptr, nullptr, nullptr, nullptr, nullptr), NS_E_INVALID_REQUEST);
        EXPECT_EQ(sample, nullptr);
        sync->Release();
        pulling->Release();
    }
}

TEST(Reader, ArgumentsAndWhatItDoesNotOffer) {
    mediatest::TMediaModule module;
    ASSERT_NE(module.handle, nullptr);
    // A null out-pointer for the reader is refused before anything is created.
    EXPECT_EQ(module.WMCreateReader(nullptr, 0, nullptr, nullptr), E_INVALIDARG);
    IWMReader* reader = nullptr;
    IWMReaderAdvanced2* advanced = nullptr;
    ASSERT_EQ(module.WMCreateReader(nullptr, 0, &reader, &advanced), S_OK);
    ASSERT_NE(advanced, nullptr);
    CReaderRecorder recorder;
    // A null URL and a null callback are each refused with E_INVALIDARG.
    EXPECT_EQ(reader->Open(nullptr, &recorder, nullptr), E_INVALIDARG);
    EXPECT_EQ(reader->Open(u"/nowhere.wma", nullptr, nullptr), E_INVALIDARG);
    // A buffer progress of 100 % would end a caller's scan early.
    DWORD percent = 0;
    QWORD buffering = 0;
    EXPECT_EQ(advanced->GetBufferProgress(&percent, &buffering), E_NOTIMPL);
    // Play mode and late-delivery notices are accepted and change nothing this test checks.
    EXPECT_EQ(advanced->SetPlayMode(WMT_PLAY_MODE_LOCAL), S_OK);
    EXPECT_EQ(advanced->NotifyLateDelivery(10000), S_OK);
    advanced->Release();
    // The count reaches zero here, so the advanced interface held no reference beyond the one
    // released above, and the failed Opens kept no reference to the recorder.
    EXPECT_EQ(reader->Release(), 0u);
    EXPECT_EQ(recorder.References(), 0);
}

}  // namespace

/*
 * Exercises the memory and file input modules through the decoder's generic input calls. OpenInput
 * builds a decoder from a module's method table, creates and opens its input, and the tests then
 * read, seek and send messages through the decoder's services. The memory cases cover name
 * probing, a streaming ring fed by append messages, the end, flush and reopen cycle, a MIME type
 * and size given before open, and a static buffer named by size and address. The file cases cover
 * ID3v1 tags at the end of .mp3 files and open failures with their reported messages.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/temp_dir.h"
#include "tonecore/mpeg/decoder.h"
#include "tonecore/mpeg/file_input.h"
#include "tonecore/mpeg/memory_input.h"
#include "tonecore/mpeg/tests/decoder_test_support.h"

using namespace decodertest;

namespace {

// Creates the input and opens it in that order. When openResult is given, the open's code is
// handed back instead of being checked, so tests of failing opens can still inspect the returned
// decoder.
TDecoderPtr OpenInput(std::int32_t (*getMethods)(DecoderInputModuleMethods*), const std::string& name,
                      std::int32_t* openResult = nullptr) {
    TDecoderPtr decoder(MakeDecoder(getMethods));
    EXPECT_EQ(DecoderInputNew(decoder.get(), name.c_str(), -1), 0);
    const std::int32_t opened = DecoderInputOpen(decoder.get());
    if (openResult != nullptr) {
        *openResult = opened;
    } else {
        EXPECT_EQ(opened, 0);
    }
    return decoder;
}

// Reads a stream text value into a 64-byte buffer. A nonzero result comes back as its code in
// angle brackets, so -900 gives "<-900>". A failed lookup then compares as a string that differs
// from any real value.
std::string StreamText(DecoderControl* control, const char* name) {
    char text[64] = {};
    const std::int32_t result = control->services.GetStreamText(control, name, text, sizeof(text));
    if (result == 0) return text;
    // Appended rather than "<" + ... + ">": GCC 12 at -O3 warns falsely
    // (-Wrestrict) about the inserts that operator+ makes.
    std::string failed = "<";
    failed += std::to_string(result);
    failed += '>';
    return failed;
}

}  // namespace

TEST(MemoryInput, ProbeAcceptsOnlyEmptyOrHexAtHex) {
    DecoderInputModuleMethods methods;
    ASSERT_EQ(MemoryInputModuleGetMethods(&methods), 0);
    struct TCase {
        const char* name;
        std::int32_t expected;
    };
    // Accepted names are null, empty, or hex digits, '@', hex digits, in either letter case. A
    // missing side, any extra character, a space, a second '@' or a non-hex digit gives -1.
    const TCase cases[] = {
        {nullptr, 0},  {"", 0},         {"10@4000", 0},    {"aF@0", 0},    {"10@", -1},
        {"@4000", -1}, {"10", -1},      {"10@4000x", -1},  {"g@1", -1},    {"1@2@3", -1},
        {" 1@2", -1},  {"song.mp3", -1}, {"10@4000 ", -1},
    };
    // The streamed name, or "null", identifies the failing case.
    for (const TCase& c : cases) EXPECT_EQ(methods.probe(c.name), c.expected) << (c.name ? c.name : "null");

    ExpectModuleInfo(methods.info, "Input From Memory", "Version 1.0", 1, "size@address", "static buffer", 1);
}

TEST(MemoryInput, StreamingRingKeepsOneByteFreeAndShortReadsTakeNothing) {
    TDecoderPtr decoder = OpenInput(MemoryInputModuleGetMethods, "");
    EXPECT_EQ(decoder->input->seekable, 0u);
    std::vector<std::uint8_t> data(70000);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
    // The append returns the count it took: 65535 of 70000, one less than the 65536-byte read that
    // follows. A second append to the now full ring takes 0.
    EXPECT_EQ(DecoderInputSendMessage(decoder.get(), MEMORY_INPUT_APPEND, data.data(), 70000), 65535);
    EXPECT_EQ(DecoderInputSendMessage(decoder.get(), MEMORY_INPUT_APPEND, data.data(), 10), 0);

    const DecoderServices& services = decoder->services;
    std::vector<std::uint8_t> out(65536);
    // Asking for 65536 bytes when 65535 are held fails with NEED_DATA and leaves the position at
    // 0. A short read consumes nothing.
    EXPECT_EQ(services.ReadInput(decoder.get(), out.data(), 65536), DECODER_ERR_NEED_DATA);
    EXPECT_EQ(decoder->input->position, 0);
    ASSERT_EQ(services.ReadInput(decoder.get(), out.data(), 65535), 0);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 65535, data.begin()));

    // Pushes and reads of random sizes through the wrapping ring give the
    // bytes back in order.
    std::mt19937 rng(7);
    std::size_t pushed = 0;
    std::size_t pulled = 0;
    // Each round pushes 1 to 9000 bytes, clamped to what is left. The ring may take fewer, so
    // `taken` advances `pushed`. The round then asks for 1 to 7000 bytes.
    while (pulled < data.size()) {
        if (pushed < data.size()) {
            const std::uint32_t size = std::min<std::uint32_t>(1 + rng() % 9000, static_cast<std::uint32_t>(data.size() - pushed));
            const std::int32_t taken =
                DecoderInputSendMessage(decoder.get(), MEMORY_INPUT_APPEND, data.data() + pushed, size);
            ASSERT_GE(taken, 0);
            pushed += static_cast<std::size_t>(taken);
        }
        const std::uint32_t want = 1 + rng() % 7000;
        const std::int32_t result = services.ReadInput(decoder.get(), out.data(), want);
        // A NEED_DATA read took nothing. Once every byte is pushed, the remaining pushed minus
        // pulled bytes are drained in one read, so the loop ends even when `want` exceeds what
        // remains.
        if (result == DECODER_ERR_NEED_DATA) {
            if (pushed == data.size()) {
                ASSERT_EQ(services.ReadInput(decoder.get(), out.data(), static_cast<std::uint32_t>(pushed - pulled)), 0);
                ASSERT_TRUE(std::equal(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(pushed - pulled),
                                       data.begin() + static_cast<std::ptrdiff_t>(pulled)));
                pulled = pushed;
            }
            continue;
        }
        ASSERT_EQ(result, 0);
        ASSERT_TRUE(std::equal(out.begin(), out.begin() + want, data.begin() + static_cast<std::ptrdiff_t>(pulled)));
        pulled += want;
    }

    // The ring is empty after the drain, so all 100 bytes fit. The flush discards them, so the
    // 1-byte read waits. The streaming input does not seek, and unknown message 4242 is also
    // refused with NO_METHOD.
    EXPECT_EQ(DecoderInputSendMessage(decoder.get(), MEMORY_INPUT_APPEND, data.data(), 100), 100);
    EXPECT_EQ(DecoderInputSendMessage(decoder.get(), MEMORY_INPUT_FLUSH, nullptr, 0), 0);
    EXPECT_EQ(services.ReadInput(decoder.get(), out.data(), 1), DECODER_ERR_NEED_DATA);
    EXPECT_EQ(services.SeekInput(decoder.get(), 0), DECODER_ERR_NO_METHOD);
    EXPECT_EQ(DecoderInputSendMessage(decoder.get(), 4242, nullptr, 0), DECODER_ERR_NO_METHOD);
}

// Once the host says no more bytes come, a read past those in the ring ends
// the input (and still takes nothing); an append, a flush or a new open
// takes that back.
TEST(MemoryInput, AnEndedRingEndsTheInputUntilMoreIsAppended) {
    TDecoderPtr decoder = OpenInput(MemoryInputModuleGetMethods, "");
    const DecoderServices& services = decoder->services;
    const std::uint8_t data[6] = {1, 2, 3, 4, 5, 6};
    std::uint8_t out[6] = {};
    using TStep = std::function<void()>;
    // All three reopeners run in turn on the same decoder. Each round appends 4 bytes, so every
    // round starts from the same state.
    const std::pair<const char*, TStep> reopeners[] = {
        {"append", [&] { EXPECT_EQ(DecoderInputSendMessage(decoder.get(), MEMORY_INPUT_APPEND, data + 4, 2), 2); }},
        {"flush", [&] { EXPECT_EQ(DecoderInputSendMessage(decoder.get(), MEMORY_INPUT_FLUSH, nullptr, 0), 0); }},
        {"open", [&] {
             ASSERT_EQ(DecoderInputClose(decoder.get()), 0);
             ASSERT_EQ(DecoderInputOpen(decoder.get()), 0);
         }},
    };
    for (const auto& [name, reopen] : reopeners) {
        SCOPED_TRACE(name);
        ASSERT_EQ(DecoderInputSendMessage(decoder.get(), MEMORY_INPUT_APPEND, data, 4), 4);
        EXPECT_EQ(services.ReadInput(decoder.get(), out, 5), DECODER_ERR_NEED_DATA);
        EXPECT_EQ(DecoderInputSendMessage(decoder.get(), MEMORY_INPUT_END, nullptr, 0), 0);
        // After END, a 5-byte read past the 4 held bytes ends the input. The 3-byte read that
        // follows still succeeds, which shows the failed read took nothing.
        EXPECT_EQ(services.ReadInput(decoder.get(), out, 5), DECODER_ERR_END_OF_INPUT);
        ASSERT_EQ(services.ReadInput(decoder.get(), out, 3), 0);
        EXPECT_EQ(out[2], 3);
        // One byte is left, or 3 after the append reopener, so a 7-byte read waits again. The
        // flush that follows empties the ring for the next round.
        reopen();
        // Whatever is left is read as before; a read past it waits again.
        EXPECT_EQ(services.ReadInput(decoder.get(), out, 7), DECODER_ERR_NEED_DATA);
        ASSERT_EQ(DecoderInputSendMessage(decoder.get(), MEMORY_INPUT_FLUSH, nullptr, 0), 0);
    }
}

// MIME and size messages sent before open show in the input's fields only after open. Clearing the
// MIME type with null gives "unknown" at the next open.
TEST(MemoryInput, MimeAndDeclaredSizeTakeEffectAtOpen) {
    TDecoderPtr decoder(MakeDecoder(MemoryInputModuleGetMethods));
    ASSERT_EQ(DecoderInputNew(decoder.get(), "", -1), 0);
    EXPECT_EQ(DecoderInputSendMessage(decoder.get(), MEMORY_INPUT_SET_MIME, "audio/mpeg", 0), 0);
    const std::uint32_t size = 123456;
    // The size is passed as a pointer to a 4-byte value with length 4.
    EXPECT_EQ(DecoderInputSendMessage(decoder.get(), MEMORY_INPUT_SET_SIZE, &size, 4), 0);
    ASSERT_EQ(DecoderInputOpen(decoder.get()), 0);
    EXPECT_EQ(decoder->input->mimeType, "audio/mpeg");
    EXPECT_EQ(decoder->input->totalSize, 123456);
    ASSERT_EQ(DecoderInputClose(decoder.get()), 0);
    EXPECT_EQ(DecoderInputSendMessage(decoder.get(), MEMORY_INPUT_SET_MIME, nullptr, 0), 0);
    ASSERT_EQ(DecoderInputOpen(decoder.get()), 0);
    EXPECT_EQ(decoder->input->mimeType, "unknown");
}

TEST(MemoryInput, StaticBufferReadsWholeOrNothing) {
    std::vector<std::uint8_t> block(16);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(0xA0 + i);
    // The data holds 0xA0 + i for i = 0 to 15, so the last byte is 0xAF.
    TDecoderPtr decoder = OpenInput(MemoryInputModuleGetMethods, StaticName(block));
    EXPECT_EQ(decoder->input->totalSize, 16);
    const DecoderServices& services = decoder->services;
    std::uint8_t out[16] = {};
    ASSERT_EQ(services.ReadInput(decoder.get(), out, 10), 0);
    EXPECT_EQ(out[9], 0xA9);
    EXPECT_EQ(services.ReadInput(decoder.get(), out, 7), DECODER_ERR_END_OF_INPUT);  // 6 remain: none taken
    ASSERT_EQ(services.ReadInput(decoder.get(), out, 6), 0);
    EXPECT_EQ(out[5], 0xAF);
    // A static buffer rejects append and flush with BAD_ARGUMENT, but seeking works. After a seek
    // to 15, a 1-byte read gives the last byte, 0xAF.
    EXPECT_EQ(DecoderInputSendMessage(decoder.get(), MEMORY_INPUT_APPEND, out, 1), DECODER_ERR_BAD_ARGUMENT);
    EXPECT_EQ(DecoderInputSendMessage(decoder.get(), MEMORY_INPUT_FLUSH, nullptr, 0), DECODER_ERR_BAD_ARGUMENT);
    ASSERT_EQ(services.SeekInput(decoder.get(), 15), 0);
    ASSERT_EQ(services.ReadInput(decoder.get(), out, 1), 0);
    EXPECT_EQ(out[0], 0xAF);

    TDecoderPtr bad(MakeDecoder(MemoryInputModuleGetMethods));
    DecoderInputModuleMethods methods;
    MemoryInputModuleGetMethods(&methods);
    void* instance = nullptr;
    // Calling newInstance directly with the malformed "10@" fails and leaves the instance pointer
    // null.
    EXPECT_EQ(methods.newInstance(&instance, "10@", nullptr, bad.get()), DECODER_ERR_BAD_ARGUMENT);
    EXPECT_EQ(instance, nullptr);
}

TEST(FileInput, Id3v1TagIsPublishedForLowerCaseMp3Names) {
    testsupport::TempDir dir;
    // Builds a 128-byte ID3v1 block: "TAG", then title at 3, artist at 33, album at 63, year at
    // 93, comment at 97 and genre at 127. It is appended after the audio bytes.
    std::string tag(128, '\0');
    std::memcpy(tag.data(), "TAG", 3);
    std::memcpy(tag.data() + 3, "Abcd    ", 8);                    // title, trailing blanks
    std::memset(tag.data() + 33, ' ', 30);                          // artist all blank
    std::memcpy(tag.data() + 63, "Album \xE9t\xE9", 10);            // Latin-1 becomes UTF-8
    std::memcpy(tag.data() + 93, "1999", 4);
    std::memcpy(tag.data() + 97, "a comment that fills all 30 ch", 30);  // no terminator in the file
    tag[127] = static_cast<char>(255);
    const std::string audio = "audio bytes before the tag";

    for (const char* name : {"song.mp3", "a.mp3", "SONG.MP3"}) {
        const std::string path = dir.File(name);
        testsupport::WriteWholeFile(path, audio + tag);
        TDecoderPtr decoder = OpenInput(FileInputModuleGetMethods, path);
        // Only the lower-case names are expected to publish the tag. "SONG.MP3" gets the same
        // bytes but no tag.
        const bool tagged = std::string(name) == "song.mp3" || std::string(name) == "a.mp3";
        if (tagged) {
            // Trailing blanks are trimmed, so an all-blank artist reads as empty. Latin-1 0xE9
            // becomes UTF-8 C3 A9. The 30-character comment, which has no terminator in the file,
            // is read whole. Genre byte 255 reads as -1.
            EXPECT_EQ(StreamText(decoder.get(), "id3/title"), "Abcd");
            EXPECT_EQ(StreamText(decoder.get(), "id3/artist"), "");
            EXPECT_EQ(StreamText(decoder.get(), "id3/album"), "Album \xC3\xA9t\xC3\xA9");
            EXPECT_EQ(StreamText(decoder.get(), "id3/year"), "1999");
            EXPECT_EQ(StreamText(decoder.get(), "id3/comment"), "a comment that fills all 30 ch");
            std::int32_t genre = 0;
            EXPECT_EQ(decoder->services.GetStreamInteger(decoder.get(), "id3/genre", &genre), 0);
            EXPECT_EQ(genre, -1);
        } else {
            // Without a tag the lookup fails with -900.
            EXPECT_EQ(StreamText(decoder.get(), "id3/title"), "<-900>");
        }
        // Reading starts at the beginning of the file either way.
        char first[6] = {};
        // The tag is read from the file's end, yet reading still begins at byte 0.
        ASSERT_EQ(decoder->services.ReadInput(decoder.get(), first, 5), 0) << name;
        EXPECT_STREQ(first, "audio");
        EXPECT_EQ(decoder->input->totalSize, static_cast<std::int64_t>(audio.size() + tag.size()));
    }
}

TEST(FileInput, ShortFileHasNoTagAndStaysAtTheStart) {
    testsupport::TempDir dir;
    const std::string path = dir.File("tiny.mp3");
    // A 6-byte file is shorter than a 128-byte tag, so "TAG" at its start is not taken as one.
    testsupport::WriteWholeFile(path, "TAGxyz");
    TDecoderPtr decoder = OpenInput(FileInputModuleGetMethods, path);
    EXPECT_EQ(StreamText(decoder.get(), "id3/title"), "<-900>");
    char got[3] = {};
    ASSERT_EQ(decoder->services.ReadInput(decoder.get(), got, 3), 0);
    EXPECT_EQ(std::string(got, 3), "TAG");
    // Only 3 bytes remain, so the 5-byte read ends the input.
    EXPECT_EQ(decoder->services.ReadInput(decoder.get(), got, 5), DECODER_ERR_END_OF_INPUT);
}

TEST(FileInput, OpenFailuresAreReportedWithTheirCodes) {
    testsupport::TempDir dir;
    std::int32_t opened = 0;
    // A missing file fails the open with NOT_FOUND and posts a heading and a detail message. The
    // state stays 0, but the module instance was already created and is kept.
    TDecoderPtr missing = OpenInput(FileInputModuleGetMethods, dir.File("missing.mp3"), &opened);
    EXPECT_EQ(opened, DECODER_ERR_NOT_FOUND);
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back().heading, "cannot open input file");
    EXPECT_EQ(Messages().back().detail, "file not found");
    EXPECT_EQ(missing->input->state, 0);
    EXPECT_NE(missing->input->instance, nullptr);

    // chmod 0 clears every permission bit. The check is skipped for the superuser, who can still
    // open the file.
    if (geteuid() != 0) {  // the superuser may read anything
        const std::string locked = dir.File("locked.mp3");
        testsupport::WriteWholeFile(locked, "x");
        chmod(locked.c_str(), 0);
        TDecoderPtr denied = OpenInput(FileInputModuleGetMethods, locked, &opened);
        EXPECT_EQ(opened, DECODER_ERR_PERMISSION);
        EXPECT_EQ(Messages().back().detail, "permission denied");
    }

    TDecoderPtr decoder(MakeDecoder(FileInputModuleGetMethods));
    // An empty name is rejected at DecoderInputNew itself, before any open, so no instance is
    // created.
    EXPECT_EQ(DecoderInputNew(decoder.get(), "", -1), DECODER_ERR_BAD_ARGUMENT);
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back().detail, "null params or null/empty input name");
    EXPECT_EQ(decoder->input->instance, nullptr);
}

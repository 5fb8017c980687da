#include "songvault/text_fold.h"

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace songvault {

namespace {

inline char FoldAsciiByte(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Folds the text from its first byte past ASCII on, appending to out.
void FoldRest(std::string_view text, std::size_t from, std::string& out) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    auto at = static_cast<std::int32_t>(from);
    while (at < length) {
        if (bytes[at] < 0x80) {
            out += FoldAsciiByte(static_cast<char>(bytes[at++]));
            continue;
        }
        const std::int32_t start = at;
        UChar32 c = 0;
        U8_NEXT(bytes, at, length, c);
        if (c < 0) {
            // Not a character: its bytes stay as they are.
            out.append(text.data() + start, static_cast<std::size_t>(at - start));
            continue;
        }
        const UChar32 folded = u_foldCase(c, U_FOLD_CASE_DEFAULT);
        std::uint8_t encoded[U8_MAX_LENGTH];
        std::int32_t size = 0;
        U8_APPEND_UNSAFE(encoded, size, folded);
        out.append(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(size));
    }
}

// Unicode's composed normal form, or null when ICU cannot give it (its data
// missing): texts are then compared as they are spelt.
const icu::Normalizer2* Composed() {
    static const icu::Normalizer2* const composed = [] {
        UErrorCode error = U_ZERO_ERROR;
        const icu::Normalizer2* instance = icu::Normalizer2::getNFCInstance(error);
        return U_SUCCESS(error) ? instance : nullptr;
    }();
    return composed;
}

// Folds text into out as it is spelt. Returns false, leaving the ASCII
// start folded in out, when the text holds a byte past ASCII and may need
// composing first; true when it was folded whole.
bool FoldAscii(std::string_view text, std::string& out, std::size_t& done) {
    out.resize(text.size());
    // Every search folds every text it looks at: ASCII, the most of it, in
    // a plain loop over the bytes, the rest character by character (a
    // folded letter may take more or fewer bytes than it did).
    const char* from = text.data();
    char* to = out.data();
    const char* const end = from + text.size();
    for (; from != end; ++from, ++to) {
        if (static_cast<unsigned char>(*from) >= 0x80) break;
        *to = FoldAsciiByte(*from);
    }
    done = static_cast<std::size_t>(from - text.data());
    return from == end;
}

void FoldSpelt(std::string_view text, std::string& out) {
    std::size_t done = 0;
    if (FoldAscii(text, out, done)) return;
    out.resize(done);
    FoldRest(text, done, out);
}

}  // namespace

std::string FoldCase(std::string_view text) {
    std::string folded;
    FoldCaseInto(text, folded);
    return folded;
}

void FoldCaseInto(std::string_view text, std::string& out) {
    std::size_t done = 0;
    if (FoldAscii(text, out, done)) return;
    // One spelling for every way of writing a letter: "é" typed is found in
    // a title whose tagger wrote "e" and a combining acute accent, and the
    // other way round. Texts are brought to the composed form before they
    // fold; most already are in it, which a check without a copy tells.
    // ASCII needs none, and bytes that are no character pass through
    // unchanged.
    const icu::Normalizer2* composed = Composed();
    UErrorCode error = U_ZERO_ERROR;
    const icu::StringPiece whole(text.data(), static_cast<std::int32_t>(text.size()));
    if (composed != nullptr && !composed->isNormalizedUTF8(whole, error) && U_SUCCESS(error)) {
        thread_local std::string normal;
        normal.clear();
        icu::StringByteSink<std::string> sink(&normal);
        composed->normalizeUTF8(0, whole, sink, nullptr, error);
        // The composed text may turn past ASCII sooner (an "e" and the
        // accent after it became one letter), so it folds from its start.
        if (U_SUCCESS(error)) {
            FoldSpelt(normal, out);
            return;
        }
    }
    out.resize(done);
    FoldRest(text, done, out);
}

bool Contains(std::string_view folded, std::string_view foldedPart) {
    return folded.find(foldedPart) != std::string_view::npos;
}

}  // namespace songvault

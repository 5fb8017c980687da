#include "songsmith/library/id3_tag_fields.h"

#include <taglib/commentsframe.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/textidentificationframe.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/ascii_case.h"
#include "songsmith/base/genre_table.h"
#include "songsmith/library/song_tag_edit.h"
#include "tonecore/tags/id3v2_frames.h"

namespace {

using TagLib::ID3v2::CommentsFrame;
using TagLib::ID3v2::Frame;
using TagLib::ID3v2::FrameList;
using TagLib::ID3v2::TextIdentificationFrame;

TagLib::String FromUtf8(std::string_view text) {
    return TagLib::String(std::string(text), TagLib::String::UTF8);
}

std::string ToUtf8(const TagLib::String& text) { return text.to8Bit(true); }

// A text's values (see kTagValueSeparator) and back.
TagLib::StringList ValuesOf(const std::string& text) {
    TagLib::StringList values;
    std::size_t from = 0;
    for (;;) {
        const std::size_t separator = text.find(kTagValueSeparator, from);
        values.append(FromUtf8(std::string_view(text).substr(from, separator - from)));
        if (separator == std::string::npos) return values;
        from = separator + 1;
    }
}

std::string TextOf(const TagLib::StringList& values) {
    std::string text;
    for (auto value = values.begin(); value != values.end(); ++value) {
        if (value != values.begin()) text += kTagValueSeparator;
        text += ToUtf8(*value);
    }
    return text;
}

// The text of a field's frame as the engine reads it: of several (which a
// tag should not hold) the last.
std::string TextFrameText(const TagLib::ID3v2::Tag& tag, const char* id) {
    const FrameList& frames = tag.frameList(id);
    if (frames.isEmpty()) return {};
    const auto* text = dynamic_cast<const TextIdentificationFrame*>(frames.back());
    return text != nullptr ? TextOf(text->fieldList()) : ToUtf8(frames.back()->toString());
}

// The field's one frame takes the text (in an encoding that holds it, which
// TagLib picks when it writes); an empty text takes the frames out.
void SetTextFrame(TagLib::ID3v2::Tag& tag, const char* id, const std::string& text) {
    const TagLib::ByteVector frameId(id);
    const FrameList frames = tag.frameList(frameId);
    auto* first = frames.isEmpty() ? nullptr : dynamic_cast<TextIdentificationFrame*>(frames.front());
    for (Frame* frame : frames)
        if (frame != first || text.empty()) tag.removeFrame(frame, true);
    if (text.empty()) return;
    if (first == nullptr) {
        first = new TextIdentificationFrame(frameId, TagLib::String::Latin1);
        tag.addFrame(first);
    }
    first->setText(ValuesOf(text));
}

// The comment frame the engine reads as the song's comment: among those
// that show a text, a plain one (no description, or "Comments") ahead of a
// described one, one in the engine's language ahead of another; of equals,
// the last in the engine's language, else the first.
CommentsFrame* ShownComment(const TagLib::ID3v2::Tag& tag) {
    const std::string ownLanguage = GetLangCode();
    CommentsFrame* chosen = nullptr;
    int chosenRank = -1;
    for (Frame* frame : tag.frameList("COMM")) {
        auto* comment = dynamic_cast<CommentsFrame*>(frame);
        if (comment == nullptr || (comment->text().isEmpty() && comment->description().isEmpty())) continue;
        const TagLib::ByteVector language = comment->language();
        const bool own = AsciiEqualNoCase(std::string_view(language.data(), language.size()), ownLanguage);
        const std::string description = ToUtf8(comment->description());
        const bool plain = description.empty() || AsciiEqualNoCase(description, "Comments");
        const int rank = (plain ? 2 : 0) + (own ? 1 : 0);
        if (rank < chosenRank || (rank == chosenRank && !own)) continue;
        chosenRank = rank;
        chosen = comment;
    }
    return chosen;
}

void SetComment(TagLib::ID3v2::Tag& tag, const std::string& text) {
    CommentsFrame* shown = ShownComment(tag);
    if (text.empty()) {
        if (shown != nullptr) tag.removeFrame(shown, true);
        return;
    }
    if (shown == nullptr) {
        shown = new CommentsFrame(TagLib::String::Latin1);
        const std::string language = GetLangCode();
        shown->setLanguage(TagLib::ByteVector(language.data(), static_cast<unsigned>(language.size())));
        tag.addFrame(shown);
    }
    shown->setText(FromUtf8(text));
}

// Whether a pass over the fields writes them or only reads them.
enum class EFieldPass { kEdit, kRead };

// One field: previous takes what the tag held, then (in an edit) write
// changes it.
template <typename Read, typename Write>
void EditField(EFieldPass pass, const std::optional<std::string>& value, std::optional<std::string>* previous,
               Read read, Write write) {
    if (!value) return;
    if (previous != nullptr) *previous = read();
    if (pass == EFieldPass::kEdit) write(*value);
}

// A text for an ID3 v1 field, which holds Latin-1: other characters become
// '?' (cutting to the field's width is the block's own).
TagLib::String Latin1Of(const std::string& text) {
    const std::wstring wide = FromUtf8(text).toWString();
    std::string latin;
    for (const wchar_t c : wide) latin += c <= 0xFF ? static_cast<char>(c) : '?';
    return TagLib::String(latin, TagLib::String::Latin1);
}

void Id3v2Fields(EFieldPass pass, TagLib::ID3v2::Tag& tag, unsigned version, const TSongTagEdit& edit,
                 TSongTagEdit* previous) {
    const auto textField = [&](const std::optional<std::string>& value, std::optional<std::string> TSongTagEdit::*field,
                               const char* id) {
        EditField(
            pass, value, previous != nullptr ? &(previous->*field) : nullptr, [&] { return TextFrameText(tag, id); },
            [&](const std::string& text) { SetTextFrame(tag, id, text); });
    };
    textField(edit.title, &TSongTagEdit::title, "TIT2");
    textField(edit.artist, &TSongTagEdit::artist, "TPE1");
    textField(edit.album, &TSongTagEdit::album, "TALB");
    textField(edit.genre, &TSongTagEdit::genre, "TCON");
    // A v2.3 tag keeps its year in TYER, unless its tagger left a v2.4 date
    // there, which TagLib writes as TYER (and TDAT): that one takes it.
    const char* yearId = version >= 4 || !tag.frameList("TDRC").isEmpty() ? "TDRC" : "TYER";
    // TYER holds the year's four digits alone (ID3 v2.3, 4.2.1): a date
    // written back there (the undo of an edit of a v2.3 tag whose TDRC
    // TagLib wrote as TYER and TDAT) gives its year, its day staying in TDAT.
    const auto yearText = [&](const std::string& year) {
        if (std::string_view(yearId) == "TYER" && TagYearNumber(year) != 0) return year.substr(0, 4);
        return YearWrittenOver(year, TextFrameText(tag, yearId));
    };
    EditField(
        pass, edit.year, previous != nullptr ? &previous->year : nullptr, [&] { return TextFrameText(tag, yearId); },
        [&](const std::string& year) { SetTextFrame(tag, yearId, yearText(year)); });
    EditField(
        pass, edit.comment, previous != nullptr ? &previous->comment : nullptr,
        [&] {
            const CommentsFrame* shown = ShownComment(tag);
            return shown != nullptr ? ToUtf8(shown->text()) : std::string();
        },
        [&](const std::string& text) { SetComment(tag, text); });
}

void Id3v1Fields(EFieldPass pass, TagLib::ID3v1::Tag& tag, const TSongTagEdit& edit, TSongTagEdit* previous) {
    const auto textField = [&](const std::optional<std::string>& value, std::optional<std::string> TSongTagEdit::*field,
                               TagLib::String (TagLib::ID3v1::Tag::*get)() const,
                               void (TagLib::ID3v1::Tag::*set)(const TagLib::String&)) {
        EditField(
            pass, value, previous != nullptr ? &(previous->*field) : nullptr, [&] { return ToUtf8((tag.*get)()); },
            [&](const std::string& text) { (tag.*set)(Latin1Of(text)); });
    };
    textField(edit.title, &TSongTagEdit::title, &TagLib::ID3v1::Tag::title, &TagLib::ID3v1::Tag::setTitle);
    textField(edit.artist, &TSongTagEdit::artist, &TagLib::ID3v1::Tag::artist, &TagLib::ID3v1::Tag::setArtist);
    textField(edit.album, &TSongTagEdit::album, &TagLib::ID3v1::Tag::album, &TagLib::ID3v1::Tag::setAlbum);
    textField(edit.comment, &TSongTagEdit::comment, &TagLib::ID3v1::Tag::comment, &TagLib::ID3v1::Tag::setComment);
    EditField(
        pass, edit.year, previous != nullptr ? &previous->year : nullptr,
        [&] { return tag.year() != 0 ? std::to_string(tag.year()) : std::string(); },
        [&](const std::string& year) { tag.setYear(static_cast<unsigned>(TagYearNumber(year))); });
    EditField(
        pass, edit.genre, previous != nullptr ? &previous->genre : nullptr,
        [&] { return GenreTextOfNumber(static_cast<int>(tag.genreNumber())); },
        [&](const std::string& genre) { tag.setGenreNumber(static_cast<unsigned>(GenreNumberOfText(genre))); });
}

}  // namespace

void EditId3v2Fields(TagLib::ID3v2::Tag& tag, unsigned version, const TSongTagEdit& edit, TSongTagEdit* previous) {
    Id3v2Fields(EFieldPass::kEdit, tag, version, edit, previous);
}

void EditId3v1Fields(TagLib::ID3v1::Tag& tag, const TSongTagEdit& edit, TSongTagEdit* previous) {
    Id3v1Fields(EFieldPass::kEdit, tag, edit, previous);
}

TSongTagEdit ReadId3v2Fields(TagLib::ID3v2::Tag& tag, unsigned version, const TSongTagEdit& names) {
    TSongTagEdit held;
    Id3v2Fields(EFieldPass::kRead, tag, version, names, &held);
    return held;
}

TSongTagEdit ReadId3v1Fields(TagLib::ID3v1::Tag& tag, const TSongTagEdit& names) {
    TSongTagEdit held;
    Id3v1Fields(EFieldPass::kRead, tag, names, &held);
    return held;
}

#include "songsmith/library/wma_tag_rewrite.h"

#include <taglib/asffile.h>
#include <taglib/asftag.h>
#include <taglib/tbytevectorstream.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "filekit/ref_obj.h"
#include "songsmith/library/asf_tag_header.h"
#include "songsmith/library/song_tag_edit.h"
#include "songsmith/base/tag_fields.h"
#include "tonecore/convert/conv2file_obj.h"
#include "tonecore/convert/converter_factory.h"
#include "tonecore/tags/music_info.h"

namespace {

std::string Attribute(const TagLib::ASF::Tag& tag, const char* name) {
    const TagLib::ASF::AttributeList values = tag.attribute(name);
    return values.isEmpty() ? std::string() : values.front().toString().to8Bit(true);
}

// What the file's header holds for the fields the edit names, as the engine
// reads a WMA song: the content description's title, author and
// description, and the album, year and genre attributes.
TSongTagEdit HeldFields(const std::string& header, const TSongTagEdit& edit) {
    TSongTagEdit held;
    TagLib::ByteVectorStream stream(TagLib::ByteVector(header.data(), static_cast<unsigned>(header.size())));
    TagLib::ASF::File file(&stream, false);
    const TagLib::ASF::Tag* tag = file.isValid() ? file.tag() : nullptr;
    const auto take = [&](const std::optional<std::string>& named, std::optional<std::string>& into,
                          const std::function<std::string(const TagLib::ASF::Tag&)>& read) {
        if (named) into = tag != nullptr ? read(*tag) : std::string();
    };
    take(edit.title, held.title, [](const TagLib::ASF::Tag& t) { return t.title().to8Bit(true); });
    take(edit.artist, held.artist, [](const TagLib::ASF::Tag& t) { return t.artist().to8Bit(true); });
    take(edit.album, held.album, [](const TagLib::ASF::Tag& t) { return Attribute(t, "WM/AlbumTitle"); });
    take(edit.comment, held.comment, [](const TagLib::ASF::Tag& t) { return t.comment().to8Bit(true); });
    take(edit.year, held.year, [](const TagLib::ASF::Tag& t) { return Attribute(t, "WM/Year"); });
    take(edit.genre, held.genre, [](const TagLib::ASF::Tag& t) { return Attribute(t, "WM/Genre"); });
    return held;
}

// The edit as the converter's song information, with the bits of the
// fields it names.
std::uint32_t FillInfo(const TSongTagEdit& edit, TMusicInfo& info) {
    std::uint32_t fields = 0;
    const auto text = [&](const std::optional<std::string>& value, char* field, std::uint32_t bit) {
        if (!value) return;
        CopyToField(*value, field, TMusicInfo::kTextChars);
        fields |= bit;
    };
    text(edit.title, info.title, kTagFieldTitle);
    text(edit.artist, info.artist, kTagFieldArtist);
    text(edit.album, info.album, kTagFieldAlbum);
    text(edit.comment, info.comment, kTagFieldComment);
    // A genre number would be written as "(n)": the text goes alone.
    text(edit.genre, info.genre, kTagFieldGenre);
    info.genreIndex = kNoGenreIndex;
    if (edit.year) {
        info.year = TagYearNumber(*edit.year);
        fields |= kTagFieldYear;
    }
    return fields;
}

// The edit's texts whole: the record's fields cut them at 1023 bytes.
TWholeTagTexts WholeTexts(const TSongTagEdit& edit) {
    return {edit.title.value_or(""), edit.artist.value_or(""), edit.album.value_or(""), edit.comment.value_or(""),
            edit.genre.value_or("")};
}

}  // namespace

bool RewriteWmaTag(const char* path, const TSongTagEdit& edit, TSongTagEdit* previous) {
    // A header the tag reader cannot be given safely is not edited.
    const std::optional<std::string> header = ReadAsfTagHeader(path);
    if (!header) return false;
    const TSongTagEdit held = HeldFields(*header, edit);
    auto info = std::make_unique<TMusicInfo>();
    const std::uint32_t fields = FillInfo(edit, *info);
    // The encoder library is not needed to write a tag: the first one is
    // named so the converter is made even when none is present.
    CConv2FileObj* conv = NewCConv2FileObj(FILE_CONVERSION_WMA, 0);
    if (conv == nullptr) return false;
    conv->SetTagFields(fields);
    conv->SetWholeTexts(WholeTexts(edit));
    const bool written = conv->WriteTag(path, nullptr, info.get(), nullptr) >= 0;
    DeleteRefObject(&conv);
    if (written && previous != nullptr) *previous = held;
    return written;
}

std::optional<TSongTagEdit> ReadWmaTagTexts(const char* path, const TSongTagEdit& names) {
    const std::optional<std::string> header = ReadAsfTagHeader(path);
    if (!header) return std::nullopt;
    return HeldFields(*header, names);
}

// CConv2WmaFile::WriteTag: the song's texts as attributes of the finished
// file, set through the media module's metadata editor.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "filekit/log.h"
#include "platform/last_error.h"
#include "tonecore/load/wm_release.h"
#include "tonecore/convert/conv2wma_file.h"
#include "tonecore/engine/engine_errors.h"
#include "tonecore/tags/music_info.h"
#include "tonecore/tags/song_text_fields.h"
#include "tonecore/load/wma_errors.h"
#include "utilities/unicode.h"

namespace {

// A text attribute holds at most this many UTF-16 units: with its
// terminator, the 65,535 bytes an attribute's 16-bit length states.
constexpr std::size_t kMaxAttributeChars = 0xFFFF / 2 - 1;

}  // namespace

bool CConv2WmaFile::OpenEditor(const char* path) {
    widePath_ = Utf8ToUtf16(path);
    if (widePath_.empty() || !GetEncoderDll()) return false;
    void* info = nullptr;
    if (createEditor_(&editor_) < 0 || editor_ == nullptr || editor_->Open(widePath_.c_str()) < 0 ||
        editor_->QueryInterface(IID_IWMHeaderInfo, &info) < 0 || info == nullptr) {
        // Nothing was changed: the editor is let go without saving.
        if (editor_ != nullptr) editor_->Release();
        editor_ = nullptr;
        SetLastError(TONECORE_ERR_WMA_WRITER);
        return false;
    }
    headerInfo_ = static_cast<IWMHeaderInfo*>(info);
    return true;
}

bool CConv2WmaFile::SetAttribute(const char* name, WMT_ATTR_DATATYPE type, const BYTE* data, std::uint32_t length) {
    const std::u16string wideName = Utf8ToUtf16(name != nullptr ? name : "");
    if (headerInfo_ == nullptr) {
        DiscardEditor(TONECORE_ERR_WMA_ATTRIBUTE);
        return false;
    }
    const HRESULT result = length > 0xFFFF ? E_INVALIDARG
                                           : headerInfo_->SetAttribute(0, wideName.c_str(), type, data,
                                                                       static_cast<WORD>(length));
    if (result >= 0 || result == E_NOTIMPL) return true;
    DiscardEditor(TONECORE_ERR_WMA_ATTRIBUTE);
    return false;
}

void CConv2WmaFile::DiscardEditor(std::uint32_t code) {
    // Closed without saving: a file keeps its old attributes rather than
    // getting half of the new ones.
    if (editor_ != nullptr) editor_->Close();
    ReleaseInterface(editor_);
    Close();
    SetLastError(code);
}

bool CConv2WmaFile::SetAttributeString(const char* name, const char* text) {
    std::u16string wide = Utf8ToUtf16(text != nullptr ? text : "");
    if (wide.size() > kMaxAttributeChars) {
        // A new file's tag takes what the attribute holds; an edit is
        // refused rather than putting a cut text over the file's own.
        if (tagFields_ != kTagFieldsAll) {
            DiscardEditor(TONECORE_ERR_WMA_ATTRIBUTE);
            return false;
        }
        // Never half of a character: a high surrogate at the cut goes too.
        std::size_t kept = kMaxAttributeChars;
        if (wide[kept - 1] >= 0xD800 && wide[kept - 1] <= 0xDBFF) --kept;
        wide.resize(kept);
        LogFmt("CConv2WmaFile::SetAttributeString - %s cut to the %zu UTF-16 units an attribute holds", name,
               kept);
    }
    // UTF-16LE with its terminator.
    std::string bytes;
    for (char16_t unit : wide) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    bytes.append(2, '\0');
    return SetAttribute(name, WMT_TYPE_STRING, reinterpret_cast<const BYTE*>(bytes.data()),
                        static_cast<std::uint32_t>(bytes.size()));
}

bool CConv2WmaFile::SetSongAttributes(TMusicInfo& info) {
    // A whole tag sets what the record holds; an edit sets the fields it
    // names, an emptied one too, and leaves every other attribute alone.
    const bool whole = tagFields_ == kTagFieldsAll;
    const auto named = [&](std::uint32_t field) { return whole ? true : (tagFields_ & field) != 0; };
    // The texts are zero-terminated: a record's field, or a whole text.
    const auto textOf = [&](std::string TWholeTagTexts::*text, const char* field) {
        return WholeOrField(&wholeTexts_, text, field).data();
    };
    const struct {
        const char* name;
        const char* text;
        std::uint32_t field;
    } texts[] = {
        {"Title", textOf(&TWholeTagTexts::title, info.title), kTagFieldTitle},
        {"Author", textOf(&TWholeTagTexts::artist, info.artist), kTagFieldArtist},
        {"WM/AlbumTitle", textOf(&TWholeTagTexts::album, info.album), kTagFieldAlbum},
        {"Description", textOf(&TWholeTagTexts::comment, info.comment), kTagFieldComment},
        {"Copyright", info.copyright, 0},
    };
    // An edit that empties a field takes its attribute out of the file (a
    // whole tag passes over empty fields).
    const auto set = [&](const char* name, const char* text) {
        return text[0] != '\0' ? SetAttributeString(name, text) : SetAttribute(name, WMT_TYPE_STRING, nullptr, 0);
    };
    for (const auto& [name, text, field] : texts) {
        if (!named(field) || (whole && text[0] == '\0')) continue;
        if (!set(name, text)) return false;
    }
    // The CD identifier is a nicety: a file that cannot hold it keeps the rest.
    if (whole && info.cdIdentifierLength != 0 && headerInfo_ != nullptr) {
        const std::uint32_t length = std::min<std::uint32_t>(info.cdIdentifierLength, kCdIdentifierBytes);
        headerInfo_->SetAttribute(0, u"WM/MCDI", WMT_TYPE_BINARY, info.cdIdentifier, static_cast<WORD>(length));
    }
    const struct {
        const char* name;
        std::string text;
        std::uint32_t field;
    } numbers[] = {{"WM/Genre", wholeTexts_.genre.empty() ? GenreNameText(info) : wholeTexts_.genre, kTagFieldGenre},
                   {"WM/Year", YearText(info), kTagFieldYear},
                   {"WM/Track", TrackText(info), 0}};
    for (const auto& [name, text, field] : numbers) {
        if (!named(field) || (whole && text.empty())) continue;
        if (!set(name, text.c_str())) return false;
    }
    return true;
}

std::int64_t CConv2WmaFile::WriteTag(const char* path, const char* text, TMusicInfo* info, CFileObj* /*source*/) {
    if (tagType_ == TAG_TYPE_NONE && protect_ == 0) return 0;
    if (path == nullptr || !OpenEditor(path)) return -1;
    if (tagType_ == TAG_TYPE_NONE) {
        Close();
        return 0;
    }
    std::unique_ptr<TMusicInfo> fresh;
    if (info == nullptr) {
        fresh.reset(new (std::nothrow) TMusicInfo);
        if (fresh == nullptr) return Fail(TONECORE_ERR_OUT_OF_MEMORY);
        info = fresh.get();
    }
    const bool whole = tagFields_ == kTagFieldsAll;
    if (whole && info->title[0] == '\0') CreateDefaultTagTitleString(path, info->title);
    if (whole && info->encodedBy[0] == '\0' && text != nullptr) {
        std::snprintf(info->encodedBy, sizeof info->encodedBy, "%s", text);
    }
    // A failed attribute has already closed the editor without saving.
    if (!SetSongAttributes(*info)) return -1;
    if (!CloseSaving()) {
        SetLastError(TONECORE_ERR_WMA_ATTRIBUTE);
        return -1;
    }
    return 0;
}

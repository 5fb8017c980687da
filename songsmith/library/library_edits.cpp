#include "songsmith/library/library_edits.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string_view>
#include <utility>

#include "filekit/log.h"
#include "songsmith/base/genre_table.h"
#include "songsmith/base/keyed_format.h"
#include "songsmith/base/library_links.h"
#include "songsmith/library/folder_file_text.h"
#include "songsmith/library/library_load.h"
#include "songsmith/library/library_nodes.h"
#include "songsmith/library/song_file_tag.h"
#include "songsmith/library/song_tag_rewrite.h"
#include "songsmith/base/tag_fields.h"
#include "songvault/songvault.h"
#include "utilities/undo_manager.h"

namespace {

// A name as the store's 64-byte fields keep it, trimmed.
std::string StoredName(std::string_view text) { return std::string(TrimBlanks(CutToBuffer(text, SVT_NAME_BYTES))); }
std::string StoredName(const char* text) { return StoredName(std::string_view(text != nullptr ? text : "")); }

long IdOf(const CLibNode* node) { return static_cast<long>(node->databaseId); }

std::string NameOf(const CLibNode* node) { return node != nullptr ? node->name : std::string(); }

const char* Shown(const std::optional<std::string>& given, const char* kept) {
    return given ? given->c_str() : kept;
}

// The text a retag gives song for its folder: the text the user gave
// (whole) when the folder is the one it names, else the folder's name as
// the other songs' files hold it (whole, where the store keeps a 63-byte
// copy of a longer one).
std::optional<std::string> RetagText(const char* given, const CLibNode* folder, const CLibNode* song,
                                     EFolderText field) {
    const std::string name = NameOf(folder);
    // A text longer than the name it is stored as was given whole.
    if (given != nullptr && StoredName(given) == name && given != name) return std::string(given);
    if (folder == nullptr) return name;
    return FolderFileText(*folder, field, name, song);
}

// The library holds only these three formats; a song of another gets no
// file tag.
bool FormatHasTag(std::int16_t format) {
    return format == SVT_FORMAT_MP3 || format == SVT_FORMAT_WAV || format == SVT_FORMAT_WMA;
}

// The fields of change whose stored value the change altered (or that the
// user typed), whole.
TSongTagEdit ChangedFields(const TSongTagChange& change, const TSVT_Song& before, const TSVT_Song& after) {
    TSongTagEdit edit;
    const auto text = [](const std::optional<std::string>& given, const char* was, const char* is, bool typed,
                         std::optional<std::string>& into) {
        if (given && (typed || std::strcmp(was, is) != 0)) into = *given;
    };
    text(change.artist, before.artist, after.artist, change.namesTyped, edit.artist);
    text(change.album, before.album, after.album, change.namesTyped, edit.album);
    text(change.title, before.title, after.title, false, edit.title);
    text(change.comment, before.comment, after.comment, false, edit.comment);
    if (change.year >= 0 && before.year != after.year)
        edit.year = after.year > 0 ? std::to_string(after.year) : std::string();
    if (change.genre == kNoGenre && change.ownGenre && !change.ownGenre->empty())
        edit.genre = *change.ownGenre;
    else if (change.genre >= 0 && before.genre != after.genre)
        edit.genre = GenreTextOfNumber(after.genre);
    return edit;
}

// Why a song file did not take its tag, as the user can act on it: the
// file is gone, it or its folder (where the new file is made) cannot be
// written, or its tag holds what cannot be written back whole.
std::string WhyUnwritten(const char* path) {
    struct stat info {};
    if (::stat(path, &info) != 0) return KeyedText("LibTab_TagFileMissing");
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(path, error);
    const std::string folder = error ? std::string() : real.parent_path().string();
    if (::access(path, W_OK) != 0 || folder.empty() || ::access(folder.c_str(), W_OK) != 0)
        return KeyedText("LibTab_TagFileReadOnly");
    return KeyedText("LibTab_TagNotKept");
}

}  // namespace

bool RecordFound(bool found, const char* operation, const char* kind, const CLibNode* node) {
    if (!found)
        LogFmt("%s - %s not found in DB with ID = %ld (node = %s)", operation, kind, IdOf(node), node->name.c_str());
    return found;
}

CLibraryEdits::CScope::CScope(CLibraryEdits& edits) : edits_(edits) {
    edits_.view_.ShowBusy(true);
    ++edits_.depth_;
}

CLibraryEdits::CScope::~CScope() {
    edits_.view_.ShowBusy(false);
    if (--edits_.depth_ != 0 || edits_.unwritten_.empty()) return;
    const std::vector<std::string> paths = std::move(edits_.unwritten_);
    edits_.unwritten_.clear();
    edits_.view_.WarnUnwrittenTags(paths);
}

CLibraryEdits::CFileCollector::CFileCollector(CLibraryEdits& edits, bool active)
    : edits_(edits), outer_(edits.collector_) {
    if (active) edits_.collector_ = &steps_;
}

CLibraryEdits::CFileCollector::~CFileCollector() { edits_.collector_ = outer_; }

void CLibraryEdits::CFileCollector::Fill(TTagChangeSide& before, TTagChangeSide& after) const {
    for (const TSongFileStep& step : steps_) {
        if (step.file) {
            before.files.emplace_back(step.song, step.file->first);
            after.files.emplace_back(step.song, step.file->second);
        }
        before.records.push_back(step.recordBefore);
        after.records.push_back(step.recordAfter);
    }
}

CLibraryEdits::CLibraryEdits(const TLibraryPartners& partners, CLibraryNodes& nodes, ILibraryEditView& view)
    : partners_(partners), nodes_(nodes), view_(view), handlers_(std::make_shared<TLibraryEditHandlers>()) {
    handlers_->applyTagChange = [this](std::uint32_t kind, std::int32_t id, const TTagBlock& apply,
                                       const TTagBlock& other, const TTagChangeSide& side) {
        ApplyTagChange(kind, id, apply, other, side);
    };
    handlers_->applySongParents = [this](std::uint32_t kind, std::int32_t id, const char* artist,
                                         const char* album) { ApplySongParents(kind, id, artist, album); };
}

void CLibraryEdits::SetTrashHandlers(decltype(TLibraryEditHandlers::addNode) addNode,
                                     decltype(TLibraryEditHandlers::throwAwayNode) throwAwayNode) {
    handlers_->addNode = std::move(addNode);
    handlers_->throwAwayNode = std::move(throwAwayNode);
}

void CLibraryEdits::RecordUndo(CLibraryAtom& atom, bool undo) const {
    if (!undo) return;
    atom.SetHandlers(handlers_);
    if (CUndoMgr* history = partners_.undo) history->AddUndoNode(atom);
}

void CLibraryEdits::MoveSong(CLibNode* song, CLibNode* folder, bool removeFolders) {
    CLibNode* old = song->parent;
    if (old == folder) return;
    view_.UnpopulateItem(song);
    nodes_.Reparent(song, folder);
    if (old != nullptr) view_.DeleteEmptyFolder(old, removeFolders);
}

void CLibraryEdits::RelinkGenre(CLibNode* song, CLibNode* genre) {
    CLibNode* old = song->genre;
    if (old == genre || genre == nullptr) return;
    if (old != nullptr) std::erase(old->children, song);
    CLibraryNodes::LinkGenre(song, genre);
    // A genre left without songs leaves the tree; the next load weeds out
    // its record.
    if (old != nullptr && old->kind == kLibNodeGenre && old->children.empty()) view_.DestroyNode(old);
}

CLibraryEdits::TFileWrite CLibraryEdits::WriteSongFile(std::int32_t song, const TSVT_Song& record,
                                                      const TSongTagEdit& wanted) {
    TFileWrite write;
    // An undo or redo writes what its step holds for this song, or nothing.
    if (applying_) {
        if (const auto held = fileOverrides_.find(song); held != fileOverrides_.end()) write.edit = held->second;
    } else {
        write.edit = wanted;
    }
    if (!FormatHasTag(record.format) || write.edit.Empty()) return write;
    TSongTagEdit before;
    if (RewriteSongTag(record.path, write.edit, &before)) {
        write.before = std::move(before);
    } else {
        LogFmt("CLibraryTab::ChangeTag - Could not write the tag of %s", record.path);
        unwritten_.push_back(std::string(record.path) + ": " + WhyUnwritten(record.path));
    }
    return write;
}

void CLibraryEdits::TFileWrite::AddTo(std::int32_t song, TTagChangeSide& beforeSide, TTagChangeSide& afterSide) const {
    if (!before || edit.Empty()) return;
    beforeSide.files.emplace_back(song, *before);
    afterSide.files.emplace_back(song, edit);
}

void CLibraryEdits::NoteSongFile(std::int32_t song, const TFileWrite& write, const TSVT_Song& before,
                                 const TSVT_Song& after) {
    if (collector_ == nullptr) return;
    TSongFileStep step;
    step.song = song;
    if (write.before && !write.edit.Empty()) step.file.emplace(*write.before, write.edit);
    step.recordBefore = {song, before.year, before.genre};
    step.recordAfter = {song, after.year, after.genre};
    collector_->push_back(std::move(step));
}

void CLibraryEdits::ChangeSongTag(CLibNode* song, const TSongTagChange& change, bool undo, bool makeFolders) {
    // A folder's undo or redo gives each song its own year and genre, as
    // its step holds them, where the folder's change set them.
    const auto held = song != nullptr && applying_ ? recordOverrides_.find(song->databaseId) : recordOverrides_.end();
    if (held == recordOverrides_.end()) {
        RetagSong(song, change, undo, makeFolders);
        return;
    }
    TSongTagChange own = change;
    if (own.year >= 0) own.year = held->second.year;
    if (own.genre >= 0) own.genre = held->second.genre;
    RetagSong(song, own, undo, makeFolders);
}

void CLibraryEdits::RetagSong(CLibNode* song, const TSongTagChange& change, bool undo, bool makeFolders) {
    SVTENG_CSongvault* store = partners_.store;
    if (song == nullptr || store == nullptr) return;
    CScope scope(*this);
    TSVT_Song record{};
    if (!RecordFound(store->GetSong(song->databaseId, &record), "CLibraryTab::ChangeSongTag", "Song", song)) return;
    const bool newTitle = change.title && !change.title->empty();
    const bool newPath = change.path && !change.path->empty();
    Log("CLibraryTab::ChangeSongTag:");
    LogFmt("   artist: '%s' -> '%s'", record.artist, Shown(change.artist, record.artist));
    LogFmt("   album: '%s' -> '%s'", record.album, Shown(change.album, record.album));
    LogFmt("   title: '%s' -> '%s'", record.title, newTitle ? change.title->c_str() : record.title);
    LogFmt("   path: '%s' -> '%s'", record.path, newPath ? change.path->c_str() : record.path);
    LogFmt("   year: %d -> %d", record.year, change.year >= 0 ? change.year : record.year);
    LogFmt("   genre: %d -> %d", record.genre, change.genre >= 0 ? change.genre : record.genre);
    // A path the record cannot hold whole is refused rather than cut.
    if (newPath && change.path->size() >= sizeof record.path) {
        LogFmt("CLibraryTab::ChangeSongTag - Path too long for the library: %s", change.path->c_str());
        return;
    }
    const TSVT_Song before = record;
    if (change.artist) CopyToField(StoredName(*change.artist), record.artist);
    if (change.album) CopyToField(StoredName(*change.album), record.album);
    if (newTitle) {
        CopyToField(*change.title, record.title);
        CopyToField(*change.title, record.trackName);
    }
    if (change.comment) CopyToField(*change.comment, record.comment);
    if (newPath) CopyToField(*change.path, record.path);
    if (change.year >= 0) record.year = static_cast<std::int16_t>(change.year);
    if (change.genre >= 0) record.genre = static_cast<std::int16_t>(change.genre);
    if (!store->UpdateSong(&record)) {
        LogFmt("CLibraryTab::ChangeSongTag - Song could not be written, ID = %ld", IdOf(song));
        return;
    }

    // The file takes what the user changed, whole.
    const TFileWrite file =
        WriteSongFile(song->databaseId, record, change.file ? *change.file : ChangedFields(change, before, record));

    // The new side holds what the record took, so a redo of a change that
    // left fields alone does not blank them.
    TTagChangeSide beforeSide;
    TTagChangeSide afterSide;
    if (change.comment) {
        beforeSide.comment = std::string(FieldText(before.comment));
        afterSide.comment = std::string(FieldText(record.comment));
    }
    file.AddTo(song->databaseId, beforeSide, afterSide);
    CTagChangeAtom atom(kLibNodeSong, song->databaseId,
                        MakeTagBlock(before.artist, before.album, before.title, before.path, before.year, before.genre),
                        MakeTagBlock(record.artist, record.album, record.title, record.path, record.year, record.genre),
                        std::move(beforeSide), std::move(afterSide));
    RecordUndo(atom, undo);
    if (!undo) NoteSongFile(song->databaseId, file, before, record);

    const std::string_view shownTitle = TrimBlanks(FieldText(record.title));
    nodes_.SetNameAndText(song, shownTitle.empty() ? std::string_view(SongNameOfPath(record.path)) : shownTitle,
                          FieldText(record.path));
    CLibNode* artistNode = nodes_.FindOrAddArtist(store, FieldText(record.artist), makeFolders);
    CLibNode* albumNode = artistNode != nullptr
                              ? nodes_.FindOrAddAlbum(store, FieldText(record.album), artistNode, makeFolders)
                              : nullptr;

    // An album of this one song follows its year and genre. A missing album
    // record skips only that: the session and the rows still follow the
    // song's record.
    if (CLibNode* parent = song->parent;
        parent != nullptr && parent->kind == kLibNodeAlbum && parent->children.size() == 1) {
        TSVT_Album albumRecord{};
        if (store->GetAlbum(parent->databaseId, &albumRecord)) {
            albumRecord.year = record.year;
            albumRecord.genre = record.genre;
            store->UpdateAlbum(&albumRecord);
        } else {
            LogFmt("CLibraryTab::ChangeSongTag - Album not found in DB with ID = %ld (node = %s)", IdOf(parent),
                   parent->name.c_str());
        }
    }

    if (change.genre >= 0 && !song->inTrash) {
        CLibNode* genreNode = nodes_.FindOrAddGenre(store, record.genre, true);
        if (genreNode != nullptr && genreNode != song->genre) {
            RelinkGenre(song, genreNode);
            view_.RefreshNode(genreNode);
        }
    }

    ReplaceSessionReference(before.path, record, "CLibraryTab::ChangeTag - Replacing session reference");
    if (const auto& find = FindTabTagHandler()) find(before.path, record);

    view_.UnpopulateItem(song);
    view_.RefreshNode(artistNode);
    view_.RefreshNode(albumNode);
    view_.RefreshNode(song);
}

void CLibraryEdits::ChangeSongParents(CLibNode* song, const char* artist, const char* album, bool makeFolders,
                                      bool retag, bool undo) {
    SVTENG_CSongvault* store = partners_.store;
    if (song == nullptr || store == nullptr) return;
    CScope scope(*this);
    TSVT_Song record{};
    if (!RecordFound(store->GetSong(song->databaseId, &record), "CLibraryTab::ChangeSongParents", "Song", song)) return;
    const std::string artistName = StoredName(artist);
    const std::string albumName = StoredName(album);
    CLibNode* targetArtist = nodes_.FindOrAddArtist(store, artistName, makeFolders);
    // Without an artist the album is one of "<Untagged>".
    CLibNode* targetAlbum = nullptr;
    if (!albumName.empty()) {
        if (targetArtist != nullptr) {
            targetAlbum = nodes_.FindOrAddAlbum(store, albumName, targetArtist, makeFolders);
        } else if (artistName.empty()) {
            CLibNode* found = nodes_.FindOrAddAlbum(store, albumName, nodes_.Untagged(), false);
            if (found == nullptr && makeFolders) found = nodes_.FindOrAddAlbum(store, albumName, nullptr, true);
            if (found != nullptr && found->parent == nodes_.Untagged()) targetAlbum = found;
        }
    }
    CLibNode* currentArtist = CLibraryNodes::ArtistOfSong(song);
    CLibNode* currentAlbum = CLibraryNodes::AlbumOfSong(song);
    if (targetArtist == currentArtist && targetAlbum == currentAlbum && !song->inTrash) return;

    CSongParentsAtom atom(kLibNodeSong, song->databaseId, record.artist, record.album, artistName.c_str(),
                          albumName.c_str());
    RecordUndo(atom, undo);

    if (targetAlbum != nullptr && targetAlbum != currentAlbum) {
        MoveSong(song, targetAlbum, true);
    } else if (targetArtist == nullptr) {
        MoveSong(song, targetAlbum != nullptr ? targetAlbum : nodes_.Untagged(), true);
    } else if (targetArtist == currentArtist) {
        // Up from its album to the artist: the emptied album leaves the
        // tree, its record stays until the next load weeds it out.
        MoveSong(song, targetArtist, false);
    } else {
        const std::string name = !albumName.empty() ? albumName : std::string(FieldText(record.album));
        CLibNode* folder = targetArtist;
        if (!name.empty()) {
            CLibNode* found = nodes_.FindOrAddAlbum(store, name, targetArtist, false);
            if (found == nullptr) {
                found = nodes_.FindOrAddAlbum(store, name, targetArtist, true);
                TSVT_Album albumRecord{};
                if (found != nullptr && store->GetAlbum(found->databaseId, &albumRecord)) {
                    albumRecord.year = record.year;
                    albumRecord.genre = record.genre;
                    store->UpdateAlbum(&albumRecord);
                } else if (found != nullptr) {
                    LogFmt("CLibraryTab::ChangeSongParents - Album not found in DB with ID = %ld (node = %s)",
                           IdOf(found), found->name.c_str());
                    return;
                }
            }
            if (found != nullptr) folder = found;
        }
        MoveSong(song, folder, true);
    }

    if (retag) {
        TSongTagChange names;
        names.artist = RetagText(artist, CLibraryNodes::ArtistOfSong(song), song, EFolderText::kArtist);
        names.album = RetagText(album, CLibraryNodes::AlbumOfSong(song), song, EFolderText::kAlbum);
        ChangeSongTag(song, names, undo, false);
    }
    view_.RefreshNode(CLibraryNodes::ArtistOfSong(song));
    view_.RefreshNode(song->parent);
    view_.RefreshNode(song);
}

void CLibraryEdits::ChangeArtistTag(CLibNode* artist, const char* name, bool undo, bool typed) {
    SVTENG_CSongvault* store = partners_.store;
    if (artist == nullptr || store == nullptr || name == nullptr) return;
    CScope scope(*this);
    TSVT_Artist record{};
    if (!RecordFound(store->GetArtist(artist->databaseId, &record), "CLibraryTab::ChangeArtistTag", "Artist", artist))
        return;
    const std::string newName = StoredName(name);
    LogFmt("   name: '%s' -> '%s'", record.name, newName.c_str());
    // A typed name whose store copy stays is still a change of the files,
    // and so is its undo or redo.
    if (newName.empty() || (newName == artist->name && !typed && !applying_)) return;

    if (CLibNode* other = nodes_.FindOrAddArtist(store, newName, false); other != nullptr && other != artist) {
        // A merge: every child moves to the other artist; the last one to
        // leave takes this artist with it.
        const std::vector<CLibNode*> children = artist->children;
        for (CLibNode* child : children) {
            if (child->kind == kLibNodeAlbum)
                ChangeAlbumTag(child, name, nullptr, -1, -1, undo);
            else if (child->IsSong())
                ChangeSongParents(child, name, nullptr, false, true, undo);
        }
        view_.RefreshNode(other);
        return;
    }

    TTagChangeSide beforeSide;
    TTagChangeSide afterSide;
    {
        CFileCollector files(*this, undo);
        const std::string oldName(FieldText(record.name));
        CopyToField(newName, record.name);
        if (!store->UpdateArtist(&record)) {
            LogFmt("CLibraryTab::ChangeArtistTag - Artist could not be written, ID = %ld", IdOf(artist));
            return;
        }
        const std::string text = artist->text;
        nodes_.SetNameAndText(artist, newName, text);
        const std::vector<CLibNode*> children = artist->children;
        for (CLibNode* child : children) {
            if (child->kind == kLibNodeAlbum) {
                ChangeAlbumTag(child, name, nullptr, -1, -1, false, typed);
            } else if (child->IsSong()) {
                TSongTagChange change;
                change.artist = name;
                change.namesTyped = typed;
                ChangeSongTag(child, change, false, false);
            }
        }
        files.Fill(beforeSide, afterSide);
        // The step goes in after its songs' files were written, which it
        // takes back too.
        CTagChangeAtom atom(kLibNodeArtist, artist->databaseId,
                            MakeTagBlock(oldName.c_str(), nullptr, nullptr, nullptr, -1, -1),
                            MakeTagBlock(newName.c_str(), nullptr, nullptr, nullptr, -1, -1), std::move(beforeSide),
                            std::move(afterSide));
        RecordUndo(atom, undo);
    }
    view_.RefreshNode(artist);
}

void CLibraryEdits::ChangeAlbumTag(CLibNode* album, const char* artist, const char* name, int year, int genre,
                                   bool undo, bool typed, const char* ownGenre) {
    SVTENG_CSongvault* store = partners_.store;
    if (album == nullptr || store == nullptr) return;
    CScope scope(*this);
    TSVT_Album record{};
    if (!RecordFound(store->GetAlbum(album->databaseId, &record), "CLibraryTab::ChangeAlbumTag", "Album", album))
        return;
    const std::string artistName = artist != nullptr ? StoredName(artist) : std::string(FieldText(record.artist));
    const bool nameGiven = name != nullptr && !StoredName(name).empty();
    const std::string newName = nameGiven ? StoredName(name) : std::string(FieldText(record.name));
    const int newYear = year >= 0 ? year : record.year;
    const int newGenre = genre >= 0 ? genre : record.genre;
    LogFmt("   name: '%s' -> '%s'", record.name, newName.c_str());
    LogFmt("   artist: '%s' -> '%s'", record.artist, artistName.c_str());
    LogFmt("   year: %d -> %d", record.year, newYear);
    LogFmt("   genre: %d -> %d", record.genre, newGenre);
    // The songs take the album's artist and name when they change (or the
    // user typed them), as the user gave them; what did not change stays as
    // each song has it.
    TSongTagChange songChange;
    if (artist != nullptr && (typed || artistName != FieldText(record.artist))) songChange.artist = artist;
    if (nameGiven && (typed || newName != FieldText(record.name))) songChange.album = name;
    songChange.namesTyped = typed;
    songChange.year = year;
    songChange.genre = genre;
    if (ownGenre != nullptr) songChange.ownGenre = ownGenre;

    CLibNode* currentArtist =
        album->parent != nullptr && album->parent->kind == kLibNodeArtist ? album->parent : nullptr;
    CLibNode* targetArtist = nodes_.FindOrAddArtist(store, artistName, false);
    CLibNode* existing = targetArtist != nullptr ? nodes_.FindOrAddAlbum(store, newName, targetArtist, false) : nullptr;
    const std::vector<CLibNode*> songs = album->children;
    CLibNode* result = album;
    // A year or genre the user left alone stays "unchanged" on both sides:
    // an undo must not hand the album's (0 and 255 for songs that differ)
    // to its songs.
    const TTagBlock oldBlock = MakeTagBlock(record.artist, record.name, nullptr, nullptr, year >= 0 ? record.year : -1,
                                            genre >= 0 ? record.genre : -1);
    const TTagBlock newBlock = MakeTagBlock(artistName.c_str(), newName.c_str(), nullptr, nullptr, year, genre);

    if (targetArtist == currentArtist && (existing == nullptr || existing == album)) {
        // Renamed in place; the songs take what changed.
        CFileCollector files(*this, undo);
        CopyToField(artistName, record.artist);
        CopyToField(newName, record.name);
        record.year = static_cast<std::int16_t>(newYear);
        record.genre = static_cast<std::int16_t>(newGenre);
        if (!store->UpdateAlbum(&record)) {
            LogFmt("CLibraryTab::ChangeAlbumTag - Album could not be written, ID = %ld", IdOf(album));
            return;
        }
        const std::string text = album->text;
        nodes_.SetNameAndText(album, newName, text);
        if (genre >= 0) nodes_.FindOrAddGenre(store, newGenre, true);
        for (CLibNode* song : songs)
            if (song->IsSong()) ChangeSongTag(song, songChange, false, false);
        TTagChangeSide beforeSide;
        TTagChangeSide afterSide;
        files.Fill(beforeSide, afterSide);
        CTagChangeAtom atom(kLibNodeAlbum, album->databaseId, oldBlock, newBlock, std::move(beforeSide),
                            std::move(afterSide));
        RecordUndo(atom, undo);
    } else if (existing != nullptr) {
        // A merge into the album of that name: each song moves and is
        // retagged with a step of its own.
        for (CLibNode* song : songs) {
            if (!song->IsSong()) continue;
            ChangeSongParents(song, artistName.c_str(), newName.c_str(), false, false, undo);
            ChangeSongTag(song, songChange, undo, false);
        }
        result = existing;
    } else {
        // To another artist (made when missing): the songs move, making the
        // album under it. The songs' own undo steps take them back; no step
        // names this album, whose record goes with its last song and whose
        // id the store may hand to the next album made.
        CopyToField(artistName, record.artist);
        CopyToField(newName, record.name);
        record.year = static_cast<std::int16_t>(newYear);
        record.genre = static_cast<std::int16_t>(newGenre);
        store->UpdateAlbum(&record);
        targetArtist = nodes_.FindOrAddArtist(store, artistName, true);
        const std::string artistText = artist != nullptr ? artist : artistName;
        const std::string nameText = nameGiven ? name : newName;
        // Typed names go into the files whole, as the merge above writes
        // them; a retag by the folders' names would keep a long name's end.
        for (CLibNode* song : songs) {
            if (!song->IsSong()) continue;
            ChangeSongParents(song, artistText.c_str(), nameText.c_str(), true, !typed, undo);
            if (typed) ChangeSongTag(song, songChange, undo, false);
        }
        result = nodes_.FindOrAddAlbum(store, newName, targetArtist, false);
    }
    if (result != nullptr) view_.RefreshNode(result);
}

void CLibraryEdits::ChangeGenreTag(CLibNode* genre, int number, bool undo, const char* ownText) {
    SVTENG_CSongvault* store = partners_.store;
    if (genre == nullptr || store == nullptr || genre->kind != kLibNodeGenre) return;
    CScope scope(*this);
    TSVT_Genre record{};
    if (!RecordFound(store->GetGenre(genre->databaseId, &record), "CLibraryTab::ChangeGenreTag", "Genre", genre))
        return;
    LogFmt("   genre: %d -> %d", record.genre, number);
    const std::vector<CLibNode*> songs = genre->children;
    TSongTagChange change;
    change.genre = number;
    // A genre of the user's own goes into the files as typed; the store,
    // which keeps numbers, holds none for it (as the Song Tag dialog does).
    if (ownText != nullptr) change.ownGenre = ownText;
    CLibNode* other = nodes_.FindOrAddGenre(store, number, false);
    if (other != nullptr && other != genre) {
        // A merge: each song retagged moves to the other genre's songs.
        const std::int32_t id = genre->databaseId;
        for (CLibNode* song : songs) ChangeSongTag(song, change, undo, false);
        // The last song to leave takes the genre's node with it.
        if (nodes_.FindNode(kLibNodeGenre, id) == genre && genre->children.empty()) view_.DestroyNode(genre);
    } else {
        const char* name = GenreTableName(number);
        if (name == nullptr) return;
        CFileCollector files(*this, undo);
        nodes_.SetNameAndText(genre, name, std::to_string(number));
        for (CLibNode* song : songs) ChangeSongTag(song, change, false, false);
        TTagChangeSide beforeSide;
        TTagChangeSide afterSide;
        files.Fill(beforeSide, afterSide);
        CTagChangeAtom atom(kLibNodeGenre, genre->databaseId,
                            MakeTagBlock(nullptr, nullptr, nullptr, nullptr, -1, record.genre),
                            MakeTagBlock(nullptr, nullptr, nullptr, nullptr, -1, number), std::move(beforeSide),
                            std::move(afterSide));
        RecordUndo(atom, undo);
    }
    view_.RefreshNode(nodes_.GenreRoot());
}

void CLibraryEdits::DeleteTag(CLibNode* song, bool undo) {
    SVTENG_CSongvault* store = partners_.store;
    if (song == nullptr || store == nullptr) return;
    CScope scope(*this);
    TSVT_Song record{};
    if (!RecordFound(store->GetSong(song->databaseId, &record), "CLibraryTab::DeleteTag", "Song", song)) return;
    LogFmt("CLibraryTab::DeleteTag - Deleting tag of %s", song->name.c_str());
    const TSVT_Song before = record;
    std::memset(record.artist, 0, sizeof record.artist);
    std::memset(record.album, 0, sizeof record.album);
    record.year = 0;
    record.genre = SVT_GENRE_NONE;
    if (!store->UpdateSong(&record)) {
        LogFmt("CLibraryTab::DeleteTag - Song could not be written, ID = %ld", IdOf(song));
        return;
    }
    // The file loses the same fields.
    TSongTagChange removed;
    removed.artist = "";
    removed.album = "";
    removed.year = 0;
    removed.genre = SVT_GENRE_NONE;
    const TFileWrite file = WriteSongFile(song->databaseId, record, ChangedFields(removed, before, record));
    TTagChangeSide beforeSide;
    TTagChangeSide afterSide;
    file.AddTo(song->databaseId, beforeSide, afterSide);
    CTagChangeAtom atom(kLibNodeSong, song->databaseId,
                        MakeTagBlock(before.artist, before.album, before.title, before.path, before.year, before.genre),
                        MakeTagBlock("", "", nullptr, nullptr, 0, SVT_GENRE_NONE), std::move(beforeSide),
                        std::move(afterSide));
    RecordUndo(atom, undo);
    if (!undo) NoteSongFile(song->databaseId, file, before, record);
    MoveSong(song, nodes_.Untagged(), false);
    song->indent = 2;
    if (!song->inTrash) RelinkGenre(song, nodes_.NoGenre());
    ReplaceSessionReference(before.path, record, "CLibraryTab::DeleteTag - Replacing session reference");
    if (const auto& find = FindTabTagHandler()) find(before.path, record);
    view_.RefreshNode(song);
}

void CLibraryEdits::EditSong(CLibNode* song, const TSongTagChange& change) {
    SVTENG_CSongvault* store = partners_.store;
    if (song == nullptr || store == nullptr) return;
    CScope scope(*this);
    TSVT_Song record{};
    if (!store->GetSong(song->databaseId, &record)) return;
    if (change.artist || change.album)
        ChangeSongParents(song, change.artist ? change.artist->c_str() : record.artist,
                          change.album ? change.album->c_str() : record.album, true, false, true);
    ChangeSongTag(song, change, true, true);
}

CNoNewUndos::CNoNewUndos(CUndoMgr* history) : history_(history) {
    if (history_ != nullptr) history_->DisableNewUndos();
}

CNoNewUndos::~CNoNewUndos() {
    if (history_ != nullptr) history_->EnableNewUndos();
}

void CLibraryEdits::ApplyTagChange(std::uint32_t kind, std::int32_t id, const TTagBlock& apply, const TTagBlock& other,
                                   const TTagChangeSide& side) {
    SVTENG_CSongvault* store = partners_.store;
    if (store == nullptr) return;
    CNoNewUndos noUndo(partners_.undo);
    // The song files take what the step holds for them, whole.
    applying_ = true;
    fileOverrides_.clear();
    for (const auto& [song, file] : side.files) fileOverrides_[song] = file;
    recordOverrides_.clear();
    for (const TTagChangeSide::TSongRecord& record : side.records) recordOverrides_[record.song] = record;
    CLibNode* node = nodes_.FindNode(kind, id);
    // A folder whose node went (merged away, emptied) is looked up by the
    // name the other side gave it.
    switch (kind) {
        case kLibNodeArtist:
            if (node == nullptr) node = nodes_.FindOrAddArtist(store, other.artist, false);
            if (node != nullptr) ChangeArtistTag(node, apply.artist, false);
            break;
        case kLibNodeAlbum:
            if (node == nullptr)
                node = nodes_.FindOrAddAlbum(store, other.album, nodes_.FindOrAddArtist(store, other.artist, false),
                                             false);
            if (node != nullptr) ChangeAlbumTag(node, apply.artist, apply.album, apply.year, apply.genre, false);
            break;
        case kLibNodeGenre:
            if (node == nullptr) node = nodes_.FindOrAddGenre(store, other.genre, false);
            if (node != nullptr && node->kind == kLibNodeGenre) ChangeGenreTag(node, apply.genre, false);
            break;
        case kLibNodeSong:
            // A song that is not in the tree is skipped.
            if (node == nullptr) break;
            ChangeSongParents(node, apply.artist, apply.album, true, false, false);
            {
                TSongTagChange change;
                change.artist = apply.artist;
                change.album = apply.album;
                change.title = apply.title;
                change.path = apply.path;
                change.comment = side.comment;
                change.year = apply.year;
                change.genre = apply.genre;
                ChangeSongTag(node, change, false, true);
            }
            break;
        default: break;
    }
    applying_ = false;
    fileOverrides_.clear();
    recordOverrides_.clear();
}

void CLibraryEdits::ApplySongParents(std::uint32_t kind, std::int32_t id, const char* artist, const char* album) {
    CNoNewUndos noUndo(partners_.undo);
    CLibNode* node = nodes_.FindNode(kind, id);
    if (node == nullptr || !node->IsSong()) return;
    ChangeSongParents(node, artist, album, true, false, false);
}


/*
 * Writes a benchmark music home of MP3 and WAV files whose tag bytes are built by hand, or reuses
 * one that an earlier run left whole. MakeOrReuse first reads the hidden shape file. Only when
 * that file is missing, unreadable or of another song count does it wipe the folder, call Make and
 * then WriteShape. Make walks the songs in order with one seeded generator, opening a new artist
 * and album folder at every tenth song, and counts what it writes into the TShape that the shape
 * file stores. Id3v23Tag and WaveFile share the byte helpers Be32, Le32, Le16, SyncSafe and
 * RiffChunk.
 */
#include "songsmith/library/bench/tagged_home.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace tagged_home {

namespace {

namespace fs = std::filesystem;

// Bump when the files change, so that a home of an older kind is made anew.
constexpr const char* kShapeFile = "/.tagged-home-v1";
// Songs 0 to 9 form album 0, songs 10 to 19 form album 1, and so on.
constexpr int kSongsPerAlbum = 10;
// Song n is a WAV when n % 33 == 32, so songs 32, 65 and 98 are WAVs; the next two constants use
// the same remainder test.
constexpr int kWavEvery = 33;
// Songs 199, 399 and so on keep only a title, track, year and genre.
constexpr int kTitleOnlyEvery = 200;
// Albums with index 19, 39 and so on get no genre, so every song in them counts toward noGenre.
constexpr int kNoGenreAlbumEvery = 20;

// Syllables of names, one table a script.
const std::vector<std::vector<std::string>>& Scripts() {
    // Built on the first call; Make cycles artists through these tables by index, and the seventh
    // artist wraps back to the first table.
    static const std::vector<std::vector<std::string>> scripts = {
        {"Ré", "mi", "Zoë", "Ån", "ders", "Çe", "lik", "Mü", "ller", "Ñu", "ño", "Bjø", "rn", "Łu", "kasz", "Sø",
         "ren", "Dvo", "řák", "Fa", "bré", "Ga", "ël", "Ú", "lfa", "Šte", "fan", "Ïs", "sa", "Ór", "la"},
        {"Ва", "си", "лий", "Пёт", "ров", "Жа", "нна", "Оль", "га", "Ми", "ха", "ил", "Ще", "глов", "Ка", "тя", "Юр",
         "ий", "Зо", "я", "Бо", "рис", "Лю", "дми", "ла", "Эль", "ви", "ра"},
        {"Αλ", "έ", "ξης", "Νι", "κο", "λά", "ου", "Ει", "ρή", "νη", "Γι", "ώρ", "γος", "Φω", "τει", "νή", "Δη",
         "μή", "τρης", "Σο", "φί", "α", "Θε", "ό", "δω", "ρος"},
        {"山", "田", "太", "郎", "花", "子", "鈴", "木", "雪", "月", "風", "海", "林", "春", "陽", "明", "美", "夜",
         "空", "星", "川", "森", "光", "音"},
        {"김", "민", "준", "서", "연", "지", "우", "하", "은", "박", "수", "진", "이", "현", "아", "윤", "성", "희"},
        {"Ար", "մեն", "Նա", "րե", "կ", "Սա", "րո", "յան", "Գա", "յա", "նե", "Հով", "հան", "նես", "Լի", "լիթ"},
    };
    return scripts;
}

// ID3 genre numbers the albums take (a few of the first 80).
constexpr int kGenres[] = {0,  1,  2,  4,  5,  6,  7,  8,  9,  10, 12, 13, 14, 15, 16, 17, 18, 20, 21, 24,
                           26, 28, 32, 33, 34, 35, 37, 40, 42, 43, 45, 47, 51, 52, 57, 58, 61, 66, 70, 79};

std::string Word(std::mt19937& random, const std::vector<std::string>& syllables, int parts) {
    std::string word;
    // Each syllable is drawn on its own, so a word may repeat one; every draw advances the shared
    // generator, which keeps the whole home the same for the same seed.
    for (int i = 0; i < parts; ++i) word += syllables[random() % syllables.size()];
    return word;
}

// A name of words words in the script, each of two or three syllables.
std::string Name(std::mt19937& random, int script, int words) {
    const auto& syllables = Scripts()[static_cast<std::size_t>(script)];
    std::string name;
    for (int i = 0; i < words; ++i) {
        if (i > 0) name += ' ';
        // Each word takes two or three syllables, and that count is drawn before the syllables.
        name += Word(random, syllables, 2 + static_cast<int>(random() % 2));
    }
    return name;
}

// A name not in used yet.
std::string UniqueName(std::mt19937& random, int script, int words, std::set<std::string>& used) {
    for (;;) {
        std::string name = Name(random, script, words);
        // On a clash the next try has one more word, which makes a fresh name likelier; the set
        // holds every name returned so far.
        if (used.insert(name).second) return name;
        ++words;
    }
}

std::string Be32(std::uint32_t v) {
    // Most significant byte first, as ID3 frame sizes need: 200 gives 00 00 00 C8.
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
std::string Le32(std::uint32_t v) {
    // Least significant byte first, as RIFF and WAV fields need.
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}
std::string Le16(std::uint16_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string SyncSafe(std::uint32_t v) {
    // Seven bits to a byte with the top bit clear, as the ID3 tag size needs: 200 gives 00 00 01
    // 48, since 200 >> 7 is 1 and 200 & 0x7F is 0x48.
    return {static_cast<char>((v >> 21) & 0x7F), static_cast<char>((v >> 14) & 0x7F),
            static_cast<char>((v >> 7) & 0x7F), static_cast<char>(v & 0x7F)};
}

// The UTF-8 text's code points.
std::vector<std::uint32_t> CodePoints(const std::string& utf8) {
    std::vector<std::uint32_t> points;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the sequence length, and each continuation byte adds six bits. For
        // "é" (C3 A9) the length is 2, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 gives 0xE9.
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        std::uint32_t point = length == 1 ? lead : lead & (0x7F >> length);
        // The bound check stops at the end of the string when a sequence is cut short.
        for (int k = 1; k < length && i + static_cast<std::size_t>(k) < utf8.size(); ++k)
            point = (point << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
        points.push_back(point);
        i += static_cast<std::size_t>(length);
    }
    return points;
}

// A v2.3 text frame's data: ISO 8859-1 when every character fits, else
// UTF-16 with a byte-order mark (the names here stay in the basic plane).
std::string Id3TextData(const std::string& utf8) {
    const std::vector<std::uint32_t> points = CodePoints(utf8);
    bool latin1 = true;
    for (const std::uint32_t point : points) latin1 = latin1 && point < 0x100;
    // The first byte is the ID3 encoding: 0 for ISO 8859-1, 1 for UTF-16 with a byte-order mark;
    // FF FE marks little-endian, which matches Le16.
    std::string data(1, latin1 ? '\0' : '\1');
    if (!latin1) data += "\xFF\xFE";
    for (const std::uint32_t point : points)
        data += latin1 ? std::string(1, static_cast<char>(point)) : Le16(static_cast<std::uint16_t>(point));
    return data;
}

// A song's texts as written into a tag; an empty text, a year of 0 or a genre of -1 leaves out its
// frame or item.
struct TSong {
    std::string title, artist, album;
    int track = 0;
    int year = 0;
    int genre = -1;  // none
};

std::string Id3v23Tag(const TSong& song) {
    std::string frames;
    auto frame = [&frames](const char* id, const std::string& text) {
        // Skipping empty texts is how title-only songs end up with no artist or album frame.
        if (text.empty()) return;
        const std::string data = Id3TextData(text);
        // Each frame is its four-letter id, a big-endian size of the data alone, two zero flag
        // bytes, then the data.
        frames += std::string(id) + Be32(static_cast<std::uint32_t>(data.size())) + std::string(2, '\0') + data;
    };
    frame("TIT2", song.title);
    frame("TPE1", song.artist);
    frame("TALB", song.album);
    frame("TRCK", std::to_string(song.track));
    frame("TYER", song.year > 0 ? std::to_string(song.year) : std::string());
    // The genre is written as its number in parentheses, so 17 becomes "(17)".
    frame("TCON", song.genre >= 0 ? "(" + std::to_string(song.genre) + ")" : std::string());
    // The tag header is "ID3", version 3.0 and no flags, followed by the synchsafe size of the
    // frames; the size leaves out these ten header bytes.
    return std::string("ID3\x03\x00\x00", 6) + SyncSafe(static_cast<std::uint32_t>(frames.size())) + frames;
}

// Six silent MPEG-1 layer III frames, mono, 32 kbit/s at 32 kHz (144 bytes
// each, no side information set): about a fifth of a second.
const std::string& SilentFrames() {
    // Built once, so every MP3 gets the same 864 bytes (6 × 144) after its tag.
    static const std::string frames = [] {
        std::string frame("\xFF\xFB\x18\xC0", 4);
        frame.resize(144, '\0');
        std::string all;
        for (int i = 0; i < 6; ++i) all += frame;
        return all;
    }();
    return frames;
}

std::string RiffChunk(const std::string& id, const std::string& data) {
    std::string chunk = id + Le32(static_cast<std::uint32_t>(data.size())) + data;
    // RIFF chunks start at even offsets, so data of odd size gets one pad byte that its size does
    // not count.
    if (data.size() % 2 != 0) chunk += '\0';
    return chunk;
}

// A WAV file: 8-bit mono at 8 kHz, a tenth of a second, its texts in an
// INFO list (UTF-8, each ended by a zero byte).
std::string WaveFile(const TSong& song, const std::string& genreName) {
    std::string info = "INFO";
    auto item = [&info](const char* id, const std::string& text) {
        // The zero byte is added before the chunk is built, so the chunk size counts the
        // terminator.
        if (!text.empty()) info += RiffChunk(id, text + '\0');
    };
    item("INAM", song.title);
    item("IART", song.artist);
    item("IPRD", song.album);
    item("IGNR", genreName);
    item("ICRD", song.year > 0 ? std::to_string(song.year) : std::string());
    item("ITRK", std::to_string(song.track));
    // PCM format 1, one channel, 8000 samples and 8000 bytes a second, one byte a block, 8 bits a
    // sample.
    const std::string format = Le16(1) + Le16(1) + Le32(8000) + Le32(8000) + Le16(1) + Le16(8);
    const std::string body =
        "WAVE" + RiffChunk("fmt ", format) + RiffChunk("LIST", info) + RiffChunk("data", std::string(800, '\x80'));
    // The RIFF size counts everything after the size field, starting with "WAVE".
    return "RIFF" + Le32(static_cast<std::uint32_t>(body.size())) + body;
}

bool Write(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed even when the write fell short, and both steps must succeed for true.
    return std::fclose(file) == 0 && written;
}

// A file or folder name: no slash.
std::string FileName(std::string text) {
    // Keeps a name with a slash from adding another folder level.
    for (char& c : text)
        if (c == '/') c = '-';
    return text;
}

bool Make(const std::string& folder, int songs, TShape& shape) {
    // The fixed seed makes every run with the same song count write the same names, years and
    // genres.
    std::mt19937 random(131);
    std::set<std::string> artistNames;
    std::set<int> genres;
    // Resetting here drops any values that a failed ReadShape left in shape.
    shape = TShape{};
    shape.songs = songs;
    std::string artist, album, albumFolder;
    std::set<std::string> albumNames;
    int script = 0, albumsLeft = 0, genre = -1, year = 0;
    for (int n = 0; n < songs; ++n) {
        const int albumIndex = n / kSongsPerAlbum;
        if (n % kSongsPerAlbum == 0) {
            if (albumsLeft == 0) {
                // A new artist with one to eight albums, in the next script.
                script = shape.artists % static_cast<int>(Scripts().size());
                artist = UniqueName(random, script, 2, artistNames);
                // Artist k gets 1 + 5k % 8 albums, so artists 0, 1, 2 and 3 get 1, 6, 3 and 8.
                albumsLeft = 1 + (shape.artists * 5) % 8;
                // Album names need only be unique within one artist, because that artist's albums
                // share one folder.
                albumNames.clear();
                ++shape.artists;
            }
            --albumsLeft;
            album = UniqueName(random, script, 1 + static_cast<int>(random() % 3), albumNames);
            // The genre is drawn once per album, so all ten of its songs share it.
            genre = albumIndex % kNoGenreAlbumEvery == kNoGenreAlbumEvery - 1
                        ? -1
                        : kGenres[random() % (sizeof kGenres / sizeof kGenres[0])];
            if (genre >= 0) genres.insert(genre);
            // random() % 64 adds 0 to 63 to the base year, drawn once per album.
            year = 1960 + static_cast<int>(random() % 64);
            albumFolder = folder + "/Music/" + FileName(artist) + "/" + FileName(album);
            std::error_code error;
            fs::create_directories(albumFolder, error);
            // A folder that cannot be made stops the build, and MakeOrReuse then writes no shape
            // file.
            if (error) return false;
            ++shape.albums;
        }
        TSong song;
        song.title = Name(random, script, 1 + static_cast<int>(random() % 3));
        song.track = n % kSongsPerAlbum + 1;
        song.year = year;
        song.genre = genre;
        if (genre < 0) ++shape.noGenre;
        if (n % kTitleOnlyEvery == kTitleOnlyEvery - 1) {
            ++shape.untagged;
        } else {
            song.artist = artist;
            song.album = album;
        }
        char number[8];
        // Two-digit track prefix: track 3 gives "03 ".
        std::snprintf(number, sizeof number, "%02d ", song.track);
        const bool wav = n % kWavEvery == kWavEvery - 1;
        const std::string path =
            albumFolder + "/" + number + FileName(song.title) + "-" + std::to_string(n) + (wav ? ".wav" : ".mp3");
        const std::string bytes =
            wav ? WaveFile(song, genre >= 0 ? "(" + std::to_string(genre) + ")" : "") : Id3v23Tag(song) + SilentFrames();
        if (!Write(path, bytes)) return false;
        if (wav) ++shape.wavs;
    }
    // Counts distinct genre numbers, not albums with a genre.
    shape.genres = static_cast<int>(genres.size());
    return true;
}

bool ReadShape(const std::string& folder, int songs, TShape& shape) {
    FILE* file = std::fopen((folder + kShapeFile).c_str(), "r");
    if (file == nullptr) return false;
    // Reads the same seven fields in the same order that WriteShape prints them.
    const int read = std::fscanf(file, "%d %d %d %d %d %d %d", &shape.songs, &shape.artists, &shape.albums,
                                 &shape.genres, &shape.wavs, &shape.untagged, &shape.noGenre);
    std::fclose(file);
    // A shape of another song count belongs to a home of another size, which must be made again.
    return read == 7 && shape.songs == songs;
}

bool WriteShape(const std::string& folder, const TShape& shape) {
    char text[160];
    std::snprintf(text, sizeof text, "%d %d %d %d %d %d %d\n", shape.songs, shape.artists, shape.albums, shape.genres,
                  shape.wavs, shape.untagged, shape.noGenre);
    return Write(folder + kShapeFile, text);
}

}  // namespace

bool MakeOrReuse(const std::string& folder, int songs, TShape& shape, bool* reused) {
    *reused = ReadShape(folder, songs, shape);
    if (*reused) return true;
    std::error_code error;
    // Errors from removing and creating are ignored here; a folder that cannot be made shows up
    // when Make's create_directories fails.
    fs::remove_all(folder, error);
    fs::create_directories(folder, error);
    // The shape is written last: a run stopped part-way leaves no home that
    // the next run would take for whole.
    return Make(folder, songs, shape) && WriteShape(folder, shape);
}

}  // namespace tagged_home

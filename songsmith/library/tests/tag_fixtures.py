"""Song files tagged by outside taggers, and what mutagen reads of them.

  tag_fixtures.py make KIND PATH      writes the song PATH (KIND: see MAKERS)
  tag_fixtures.py dump PATH...        prints every file's tags, one field a line

Makes the audio with sox, lame and ffmpeg. A dump prints, per file, a line
"== PATH", then "KEY<TAB>VALUE" lines: the ID3 v2 tag's version and frames
(every field but the text encoding, binary data as a digest), the ID3 v1
block's fields, the APE tag's items, a WAV file's INFO items (raw, in order)
and its "id3 " chunk's frames, a WMA file's attributes, and a digest of the
audio bytes.
"""
import hashlib
import os
import struct
import subprocess
import sys
import tempfile
import zlib

import mutagen.apev2
import mutagen.asf
import mutagen.id3
from mutagen.id3 import Frames

globals().update(Frames)

# 84 bytes with blanks at both ends: longer than the library's 63-byte copy.
LONG_TITLE = "  A very long title that goes on and on past sixty-three bytes, \u00e4\u00f6\u00fc and more  "
LONG_ALBUM = "An album whose name is longer than the library keeps, with \u00e9 accents"


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def audio(path, kind):
    """Half a second of silence as MP3, WAV or WMA."""
    with tempfile.TemporaryDirectory() as work:
        wav = os.path.join(work, "source.wav")
        run("sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "trim", "0", "0.5")
        if kind == "mp3":
            run("lame", "--quiet", wav, path)
        elif kind == "wma":
            run("ffmpeg", "-v", "quiet", "-y", "-i", wav, "-c:a", "wmav2", path)
        else:
            with open(wav, "rb") as source, open(path, "wb") as target:
                target.write(source.read())


def many_frames(genre):
    """Frames of every kind a tagger writes, that each edit must keep."""
    return [
        TIT2(encoding=3, text=[LONG_TITLE]),
        TPE1(encoding=1, text=["Artist \u266a"]),
        TALB(encoding=3, text=[LONG_ALBUM]),
        TCON(encoding=0, text=[genre]),
        TRCK(encoding=0, text=["3/12"]),
        TPOS(encoding=0, text=["1/2"]),
        TPE2(encoding=3, text=["Band"]),
        TCOM(encoding=3, text=["Composer"]),
        TENC(encoding=3, text=["Enc"]),
        TCOP(encoding=3, text=["(c) me"]),
        TBPM(encoding=0, text=["120"]),
        TSRC(encoding=0, text=["USABC0000001"]),
        TKEY(encoding=0, text=["Am"]),
        TXXX(encoding=3, desc="mood", text=["calm"]),
        COMM(encoding=3, lang="eng", desc="", text=["plain comment"]),
        COMM(encoding=3, lang="eng", desc="Desc2", text=["described comment"]),
        APIC(encoding=3, mime="image/png", type=3, desc="Cover", data=b"\x89PNG\r\n\x1a\n" + bytes(range(256))),
        USLT(encoding=3, lang="eng", desc="", text="la la la\nla la"),
        SYLT(encoding=3, lang="eng", format=2, type=1, desc="sync", text=[("la", 1000), ("lo", 2000)]),
        POPM(email="a@b.example", rating=200, count=5),
        PRIV(owner="org.example", data=b"\x00\x01\x02private\xff"),
        UFID(owner="http://musicbrainz.org", data=b"1234-5678"),
        GEOB(encoding=3, mime="application/x-thing", filename="thing.bin", desc="Thing", data=b"\x00geob\xff"),
        WCOM(url="http://shop.example/buy"),
        WOAR(url="http://artist.example/"),
        WXXX(encoding=3, desc="home", url="http://home.example/"),
        MCDI(data=b"\x00\x01\x02\x03mcdi"),
        PCNT(count=42),
        USER(encoding=3, lang="eng", text="terms of use"),
    ]


def v24_frames():
    return [
        TDRC(encoding=0, text=["2002-05-17"]),
        RVA2(desc="track", channel=1, gain=-2.5, peak=0.75),
        TMOO(encoding=3, text=["happy"]),
        TDOR(encoding=0, text=["1999"]),
        TIPL(encoding=3, people=[["producer", "P. Roducer"]]),
        TSOP(encoding=3, text=["Artist, The"]),
    ]


def mutagen_tag(path, version, genre, frames=(), convert=False):
    """mutagen's tag of the frames. A v2.3 tag keeps the v2.4 date frame
    TDRC, as mutagen writes it unless told to convert, which gives TYER and
    TDAT."""
    tag = mutagen.id3.ID3()
    for frame in many_frames(genre) + list(frames):
        tag.add(frame)
    if version == 3:
        tag.add(TDRC(encoding=0, text=["2002-05-17"]))
        if convert:
            tag.update_to_v23()
    tag.save(path, v2_version=version, v1=0)


def syncsafe(number):
    return bytes([(number >> 21) & 0x7F, (number >> 14) & 0x7F, (number >> 7) & 0x7F, number & 0x7F])


def unsynchronise(data):
    out = bytearray()
    for i, byte in enumerate(data):
        out.append(byte)
        if byte == 0xFF and (i + 1 == len(data) or data[i + 1] >= 0xE0 or data[i + 1] == 0):
            out.append(0)
    return bytes(out)


def tag_size(data):
    return (data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9]


def v24_unsynchronised(path, genre):
    """mutagen's v2.4 tag rewritten with an extended header and every frame
    unsynchronised, each with its data length indicator."""
    mutagen_tag(path, 4, genre, v24_frames())
    data = open(path, "rb").read()
    size = tag_size(data)
    body, rest = data[10:10 + size], data[10 + size:]
    frames, at = b"", 0
    while at + 10 <= len(body) and body[at:at + 4] != b"\0\0\0\0":
        frame_size = (body[at + 4] << 21) | (body[at + 5] << 14) | (body[at + 6] << 7) | body[at + 7]
        content = body[at + 10:at + 10 + frame_size]
        coded = syncsafe(len(content)) + unsynchronise(content)
        frames += body[at:at + 4] + syncsafe(len(coded)) + b"\x00\x03" + coded
        at += 10 + frame_size
    tag = syncsafe(6) + b"\x01\x00" + frames + b"\0" * 64
    open(path, "wb").write(b"ID3\x04\x00\xc0" + syncsafe(len(tag)) + tag + rest)


def frame22(frame_id, data):
    return frame_id + len(data).to_bytes(3, "big") + data


def v22(path):
    """A v2.2 tag by hand, among its frames those v2.4 has no frame of the
    same name for (TCP, TS2, TDA, TIM)."""
    latin = lambda text: b"\x00" + text.encode("latin-1")
    frames = b"".join([
        frame22(b"TT2", latin("Old title")),
        frame22(b"TP1", b"\x01" + "\ufeffArtist \u266a".encode("utf-16-le")),
        frame22(b"TAL", latin("Album")),
        frame22(b"TYE", latin("2001")),
        frame22(b"TDA", latin("1705")),
        frame22(b"TIM", latin("1230")),
        frame22(b"TCO", latin("(17)")),
        frame22(b"TRK", latin("4/9")),
        frame22(b"COM", b"\x00eng\x00plain comment"),
        frame22(b"COM", b"\x00engDesc2\x00described comment"),
        frame22(b"TCP", latin("1")),
        frame22(b"TS2", latin("Band, The")),
        frame22(b"TXX", b"\x00mood\x00calm"),
        frame22(b"WAR", b"http://artist.example/"),
        frame22(b"WXX", b"\x00home\x00http://home.example/"),
        frame22(b"GEO", b"\x00application/x-thing\x00thing.bin\x00Thing\x00\x00geob\xff"),
        frame22(b"PIC", b"\x00PNG\x03Cover\x00\x89PNG\r\n\x1a\n" + bytes(range(64))),
        frame22(b"ULT", b"\x00eng\x00la la la"),
        frame22(b"CNT", b"\x00\x00\x00\x2a"),
        frame22(b"POP", b"a@b.example\x00\xc8\x00\x00\x00\x05"),
        frame22(b"UFI", b"http://musicbrainz.org\x001234-5678"),
    ])
    tag = frames + b"\0" * 32
    data = open(path, "rb").read()
    open(path, "wb").write(b"ID3\x02\x00\x00" + syncsafe(len(tag)) + tag + data)


def id3v1_block(title, artist, album, year, comment, track, genre):
    field = lambda text, width: text.encode("latin-1")[:width].ljust(width, b"\0")
    return (b"TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4) +
            field(comment, 28) + b"\0" + bytes([track, genre]))


def with_v1(path, genre):
    with open(path, "ab") as song:
        song.write(id3v1_block("Old v1 title", "V1 Artist", "V1 Album", "1998", "v1 comment", 7, genre))


def ape_then_v1(path):
    tag = mutagen.apev2.APEv2()
    tag["Title"] = "APE title"
    tag["Artist"] = "APE artist"
    tag["Catalog"] = "CAT-1"
    tag["Cover Art (Front)"] = mutagen.apev2.APEValue(b"cover.jpg\0\xff\xd8data", mutagen.apev2.BINARY)
    tag.save(path)
    with_v1(path, 200)


def wave_chunk(chunk_id, data):
    return chunk_id + struct.pack("<I", len(data)) + data + (b"\0" if len(data) & 1 else b"")


def wave_form(path, items, frames):
    """The WAV file's chunks, then an INFO list of the items (none: no list)
    and an "id3 " chunk of a v2.3 tag of the frames (none: no chunk)."""
    data = open(path, "rb").read()
    chunks, at = [], 12
    while at + 8 <= len(data):
        size = struct.unpack("<I", data[at + 4:at + 8])[0]
        chunks.append(data[at:at + 8 + size + (size & 1)])
        at += 8 + size + (size & 1)
    form = b"WAVE" + b"".join(chunks)
    if items:
        form += wave_chunk(b"LIST", b"INFO" + b"".join(items))
    if frames:
        tag = mutagen.id3.ID3()
        for frame in frames:
            tag.add(frame)
        with tempfile.NamedTemporaryFile() as holder:
            tag.save(holder.name, v2_version=3, v1=0)
            form += wave_chunk(b"id3 ", open(holder.name, "rb").read())
    open(path, "wb").write(b"RIFF" + struct.pack("<I", len(form)) + form)


def wave(path):
    """A WAV file with an INFO list (the album as "IPRD", a CD identifier
    item of binary bytes, a Windows-1252 text) and an "id3 " chunk."""
    items = [
        wave_chunk(b"INAM", LONG_TITLE.encode() + b"\0"),
        wave_chunk(b"IART", "Artist \u266a".encode() + b"\0"),
        wave_chunk(b"IPRD", LONG_ALBUM.encode() + b"\0"),
        wave_chunk(b"ICMT", b"plain comment\0"),
        wave_chunk(b"ICRD", b"2002-05-17\0"),
        wave_chunk(b"IGNR", b"Rock\0"),
        wave_chunk(b"ICOP", b"(c) Caf\xe9\0"),
        wave_chunk(b"IMCD", struct.pack("<I", 5) + b"\x01\x02\x03\x04\x05"),
        wave_chunk(b"ISFT", b"Hand made\0"),
    ]
    wave_form(path, items, [
        TIT2(encoding=3, text=[LONG_TITLE]), TPE1(encoding=3, text=["Artist \u266a"]),
        TALB(encoding=3, text=[LONG_ALBUM]), TCON(encoding=0, text=["Rock"]),
        COMM(encoding=3, lang="eng", desc="", text=["plain comment"]),
        APIC(encoding=3, mime="image/png", type=3, desc="Cover", data=b"\x89PNG" + bytes(100)),
        TXXX(encoding=3, desc="mood", text=["calm"])])


def wave_apart(path):
    """A WAV file whose INFO list and "id3 " chunk hold different texts for
    every field; the chunk has no comment, genre or year at all."""
    wave_form(path, [
        wave_chunk(b"INAM", "Wave Info Title \u00e4".encode() + b"\0"),
        wave_chunk(b"IART", b"Info Artist\0"),
        wave_chunk(b"IPRD", b"Info Album\0"),
        wave_chunk(b"ICMT", b"info comment\0"),
        wave_chunk(b"ICRD", b"1997\0"),
        wave_chunk(b"IGNR", b"Blues\0"),
    ], [
        TIT2(encoding=3, text=["Wave Id3 Title \u00fc"]), TPE1(encoding=3, text=["Id3 Artist"]),
        TALB(encoding=3, text=["Id3 Album"]), TXXX(encoding=3, desc="mood", text=["calm"])])


def wave_id3_only(path):
    """A WAV file with an "id3 " chunk and no INFO list."""
    wave_form(path, [], [
        TIT2(encoding=3, text=["Only Id3 Title"]), TPE1(encoding=3, text=["Id3 Artist"]),
        TALB(encoding=3, text=["Id3 Album"]), TCON(encoding=0, text=["Rock"]),
        COMM(encoding=3, lang="eng", desc="", text=["id3 comment"])])


def v23_extended(path):
    """mutagen's v2.3 tag given an extended header with a CRC, as older
    taggers write it (the CRC over the frames, the padding size stated)."""
    mutagen_tag(path, 3, "(130)", convert=True)
    data = open(path, "rb").read()
    size = tag_size(data)
    body, rest = data[10:10 + size], data[10 + size:]
    frames = body.rstrip(b"\0")
    padding = len(body) - len(frames)
    extended = struct.pack(">IHII", 10, 0x8000, padding, zlib.crc32(frames))
    tag = extended + body
    open(path, "wb").write(b"ID3\x03\x00\x40" + syncsafe(len(tag)) + tag + rest)


def rating_without_count(path):
    """A v2.4 tag whose rating holds no play counter."""
    tag = mutagen.id3.ID3()
    for frame in [TIT2(encoding=3, text=["Rated"]), TPE1(encoding=3, text=["Artist"]),
                  TALB(encoding=3, text=["Album"]), COMM(encoding=3, lang="eng", desc="", text=["plain comment"]),
                  POPM(email="a@b.example", rating=200), POPM(email="c@d.example", rating=64, count=3)]:
        tag.add(frame)
    tag.save(path, v2_version=4, v1=0)


def long_fields(path):
    """A v2.3 tag whose title, artist, album and comment each pass the
    library's 63-byte copies, beside frames an edit must keep."""
    tag = mutagen.id3.ID3()
    for frame in [TIT2(encoding=1, text=["A title of eighty-four bytes that the library keeps only the start of, \u00e4\u00f6\u00fc"]),
                  TPE1(encoding=1, text=["An artist whose name runs on past the sixty-three bytes kept, \u266a end"]),
                  TALB(encoding=1, text=["An album name that is longer than the library's copy of it, caf\u00e9"]),
                  COMM(encoding=1, lang="eng", desc="", text=["a comment that is longer than the library's sixty-three bytes of it, whole"]),
                  TYER(encoding=0, text=["2001"]), TCON(encoding=0, text=["(17)"]), TRCK(encoding=0, text=["4/9"]),
                  TXXX(encoding=3, desc="mood", text=["calm"]), POPM(email="a@b.example", rating=200)]:
        tag.add(frame)
    tag.save(path, v2_version=3, v1=0)


def album_song(year, genre, title):
    """One song of an album that two songs share, with its own year and
    genre."""
    def tag(path):
        frames = mutagen.id3.ID3()
        for frame in [TIT2(encoding=3, text=[title]), TPE1(encoding=3, text=["Shared Artist"]),
                      TALB(encoding=3, text=["Shared Album"]), TYER(encoding=0, text=[year]),
                      TCON(encoding=0, text=[genre]), COMM(encoding=3, lang="eng", desc="", text=[title + " note"])]:
            frames.add(frame)
        frames.save(path, v2_version=3, v1=0)
    return tag


# An artist and an album name of 84 characters each, past the library's
# 63-byte copies, that two songs share.
LONG_SHARED_ARTIST = "Zo\u00eb \u00d8sterg\u00e5rd & the \u00dcberlong Night Orchestra, whose name runs past sixty-three bytes"
LONG_SHARED_ALBUM = "\u00c7a ne finit pas: an album title of eighty-four characters, longer than kept \u2014 c\u00f4t\u00e9 B"


def long_names_song(year, title):
    """One of two songs under a long artist and album name, with frames an
    edit of the names must keep."""
    def tag(path):
        frames = mutagen.id3.ID3()
        for frame in [TIT2(encoding=3, text=[title]), TPE1(encoding=1, text=[LONG_SHARED_ARTIST]),
                      TALB(encoding=3, text=[LONG_SHARED_ALBUM]), TYER(encoding=0, text=[year]),
                      TCON(encoding=0, text=["(17)"]), TPE2(encoding=3, text=["Band"]),
                      COMM(encoding=3, lang="eng", desc="", text=[title + " note"])]:
            frames.add(frame)
        frames.save(path, v2_version=3, v1=0)
    return tag


def text_of_bytes(pieces, size):
    """Distinct pieces one after another up to exactly size bytes of UTF-8
    (the last ones ASCII when a piece would cross the end)."""
    text, at = "", 0
    while len(text.encode()) < size:
        piece = pieces[at % len(pieces)] + str(at)
        if len((text + piece).encode()) > size:
            piece = "x" * (size - len(text.encode()))
        text += piece
        at += 1
    return text


# Texts past the 255 bytes a session's song information holds of them: a
# title of 250 and one of 300 bytes, one of 120 Chinese letters (360
# bytes), and a comment of 400 bytes, each in several scripts; and past the
# 1023 bytes the sound engine's tag record holds: a title of 1,100 bytes
# and a comment of 1,500, in five scripts.
LONG_TEXTS = {
    "t250": text_of_bytes(["Titel ", "caf\u00e9 ", "na\u00efve ", "\u00df "], 250),
    "t300": text_of_bytes(["\u0417\u0430\u0433\u043e\u043b\u043e\u0432\u043e\u043a ", "Title ",
                           "\u0398\u03ad\u03bc\u03b1 "], 300),
    "zh360": "".join(chr(0x4E00 + 37 * i) for i in range(120)),
    "t1100": text_of_bytes(["Titre ", "\u0417\u0432\u0435\u0437\u0434\u0430 ", "\u6771\u4eac\u306e\u591c ",
                            "\u03a6\u03c9\u03c2 ", "\u0639\u0646\u0648\u0627\u0646 "], 1100),
}
LONG_COMMENT = text_of_bytes(["A comment ", "\u00fcber ", "\u65e5\u672c ", "\u2014 "], 400)
# The comment of the song with the title past 1023 bytes.
LONG_COMMENTS = {
    "t1100": text_of_bytes(["Remarque ", "\u041f\u0440\u0438\u043c\u0435\u0447\u0430\u043d\u0438\u0435 ",
                            "\u97f3\u697d\u306e\u8a18\u9332 ", "\u03a3\u03c7\u03cc\u03bb\u03b9\u03bf ",
                            "\u062a\u0639\u0644\u064a\u0642 "], 1500),
}


def long_text_tag(form, title):
    """A song whose title is LONG_TEXTS[title] and whose comment is
    LONG_COMMENTS[title] (LONG_COMMENT when there is none), beside an
    artist, album and genre: form is v23, v24 (mutagen's ID3 v2 tag), wav
    (an INFO list and an "id3 " chunk holding the same texts) or wma."""
    def tag(path):
        text = LONG_TEXTS[title]
        comment = LONG_COMMENTS.get(title, LONG_COMMENT)
        frames = [TIT2(encoding=1, text=[text]), TPE1(encoding=3, text=["Long Artist " + title]),
                  TALB(encoding=3, text=["Long Album"]), TCON(encoding=0, text=["Rock"]),
                  COMM(encoding=3, lang="eng", desc="", text=[comment]),
                  TXXX(encoding=3, desc="mood", text=["calm"])]
        if form == "wma":
            f = mutagen.asf.ASF(path)
            f.tags["Title"] = [text]
            f.tags["Author"] = ["Long Artist " + title]
            f.tags["WM/AlbumTitle"] = ["Long Album"]
            f.tags["WM/Genre"] = ["Rock"]
            f.tags["Description"] = [comment]
            f.tags["WM/Composer"] = ["Composer"]
            f.save()
        elif form == "wav":
            wave_form(path, [
                wave_chunk(b"INAM", text.encode() + b"\0"),
                wave_chunk(b"IART", ("Long Artist " + title).encode() + b"\0"),
                wave_chunk(b"IPRD", b"Long Album\0"),
                wave_chunk(b"IGNR", b"Rock\0"),
                wave_chunk(b"ICMT", comment.encode() + b"\0"),
            ], frames)
        else:
            tags = mutagen.id3.ID3()
            for frame in frames:
                tags.add(frame)
            tags.save(path, v2_version=3 if form == "v23" else 4, v1=0)
    return tag


def wma(path):
    f = mutagen.asf.ASF(path)
    tags = f.tags
    A = mutagen.asf
    tags["Title"] = [LONG_TITLE]
    tags["Author"] = ["Artist \u266a"]
    tags["Description"] = ["plain comment"]
    tags["Copyright"] = ["(c) me"]
    tags["WM/AlbumTitle"] = [LONG_ALBUM]
    tags["WM/Genre"] = ["Rock"]
    tags["WM/GenreID"] = ["(17)"]
    tags["WM/Year"] = ["2002"]
    tags["WM/TrackNumber"] = [A.ASFDWordAttribute(3)]
    tags["WM/AlbumArtist"] = ["Band"]
    tags["WM/Composer"] = ["Composer"]
    tags["WM/Lyrics"] = ["la la"]
    tags["WM/BeatsPerMinute"] = [A.ASFDWordAttribute(120)]
    tags["WM/IsCompilation"] = [A.ASFBoolAttribute(True)]
    tags["WM/SharedUserRating"] = [A.ASFDWordAttribute(99)]
    tags["WM/Picture"] = [A.ASFByteArrayAttribute(b"\x03" + bytes(300))]
    tags["WM/EncodingTime"] = [A.ASFQWordAttribute(123456789)]
    tags["WordThing"] = [A.ASFWordAttribute(7)]
    tags["MusicBrainz/Track Id"] = ["abc-def"]
    tags["StreamAttr"] = [A.ASFUnicodeAttribute("stream one", stream=1)]
    tags["LangAttr"] = [A.ASFUnicodeAttribute("lang", language=1)]
    tags["GuidAttr"] = [A.ASFGUIDAttribute(b"0123456789abcdef")]
    tags["BigBytes"] = [A.ASFByteArrayAttribute(bytes(70000))]
    tags["Multi"] = ["one", "two"]
    f.save()


def wma_two_artists(path):
    """A WMA file whose artist attribute holds two values: the content
    description's and a second one after it."""
    f = mutagen.asf.ASF(path)
    f.tags["Title"] = ["Duet title"]
    f.tags["Author"] = ["First Singer \u266a", "Second Singer"]
    f.tags["WM/AlbumTitle"] = ["Duet album"]
    f.tags["WM/Genre"] = ["Pop"]
    f.tags["WM/AlbumArtist"] = ["Both Singers"]
    f.save()


def wma_no_year(path):
    """A WMA file without a year, a genre or a comment, its title also under
    the lowercase name "title" (as FFmpeg writes it)."""
    f = mutagen.asf.ASF(path)
    f.tags["Title"] = ["Yearless title"]
    f.tags["title"] = ["Yearless title"]
    f.tags["Author"] = ["Yearless artist"]
    f.tags["WM/AlbumTitle"] = ["Yearless album"]
    f.tags["WM/Composer"] = ["Composer"]
    f.save()


def eyed3(path):
    run("eyeD3", "-Q", "-t", LONG_TITLE, "-a", "Artist \u266a", "-A", LONG_ALBUM, "-G", "Chiptune", "-Y", "2002",
        "-n", "3", "-c", "plain comment", "--text-frame", "TPE2:Band", "--user-text-frame", "mood:calm",
        "--add-popularity", "a@b.example:200:5", path)


def id3v2_tool(path):
    run("id3v2", "-t", "Title here", "-a", "Artist", "-A", "Album here", "-y", "2002", "-g", "17", "-T", "3/12",
        "-c", "plain comment", "--TCOM", "Composer", "--TXXX", "mood:calm", path)


def mutagen_v23_v1(path):
    mutagen_tag(path, 3, "Chiptune", convert=True)
    with_v1(path, 13)


# Each kind: the audio it starts from and what tags it.
MAKERS = {
    "mutagen-v24": ("mp3", lambda path: mutagen_tag(path, 4, "Rock", v24_frames())),
    "mutagen-v23": ("mp3", lambda path: mutagen_tag(path, 3, "(130)")),
    "mutagen-v24-unsync": ("mp3", lambda path: v24_unsynchronised(path, "(200)")),
    "mutagen-v23-v1": ("mp3", mutagen_v23_v1),
    "hand-v22": ("mp3", v22),
    "eyed3": ("mp3", eyed3),
    "id3v2-tool": ("mp3", id3v2_tool),
    "v1-only": ("mp3", lambda path: with_v1(path, 17)),
    "ape-v1": ("mp3", ape_then_v1),
    "wave": ("wav", wave),
    "long-fields": ("mp3", long_fields),
    "wave-apart": ("wav", wave_apart),
    "wave-id3-only": ("wav", wave_id3_only),
    "v23-extended": ("mp3", v23_extended),
    "rating-without-count": ("mp3", rating_without_count),
    "album-rock-2001": ("mp3", album_song("2001", "Rock", "First of two")),
    "album-jazz-1999": ("mp3", album_song("1999", "(8)", "Second of two")),
    "polka-a": ("mp3", album_song("2003", "Polka", "Polka one")),
    "polka-b": ("mp3", album_song("2004", "(75)", "Polka two")),
    "long-names-a": ("mp3", long_names_song("2005", "First long-named")),
    "long-names-b": ("mp3", long_names_song("2006", "Second long-named")),
    "album-own-2000": ("mp3", album_song("2000", "Chiptune", "Third of three")),
    "wma": ("wma", wma),
    "wma-no-year": ("wma", wma_no_year),
    "wma-two-artists": ("wma", wma_two_artists),
}


for _form, _audio in (("v23", "mp3"), ("v24", "mp3"), ("wav", "wav"), ("wma", "wma")):
    for _title in LONG_TEXTS:
        MAKERS["long-%s-%s" % (_form, _title)] = (_audio, long_text_tag(_form, _title))


def make(kind, path):
    if kind not in MAKERS:
        raise SystemExit("unknown kind " + kind)
    audio_kind, tag = MAKERS[kind]
    audio(path, audio_kind)
    tag(path)


def text(value):
    if isinstance(value, bytes):
        return "sha1:" + hashlib.sha1(value).hexdigest()
    if isinstance(value, (list, tuple)):
        return "|".join(text(item) for item in value)
    return str(getattr(value, "value", value))


def out(key, value):
    escaped = value.replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t")
    print(key + "\t" + escaped)


def dump_id3(prefix, tag, raw_genre):
    out(prefix + "version", "%d.%d" % tag.version[:2])
    # mutagen shows a genre "(130)" as its name: the text as the file holds
    # it too.
    if raw_genre is not None:
        out(prefix + "raw:TCON", raw_genre)
    for frame in tag.values():
        specs = frame._framespec + frame._optionalspec
        out(prefix + frame.HashKey,
            ";".join("%s=%s" % (s.name, text(getattr(frame, s.name, None))) for s in specs if s.name != "encoding"))


def id3v2_end(data):
    if data[:3] != b"ID3":
        return 0
    return 10 + tag_size(data) + (10 if data[5] & 0x10 else 0)


def raw_genre(path):
    try:
        frames = mutagen.id3.ID3(path, load_v1=False, translate=False).getall("TCON")
    except mutagen.id3.ID3NoHeaderError:
        return None
    return "|".join(text(frame.text) for frame in frames) if frames else None


def dump_mpeg(path, data):
    try:
        dump_id3("", mutagen.id3.ID3(path, load_v1=False), raw_genre(path))
    except mutagen.id3.ID3NoHeaderError:
        out("version", "none")
    end = len(data)
    if end >= 128 and data[end - 128:end - 125] == b"TAG":
        block = data[end - 128:end]
        for name, start, width in (("title", 3, 30), ("artist", 33, 30), ("album", 63, 30), ("year", 93, 4),
                                   ("comment", 97, 30)):
            out("v1:" + name, block[start:start + width].split(b"\0")[0].decode("latin-1"))
        out("v1:genre", str(block[127]))
        end -= 128
    try:
        ape = mutagen.apev2.APEv2(path)
        for key, value in ape.items():
            out("ape:" + key, text(bytes(value)))
        footer = data.rfind(b"APETAGEX", 0, end)
        end = footer - (struct.unpack("<I", data[footer + 12:footer + 16])[0] - 32) - 32
    except mutagen.apev2.APENoHeaderError:
        pass
    out("audio", text(data[id3v2_end(data):end]))


def info_text(data):
    """A UTF-8 text with its one terminator as "text=...", other bytes as a
    digest."""
    if data.endswith(b"\0") and b"\0" not in data[:-1]:
        try:
            return "text=" + data[:-1].decode("utf-8")
        except UnicodeDecodeError:
            pass
    return text(data)


def dump_wave(path, data):
    at = 12
    while at + 8 <= len(data):
        chunk_id = data[at:at + 4]
        size = struct.unpack("<I", data[at + 4:at + 8])[0]
        body = data[at + 8:at + 8 + size]
        if chunk_id == b"LIST" and body[:4] == b"INFO":
            item, seen = 4, {}
            while item + 8 <= len(body):
                item_id = body[item:item + 4].decode("latin-1")
                item_size = struct.unpack("<I", body[item + 4:item + 8])[0]
                seen[item_id] = seen.get(item_id, 0) + 1
                key = "info:" + item_id + ("" if seen[item_id] == 1 else "#%d" % seen[item_id])
                out(key, info_text(body[item + 8:item + 8 + item_size]))
                item += 8 + item_size + (item_size & 1)
        elif chunk_id == b"id3 ":
            with tempfile.NamedTemporaryFile() as holder:
                holder.write(body)
                holder.flush()
                dump_id3("id3:", mutagen.id3.ID3(holder.name, load_v1=False), raw_genre(holder.name))
        else:
            out("chunk:" + chunk_id.decode("latin-1"), text(body))
        at += 8 + size + (size & 1)


def dump_wma(path):
    tags = mutagen.asf.ASF(path).tags
    for key in tags.keys():
        out("asf:" + key, "|".join("%s:%s:%s:%s" % (type(v).__name__, text(v.value), v.language, v.stream)
                                   for v in tags[key]))


def dump(path):
    print("== " + path)
    data = open(path, "rb").read()
    if data[:4] == b"RIFF":
        dump_wave(path, data)
    elif data[:4] == b"\x30\x26\xb2\x75":
        dump_wma(path)
    else:
        dump_mpeg(path, data)


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3])
    else:
        for name in sys.argv[2:]:
            dump(name)

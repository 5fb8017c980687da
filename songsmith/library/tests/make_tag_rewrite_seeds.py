#!/usr/bin/env python3
"""Writes the seeds of the library's tag rewrite fuzz target into
fuzz_corpus/library_tag_rewrite: four bytes that choose the edit (see
library_tag_rewrite_fuzz.cpp), then a song. The WAV songs are built here, one
for each way the chunk copy goes (an INFO list with either album id, an
"id3 " chunk, odd-sized chunks, chunks that claim more than the file holds,
a WAV streamed to a pipe); a WMA header stating more attributes than it holds;
the MP3 and WMA songs are the small seeds the engine's load targets already
keep (ID3 v2.2, v2.3 and v2.4 tags, a v1 block alone, no tag behind a
junk chunk or none at all; an ASF
header)."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
top = os.path.join(here, "..", "..", "..")
out = os.path.join(here, "fuzz_corpus", "library_tag_rewrite")
mp3_seeds = os.path.join(top, "tonecore", "load", "tests", "fuzz_corpus", "mp3_load")
wma_seeds = os.path.join(top, "tonecore", "load", "tests", "fuzz_corpus", "wma_load")

WAV, MP3, WMA = 0, 1, 2


def choice(fields, texts, ext):
    """fields: bits title, artist, album, comment, year, genre; texts: the
    text index of each of the six fields; ext: the file name's."""
    packed = 0
    for i, t in enumerate(texts):
        packed |= (t & 7) << (3 * i)
    return bytes([fields | (ext << 6), packed & 0xFF, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF])


ALL = 0x3F
ALBUM = 0x04


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(name, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


def chunk(cid, data, pad=True):
    body = cid + struct.pack("<I", len(data)) + data
    return body + b"\0" if pad and len(data) % 2 else body


def riff(*chunks):
    data = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(data)) + data


def info(*items):
    return chunk(b"LIST", b"INFO" + b"".join(chunk(i, t) for i, t in items))


fmt = chunk(b"fmt ", struct.pack("<HHIIHH", 1, 2, 44100, 44100 * 4, 4, 16))
pcm = chunk(b"data", bytes(range(256)) * 2)


def id3v23(*frames):
    body = b"".join(fid + struct.pack(">I", len(d)) + b"\0\0" + d for fid, d in frames) + bytes(32)
    size = bytes([(len(body) >> s) & 0x7F for s in (21, 14, 7, 0)])
    return b"ID3\x03\x00\x00" + size + body


def main():
    os.makedirs(out, exist_ok=True)
    write("wav_info_iprd.wav", choice(ALL, [1, 2, 1, 3, 6, 5], WAV) + riff(fmt, pcm, info(
        (b"INAM", b"Song\0"), (b"IPRD", b"Product\0"), (b"ICRD", b"2002-05-17\0"), (b"IGNR", b"(17)\0"))))
    write("wav_info_ialb_first.wav", choice(ALBUM | 0x01, [2, 0, 1, 0, 0, 0], WAV) + riff(fmt, info(
        (b"IALB", b"Album\0"), (b"INAM", b"Caf\xe9\0"), (b"IPRD", b"Product\0")), pcm))
    write("wav_info_empty_album_first.wav", choice(ALBUM, [0, 0, 0, 0, 0, 0], WAV) + riff(fmt, pcm, info(
        (b"IPRD", b"\0\0"), (b"IALB", b"Album\0"), (b"IMCD", b"\x05\0\0\0\1\2\3\4\5"))))
    write("wav_no_info.wav", choice(ALL, [1, 1, 1, 1, 4, 5], WAV) + riff(fmt, pcm))
    tag = id3v23((b"TIT2", b"\0Old"), (b"TALB", b"\0Album"), (b"APIC", b"\0image/png\0\3\0PNG"))
    write("wav_id3_chunk.wav", choice(ALL, [1, 2, 3, 0, 6, 5], WAV) + riff(fmt, pcm, chunk(b"id3 ", tag)))
    write("wav_id3_and_info.wav", choice(0x05, [2, 0, 1, 0, 0, 0], WAV) +
          riff(fmt, pcm, chunk(b"ID3 ", tag), info((b"INAM", b"Song\0"))))
    # Odd data and an odd chunk with its pad missing at the end of the form.
    odd = riff(fmt, chunk(b"data", bytes(range(101))), chunk(b"junk", b"abc", pad=False))
    write("wav_odd_chunks.wav", choice(ALL, [1, 1, 1, 1, 1, 1], WAV) + odd)
    write("wav_bytes_after_form.wav", choice(0x01, [1, 0, 0, 0, 0, 0], WAV) + riff(fmt, pcm) + b"trailing")
    # A chunk and an INFO item that claim more than the file holds.
    write("wav_data_claims_more.wav", choice(0x01, [1, 0, 0, 0, 0, 0], WAV) +
          riff(fmt, b"data" + struct.pack("<I", 0xFFFFFFF0) + bytes(64)))
    write("wav_info_item_claims_more.wav", choice(0x01, [1, 0, 0, 0, 0, 0], WAV) + riff(fmt, pcm, chunk(
        b"LIST", b"INFO" + b"INAM" + struct.pack("<I", 0x10000) + b"Old\0")))
    # What was found: a chunk claiming 4 GiB in a 25- and a 64-byte file.
    write("finding_oom-25bytes.wav", choice(ALL, [1, 1, 1, 1, 1, 1], WAV) + bytes.fromhex(
        "5249464646000000574156455d6574200100f9ff390000007a"))
    write("finding_bigchunk.wav", choice(0x01, [1, 1, 1, 1, 1, 1], WAV) + bytes.fromhex(
        "524946463800000057415645666d7420100000000100020044ac000010b102000400100064617461080000000000"
        "0000000000006a756e6b00ffffff61626364"))
    # A WAV streamed to a pipe, as ffmpeg writes one: the form's and the
    # audio's sizes left at 0xFFFFFFFF, the INFO list before the audio.
    write("wav_streamed.wav", choice(0x05, [1, 0, 2, 0, 0, 0], WAV) + b"RIFF" + struct.pack("<I", 0xFFFFFFFF) +
          b"WAVE" + fmt + info((b"IART", b"Ann\0"), (b"INAM", b"Old\0")) + b"data" + struct.pack("<I", 0xFFFFFFFF) +
          bytes(range(200)))
    # 56 bytes of ASF header stating 65,535 extended attributes.
    asf_header = bytes.fromhex("3026b2758e66cf11a6d900aa0062ce6c")
    extended = bytes.fromhex("40a4d0d207e3d21197f000a0c95ea850")
    write("wma_attribute_count_past_its_bytes.wma", choice(ALL, [1, 1, 1, 1, 1, 1], WMA) + asf_header +
          struct.pack("<QIH", 56, 1, 0x0201) + extended + struct.pack("<QH", 26, 0xFFFF))
    for name, edit, texts in (("v22_unsync_frames.mp3", ALL, [1, 2, 3, 0, 6, 5]),
                              ("v23_frames_v1.mp3", ALL, [2, 1, 0, 1, 4, 1]),
                              ("v24_frames.mp3", 0x07, [1, 2, 1, 0, 0, 0]),
                              ("v1_only.mp3", ALL, [3, 2, 1, 0, 6, 5]),
                              ("xing.mp3", 0x19, [1, 0, 0, 2, 6, 0]),
                              ("layer2_lsf_joint_crc.mp3", ALL, [1, 1, 1, 1, 6, 1])):
        write(name, choice(edit, texts, MP3) + read(os.path.join(mp3_seeds, name)))
    for name, texts in (("wmav1_stereo.wma", [1, 2, 1, 0, 6, 1]), ("wmav2_mono.wma", [2, 1, 0, 3, 4, 0])):
        write(name, choice(ALL, texts, WMA) + read(os.path.join(wma_seeds, name)))


if __name__ == "__main__":
    main()

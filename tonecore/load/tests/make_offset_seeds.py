#!/usr/bin/env python3
"""Writes the seeds of the offset targets (mp3_offset_fuzz, wma_offset_fuzz,
wav_offset_fuzz) into load/tests/fuzz_corpus/<kind>_offset: the songs of the
load targets' corpora (made by sound/tests/make_file_fuzz_seeds.py, the WMA
ones by ffmpeg), each behind the three bytes that choose how it is loaded (0
as the session loads a track, 1 as the player loads a song it analyses, 2 as
it loads one it does not) and where reading starts (a share of the song's
length in 60000ths, little-endian), with three WAV songs of a few seconds; and
the seeds of songsmith's wav_play_fuzz from the same WAV songs."""
import os
import struct
import sys

tests = os.path.dirname(os.path.abspath(__file__))
# The WAV layouts and the noise of the load targets' own seed script.
sys.path.insert(0, os.path.join(tests, "..", "..", "sound", "tests"))
from make_file_fuzz_seeds import fmt, noise, wave  # noqa: E402
corpus = os.path.join(tests, "fuzz_corpus")

# Each song starts at a different place and is loaded a different way:
# from the start, a third in, half way, near the end, at the end, past it.
starts = [(0, 0), (1, 20000), (2, 30000), (0, 45000), (1, 59000), (2, 60000), (0, 65535)]


def songs(source, more):
    found = {}
    for name in sorted(os.listdir(os.path.join(corpus, source))):
        with open(os.path.join(corpus, source, name), "rb") as f:
            found[name] = f.read()
    found.update(more)
    return sorted(found.items())


def seeds(kind, source, more=None):
    folder = os.path.join(corpus, kind + "_offset")
    os.makedirs(folder, exist_ok=True)
    for index, (name, song) in enumerate(songs(source, more or {})):
        # Two starts each, three places apart; the cut song's in its cut
        # block, past its whole ones.
        two = (starts[index % len(starts)], starts[(index + 3) % len(starts)])
        for load, share in ((1, 57000), (2, 59000)) if name.endswith("_cut.wav") else two:
            stem = os.path.splitext(name)[0]
            with open(os.path.join(folder, "%s_%d_%d.bin" % (stem, load, share)), "wb") as out:
                out.write(struct.pack("<BH", load, share) + song)


# Songs of a few seconds at 8000 Hz, long enough that a seek lands inside
# them (the player keeps a second before the end): PCM, and the two ADPCM
# formats in blocks of 256 bytes; and an ADPCM song cut short.
coefficients = [(256, 0), (512, -256), (0, 0), (192, 64), (240, 0), (460, -208), (392, -232)]
ms_extension = struct.pack("<HH", 500, len(coefficients)) + b"".join(struct.pack("<hh", *c) for c in coefficients)
longer = {
    "pcm8_mono_3s.wav": wave(fmt(1, 1, 8000, 8, 1, 8000), noise(24000, 11)),
    "ima_adpcm_3s.wav": wave(fmt(0x11, 1, 8000, 4, 256, 4055, struct.pack("<H", 505)), noise(256 * 48, 12)),
    "ms_adpcm_3s.wav": wave(fmt(2, 1, 8000, 4, 256, 4096, ms_extension), noise(256 * 48, 13)),
    # Cut in its fourth block, as a file cut short is: the part decodes to
    # nothing, yet the length counts it.
    "ima_adpcm_cut.wav": wave(fmt(0x11, 2, 22050, 4, 512, 22311, struct.pack("<H", 505)), noise(3 * 512 + 200, 14)),
}

seeds("mp3", "mp3_load")
seeds("wma", "wma_load")
seeds("wav", "wav_load", longer)

# The WAV songs of the player's target (songsmith/player/tests/fuzz_corpus/
# wav_play): the same songs behind one byte that asks for a cross-fade (bit
# 0) and a seek (bit 1), and the seek's place as above.
play = os.path.join(tests, "..", "..", "..", "songsmith", "player", "tests", "fuzz_corpus", "wav_play")
os.makedirs(play, exist_ok=True)
for index, (name, song) in enumerate(songs("wav_load", longer)):
    mode = index % 4
    share = starts[index % len(starts)][1]
    if name.endswith("_cut.wav"):
        mode, share = 2, 59000
    if name.endswith("_3s.wav"):
        # Sought half way: the shorter ones end within the second the
        # player keeps before the end.
        mode, share = mode | 2, 30000
    with open(os.path.join(play, "%s_%d_%d.bin" % (os.path.splitext(name)[0], mode, share)), "wb") as out:
        out.write(struct.pack("<BH", mode, share) + song)

#pragma once
// The encoder's delay and padding that a LAME extension of the Xing/Info tag
// states: the samples the encoder put before the first input sample and
// after the last one, and the frame count they belong to. A decoder that
// takes them off gives back exactly the samples that went in.

#include <cstdint>
#include <span>

struct TMpegEncoderGap {
    std::uint32_t frames = 0;   // audio frames after the tag frame
    std::uint32_t delay = 0;    // encoder delay, samples (12 bits)
    std::uint32_t padding = 0;  // encoder padding, samples (12 bits)
};

// Reads the gap from the tag's bytes, its name ("Xing" or "Info") first.
// False without a frame count, without the LAME extension (its encoder
// text "LAME", "Lavf" or "Lavc") or when the bytes end before its delay and
// padding.
bool ReadMpegEncoderGap(std::span<const std::uint8_t> tag, TMpegEncoderGap& gap);

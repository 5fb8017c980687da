#pragma once
// Takes the encoder's delay and padding off a layer III stream's decoded
// frames: the delay plus the synthesis' own delay at the start, so that the
// first sample delivered is the first the encoder was given, and everything
// after the stated sample count at the end.

#include <cstdint>

#include "tonecore/mpeg/layer3_encoder_gap.h"

class CMpegGapTrim {
public:
    // The layer III decoder's delay in samples (the hybrid filterbank's
    // overlap and the synthesis filter) that the encoder's delay leaves out.
    static constexpr std::uint32_t kDecoderDelay = 529;

    // Trims the stream the gap was read from; a gap that states more
    // delay and padding than its frames hold is ignored.
    void Start(const TMpegEncoderGap& gap, std::uint32_t samplesPerFrame);
    // Trims nothing: a stream entered mid-way or without a gap.
    void Stop() { active_ = false; }

    // Moves the frame's samples that are kept to its start and returns
    // their count per channel; frames past the tag's count are kept whole. pcm holds `samples` per channel, interleaved;
    // each stands for 2^reduction stream samples.
    std::uint32_t Apply(std::int16_t* pcm, std::uint32_t channels, std::uint32_t samples, int reduction);

private:
    bool active_ = false;
    // Stream samples decoded so far, and the kept stretch [begin_, end_) in
    // the same count: at a reduced rate the frame's output samples are
    // shifted from these, so that whole-stream positions never round twice.
    std::uint64_t position_ = 0;
    std::uint64_t stated_ = 0;  // the samples of the frames the tag counts
    std::uint64_t begin_ = 0;
    std::uint64_t end_ = 0;
};

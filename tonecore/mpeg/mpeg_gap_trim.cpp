#include "tonecore/mpeg/mpeg_gap_trim.h"

#include <algorithm>
#include <cstring>

void CMpegGapTrim::Start(const TMpegEncoderGap& gap, std::uint32_t samplesPerFrame) {
    const std::uint64_t total = std::uint64_t{gap.frames} * samplesPerFrame;
    const std::uint64_t gaps = std::uint64_t{gap.delay} + gap.padding;
    active_ = gaps <= total;
    position_ = 0;
    stated_ = total;
    begin_ = std::uint64_t{gap.delay} + kDecoderDelay;
    end_ = active_ ? begin_ + (total - gaps) : begin_;
}

std::uint32_t CMpegGapTrim::Apply(std::int16_t* pcm, std::uint32_t channels, std::uint32_t samples,
                                  int reduction) {
    if (!active_) return samples;
    // Frames past those the tag counts belong to no stream it describes
    // (songs joined into one file): they are delivered whole.
    if (position_ >= stated_) {
        active_ = false;
        return samples;
    }
    // The frame's output samples are [first, first + samples) of the stream
    // at its reduced rate.
    const std::uint64_t first = position_ >> reduction;
    position_ += std::uint64_t{samples} << reduction;
    const std::uint64_t from = std::clamp(begin_ >> reduction, first, first + samples);
    const std::uint64_t to = std::clamp(end_ >> reduction, from, first + samples);
    const auto count = static_cast<std::uint32_t>(to - from);
    const auto skipped = static_cast<std::size_t>(from - first);
    if (skipped != 0 && count != 0)
        std::memmove(pcm, pcm + skipped * channels, std::size_t{count} * channels * sizeof(std::int16_t));
    return count;
}

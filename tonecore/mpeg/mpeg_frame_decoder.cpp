#include "tonecore/mpeg/mpeg_frame_decoder.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tonecore/mpeg/layer3_encoder_gap.h"
#include "tonecore/mpeg/layer3_stream_tag.h"

namespace {

// An encoder puts its tag right after the header and the side information
// and fills the rest of that frame with nothing to decode. Without a CRC
// that is where the frame's main data begins; a frame with a CRC still
// carries the tag at that place (two bytes before its main data), or, from
// an encoder that counts the CRC, where its main data begins. Returns the
// tag's bytes from its name on, or nothing when the frame holds no tag.
std::vector<std::uint8_t> TagBytes(const MpegFrameHeader& header, const CMpegFrameReader& reader) {
    if (MpegLayer(header) != 3) return {};
    std::vector<std::uint8_t> main = reader.FrameMainBytes();
    if (main.size() >= 4 && MpegIsStreamTagName(main.data())) return main;
    const std::span<const std::uint8_t> body = reader.FrameBytes();
    const std::size_t side = MpegSideInfoLength(header);
    // The CRC's two bytes, when present, follow the header in the body.
    if (header.protection != 0 || body.size() != side + 2 || main.size() < 2) return {};
    main.insert(main.begin(), body.begin() + static_cast<std::ptrdiff_t>(side), body.end());
    return MpegIsStreamTagName(main.data()) ? main : std::vector<std::uint8_t>{};
}

}  // namespace

void CMpegFrameDecoder::SetLayerDecoder(std::uint32_t layer, const TMpegLayerDecoder& decoder) {
    if (layer >= 1 && layer <= 3) layers_[layer - 1] = decoder;
}

void CMpegFrameDecoder::Reset() {
    streamStart_ = true;
    trim_.Stop();
    reader_.Reset();
    output_.Reset();
    for (const TMpegLayerDecoder& layer : layers_) {
        if (layer.reset != nullptr) layer.reset(layer.state);
    }
}

std::int32_t CMpegFrameDecoder::DecodeFrame(DecoderControl* control, DecoderOutputBuffer* output) {
    return DecodeFrame(control, MpegByteSourceFromDecoder(control), output);
}

std::int32_t CMpegFrameDecoder::DecodeFrame(DecoderControl* control, const TMpegByteSource& source,
                                            DecoderOutputBuffer* output) {
    if (output == nullptr) return DECODER_ERR_BAD_ARGUMENT;
    // Frames that lie wholly in the encoder's delay or padding are decoded
    // (the next frames overlap them) but not delivered.
    for (;;) {
        if (const std::int32_t result = DecodeNext(control, source, output); result != 0) return result;
        const int reduction = output_.Synthesis(0).RateReduction();
        output->samplesPerChannel =
            trim_.Apply(output->pcm, output->channels, output->samplesPerChannel, reduction);
        if (output->samplesPerChannel != 0) return 0;
    }
}

std::int32_t CMpegFrameDecoder::DecodeNext(DecoderControl* control, const TMpegByteSource& source,
                                           DecoderOutputBuffer* output) {
    MpegFrameHeader header;
    // A tag frame is read whole (its main data joins the reservoir, as any
    // frame's does) but not decoded; the encoder's delay and padding it
    // states are taken off the stream that follows.
    for (;;) {
        if (const std::int32_t result = reader_.NextFrame(source, header); result != 0) return result;
        const bool first = streamStart_;
        streamStart_ = false;
        if (!first) break;
        const std::vector<std::uint8_t> tag = TagBytes(header, reader_);
        if (tag.empty()) break;
        TMpegEncoderGap gap;
        if (ReadMpegEncoderGap(tag, gap)) trim_.Start(gap, MpegSamplesPerFrame(header));
    }
    header_ = header;
    const TMpegLayerDecoder& layer = layers_[MpegLayer(header) - 1];
    if (layer.decode == nullptr) return DECODER_ERR_NO_FRAME;

    const int reduction = MpegEffectiveRateReduction(rateReduction_, MpegSampleRateHz(header));
    if (reduction != output_.Synthesis(0).RateReduction()) output_.SetRateReduction(reduction);
    const std::uint32_t streamChannels = header.mode == MPEG_MODE_MONO ? 1 : 2;
    output_.BeginFrame(output->pcm, streamChannels, routing_);
    TMpegLayerFrame frame;
    frame.control = control;
    frame.header = &header_;
    frame.reader = &reader_;
    frame.output = &output_;
    layer.decode(layer.state, frame);

    output->samplesPerChannel = output_.SamplesPerChannel();
    output->channels = output_.OutputChannels();
    output->bytesPerSample = 2;
    output->sampleRate = MpegSampleRateHz(header) >> output_.Synthesis(0).RateReduction();
    return 0;
}

int MpegEffectiveRateReduction(std::int32_t setting, std::uint32_t sampleRateHz) {
    if (setting == 1) return sampleRateHz >= 32000 ? 1 : 0;
    if (setting == 2) return sampleRateHz >= 32000 ? 2 : sampleRateHz >= 16000 ? 1 : 0;
    return 0;
}

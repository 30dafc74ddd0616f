/*
 * Turns a clip's file into mixer objects on demand and keeps them until the clip is destroyed.
 * Chunk serves effects and Music serves streamed pieces. Both use chunkTried_, which is set only
 * once a device is open: a clip asked for too early is tried again later, while a file that failed
 * to load is not. Chunk calls MakeVariants the first time an off-centre pitch is wanted.
 * OggVorbisLength stands apart and needs neither the mixer nor a device.
 */
#include "platform/audio/audio_clip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/core/log.h"

namespace engine {

// The middle entry of variants_ is chunk_ itself, so it is skipped here to avoid freeing it twice.
// For the others Mix_FreeChunk releases only the chunk record; their samples belong to
// variantSamples_, which is destroyed after this body has run.
AudioClip::~AudioClip() {
    for (Mix_Chunk* v : variants_)
        if (v != chunk_) Mix_FreeChunk(v);
    Mix_FreeChunk(chunk_);
    if (music_) Mix_FreeMusic(music_);
}

namespace {

// Mix_QuerySpec returns how often the device was opened, so zero means closed and the outputs
// count only on true.
bool DeviceOpen(int& frequency, Uint16& format, int& channels) {
    return Mix_QuerySpec(&frequency, &format, &channels) != 0;
}

}  // namespace

AssetState AudioClip::State() const {
    if (placeholder_ || (chunkTried_ && !chunk_ && !music_)) return AssetState::Failed;
    return chunkTried_ ? AssetState::Ready : AssetState::Loading;
}

float AudioClip::VariantPitch(int variant) const {
    if (settings_.pitch <= 0.0f) return 1.0f;
    const float step = settings_.pitch / static_cast<float>(kVariants / 2);
    return 1.0f + step * static_cast<float>(std::clamp(variant, 0, kVariants - 1) - kVariants / 2);
}

Mix_Chunk* AudioClip::Chunk(int variant) {
    if (streamed_ || placeholder_) return nullptr;
    if (!chunk_ && !chunkTried_) {
        int frequency = 0, channels = 0;
        Uint16 format = 0;
        if (!DeviceOpen(frequency, format, channels)) return nullptr;  // no device (yet)
        chunkTried_ = true;
        chunk_ = Mix_LoadWAV(file_.string().c_str());
        if (!chunk_) Log::Warning("Sound " + file_.string() + " cannot be played: " + Mix_GetError());
    }
    if (!chunk_ || settings_.pitch <= 0.0f || variant == kVariants / 2) return chunk_;
    if (!variantsTried_) MakeVariants();
    const size_t i = static_cast<size_t>(std::clamp(variant, 0, kVariants - 1));
    // The unshifted clip stands in when variants could not be made.
    return i < variants_.size() && variants_[i] ? variants_[i] : chunk_;
}

// Each variant is the clip played faster or slower (pitch and length change
// together, as a tape would), resampled once with linear interpolation.
void AudioClip::MakeVariants() {
    // Set before the early returns, so a clip that cannot have variants is not tried again on each
    // play.
    variantsTried_ = true;
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    // Mix_LoadWAV converts to the device's format, so that format tells how abuf is laid out; the
    // code below reads it as native 16-bit samples.
    if (!DeviceOpen(frequency, format, channels) || format != AUDIO_S16SYS || channels <= 0) return;
    const auto* in = reinterpret_cast<const int16_t*>(chunk_->abuf);
    const size_t frames = chunk_->alen / (sizeof(int16_t) * static_cast<size_t>(channels));
    if (frames < 2) return;
    variants_.assign(kVariants, nullptr);
    variantSamples_.resize(kVariants);
    for (int v = 0; v < kVariants; ++v) {
        if (v == kVariants / 2) {
            variants_[static_cast<size_t>(v)] = chunk_;
            continue;
        }
        const double pitch = VariantPitch(v);
        // Interpolation needs a following frame, hence frames - 1: 1001 frames at pitch 1.05 give
        // 952, and the last one reads at 998.55, between frames 998 and 999.
        const size_t outFrames = static_cast<size_t>(static_cast<double>(frames - 1) / pitch);
        std::vector<uint8_t>& bytes = variantSamples_[static_cast<size_t>(v)];
        bytes.resize(outFrames * static_cast<size_t>(channels) * sizeof(int16_t));
        auto* out = reinterpret_cast<int16_t*>(bytes.data());
        for (size_t f = 0; f < outFrames; ++f) {
            const double at = static_cast<double>(f) * pitch;
            const size_t i0 = std::min(static_cast<size_t>(at), frames - 2);
            const double frac = at - static_cast<double>(i0);
            for (int c = 0; c < channels; ++c) {
                const double a = in[i0 * static_cast<size_t>(channels) + static_cast<size_t>(c)];
                const double b = in[(i0 + 1) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
                out[f * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                    static_cast<int16_t>(std::lround(a + (b - a) * frac));
            }
        }
        // Mix_QuickLoad_RAW does not copy, so the chunk points into bytes, which must not be
        // resized or freed while the chunk is in use.
        variants_[static_cast<size_t>(v)] =
            Mix_QuickLoad_RAW(bytes.data(), static_cast<Uint32>(bytes.size()));
    }
}

_Mix_Music* AudioClip::Music() {
    if (!streamed_ || placeholder_) return nullptr;
    if (!music_ && !chunkTried_) {
        int frequency = 0, channels = 0;
        Uint16 format = 0;
        if (!DeviceOpen(frequency, format, channels)) return nullptr;
        chunkTried_ = true;
        music_ = Mix_LoadMUS(file_.string().c_str());
        if (!music_) Log::Warning("Music " + file_.string() + " cannot be played: " + Mix_GetError());
    }
    return music_;
}

double OggVorbisLength(const std::filesystem::path& file) {
    // Only the first page and the last one matter, and no Ogg page is
    // longer than 65,307 bytes: the file's head and tail are read, not all of it.
    constexpr std::streamoff kPage = 65307;
    // Opened at the end so that tellg gives the size; a file that cannot be opened counts as empty
    // and fails the header check.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    auto read = [&in](std::streamoff from, std::streamoff count) {
        std::string part(static_cast<size_t>(std::max<std::streamoff>(0, count)), '\0');
        in.seekg(from);
        in.read(part.data(), count);
        part.resize(static_cast<size_t>(std::max<std::streamsize>(0, in.gcount())));
        return part;
    };
    const std::string head = read(0, std::min(size, kPage));
    const std::streamoff tailAt = std::max<std::streamoff>(0, size - kPage);
    const std::string tail = read(tailAt, size - tailAt);
    // Little-endian, built from the highest byte down: 44 AC 00 00 (hex) gives 44100. It checks no
    // bounds, so callers check the size first.
    auto le = [](const std::string& b, size_t at, int n) {
        uint64_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
        return v;
    };
    // The first page carries the identification header: "\x01vorbis", version, channels, rate.
    if (head.size() < 28 || head.compare(0, 4, "OggS") != 0) return -1.0;
    // An Ogg page header is 27 bytes plus a segment table whose length is in byte 26; with one
    // segment the packet starts at 28.
    const size_t packet = 27 + static_cast<uint8_t>(head[26]);
    if (head.size() < packet + 16 || head[packet] != 1 || head.compare(packet + 1, 6, "vorbis") != 0)
        return -1.0;
    const uint64_t rate = le(head, packet + 12, 4);
    if (rate == 0) return -1.0;
    // The last page's granule position is the number of samples per channel.
    const size_t last = tail.rfind("OggS");
    // The granule position fills bytes 6 to 13 of the page, so 14 bytes must be there.
    if (last == std::string::npos || last + 14 > tail.size()) return -1.0;
    const uint64_t granule = le(tail, last + 6, 8);
    // All bits set means that no packet ends on this page, so it holds no position. Otherwise
    // 441000 samples at 44100 Hz make 10 seconds.
    if (granule == ~uint64_t{0}) return -1.0;
    return static_cast<double>(granule) / static_cast<double>(rate);
}

}  // namespace engine

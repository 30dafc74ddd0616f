// Measures a mix the way a mastering engineer would: sample peak, samples
// at full scale, and integrated loudness after ITU-R BS.1770-4 (K-weighted,
// 400 ms blocks every 100 ms, gated at -70 LUFS and 10 LU under the mean),
// the measure behind the "-16 LUFS" of phone games and streaming services.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mixcheck {

/// 16-bit PCM, interleaved.
struct Pcm {
    int rate = 44100;
    int channels = 2;
    std::vector<int16_t> samples;
    double Seconds() const { return samples.empty() ? 0.0 : static_cast<double>(samples.size()) / channels / rate; }
};

/// Reads a 16-bit PCM WAV file; nullopt (with `error` set) otherwise.
std::optional<Pcm> ReadWav(const std::filesystem::path& file, std::string& error);

/// The part of `pcm` from `from` to `to` seconds (clamped to the file).
Pcm Slice(const Pcm& pcm, double from, double to);

struct Measure {
    double seconds = 0.0;
    double peakDbfs = -120.0;  ///< the largest sample, dB of full scale
    uint64_t clipped = 0;      ///< samples at full scale (32767 or -32768)
    double lufs = -120.0;      ///< integrated loudness; -120 when everything is under the gate
};
Measure MeasureMix(const Pcm& pcm);

/// Octave band levels: the centre frequencies (Hz) and, for each band, the
/// loudest 20 ms of the signal and its level over the whole of it (dBFS, RMS).
struct Bands {
    std::vector<double> centres;
    std::vector<double> peakDb;
    std::vector<double> meanDb;
};
Bands MeasureBands(const Pcm& pcm, double gain = 1.0);

}  // namespace mixcheck

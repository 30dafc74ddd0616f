// hf_mixcheck: reports the peak, the clipped samples and the integrated
// loudness of a WAV file (a capture of the game's mix), and fails when a
// limit is passed.
//
//   hf_mixcheck MIX.wav [--from S] [--to S] [--max-peak DBFS] [--lufs TARGET --tolerance LU]
//   hf_mixcheck --over-music EFFECT.wav GAIN MUSIC.wav GAIN
//       how far the effect's loudest 20 ms stands over the music's level,
//       in the octave band where the effect is strongest (dB)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "loudness.h"

namespace {

int Usage() {
    std::fputs(
        "usage: hf_mixcheck MIX.wav [--from S] [--to S] [--max-peak DBFS] [--lufs TARGET --tolerance LU]\n"
        "       hf_mixcheck --over-music EFFECT.wav GAIN MUSIC.wav GAIN\n",
        stderr);
    return 2;
}

std::optional<double> Number(const char* text) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || *end || !std::isfinite(v)) return std::nullopt;
    return v;
}

int OverMusic(char** argv) {
    std::string error;
    const auto effect = mixcheck::ReadWav(argv[0], error);
    const auto music = effect ? mixcheck::ReadWav(argv[2], error) : std::nullopt;
    const auto effectGain = Number(argv[1]), musicGain = Number(argv[3]);
    if (!effect || !music || !effectGain || !musicGain) {
        std::fprintf(stderr, "hf_mixcheck: %s\n", error.empty() ? "a gain is not a number" : error.c_str());
        return 2;
    }
    const mixcheck::Bands e = mixcheck::MeasureBands(*effect, *effectGain);
    const mixcheck::Bands m = mixcheck::MeasureBands(*music, *musicGain);
    size_t best = 0;
    for (size_t i = 0; i < e.peakDb.size(); ++i)
        if (e.peakDb[i] > e.peakDb[best]) best = i;
    std::printf("band %.0f Hz: effect peak %.1f dB, music %.1f dB, margin %.1f dB\n", e.centres[best], e.peakDb[best],
                m.meanDb[best], e.peakDb[best] - m.meanDb[best]);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "--over-music") return argc == 6 ? OverMusic(argv + 2) : Usage();
    if (argc < 2) return Usage();
    double from = 0.0, to = 1e12;
    std::optional<double> maxPeak, lufs, tolerance;
    for (int i = 2; i < argc; ++i) {
        const std::string flag = argv[i];
        if (i + 1 >= argc) return Usage();
        const auto v = Number(argv[++i]);
        if (!v) return Usage();
        if (flag == "--from") from = *v;
        else if (flag == "--to") to = *v;
        else if (flag == "--max-peak") maxPeak = v;
        else if (flag == "--lufs") lufs = v;
        else if (flag == "--tolerance") tolerance = v;
        else return Usage();
    }
    std::string error;
    const auto pcm = mixcheck::ReadWav(argv[1], error);
    if (!pcm) {
        std::fprintf(stderr, "hf_mixcheck: %s\n", error.c_str());
        return 2;
    }
    const mixcheck::Measure m = mixcheck::MeasureMix(mixcheck::Slice(*pcm, from, to));
    std::printf("%.2f s: peak %.2f dBFS, %llu clipped samples, integrated loudness %.1f LUFS\n", m.seconds, m.peakDbfs,
                static_cast<unsigned long long>(m.clipped), m.lufs);
    int status = 0;
    if (m.clipped > 0) {
        std::fprintf(stderr, "hf_mixcheck: %llu samples at full scale\n", static_cast<unsigned long long>(m.clipped));
        status = 1;
    }
    if (maxPeak && m.peakDbfs > *maxPeak) {
        std::fprintf(stderr, "hf_mixcheck: the peak %.2f dBFS is over %.2f\n", m.peakDbfs, *maxPeak);
        status = 1;
    }
    if (lufs && std::fabs(m.lufs - *lufs) > tolerance.value_or(2.0)) {
        std::fprintf(stderr, "hf_mixcheck: the loudness %.1f LUFS is not within %.1f of %.1f\n", m.lufs,
                     tolerance.value_or(2.0), *lufs);
        status = 1;
    }
    return status;
}

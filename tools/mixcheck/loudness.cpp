/*
 * Turns a WAV file into interleaved samples and measures their level in decibels, as a whole and
 * per octave band. ReadWav yields a Pcm with a positive rate and channel count, which the other
 * functions divide by; Slice can cut it down before it is measured. MeasureMix and MeasureBands
 * run the samples through recursive filters in time order and average the squared output. The
 * filters are created anew inside each call, so no state passes from one measurement to the next.
 */
#include "loudness.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>

namespace mixcheck {

namespace {

// Reads n bytes, at most 4, with the lowest byte first: 44 AC 00 00 gives 0xAC44, which is 44100.
// The caller checks the bounds. Without the cast to uint8_t, a byte above 7F could be
// sign-extended and spoil the higher bits.
uint32_t Le(const std::string& b, size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
    return v;
}

// A second-order filter in transposed direct form II. z1 and z2 carry its memory between samples,
// so one instance must see one signal, in order. In Step, z1 has to take the old z2 before z2 is
// overwritten.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
    double Step(double x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two K-weighting stages for any sample rate (the 48 kHz filters of the
// recommendation, re-derived through the bilinear transform).
std::pair<Biquad, Biquad> KWeighting(int rate) {
    Biquad shelf;
    {
        const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
        // The tangent makes up for the frequency warping of the bilinear transform, so the corner
        // stays at f0 whatever the rate.
        const double k = std::tan(std::numbers::pi * f0 / rate);
        // vh is the shelf's gain as a factor, about 1.585 for 4 dB. The coefficients below give
        // gain 1 at 0 Hz and vh at half the sample rate.
        const double vh = std::pow(10.0, gainDb / 20.0), vb = std::pow(vh, 0.4996667741545416);
        const double a0 = 1.0 + k / q + k * k;
        shelf.b0 = (vh + vb * k / q + k * k) / a0;
        shelf.b1 = 2.0 * (k * k - vh) / a0;
        shelf.b2 = (vh - vb * k / q + k * k) / a0;
        shelf.a1 = 2.0 * (k * k - 1.0) / a0;
        shelf.a2 = (1.0 - k / q + k * k) / a0;
    }
    Biquad highPass;
    {
        const double f0 = 38.13547087602444, q = 0.5003270373238773;
        const double k = std::tan(std::numbers::pi * f0 / rate);
        const double a0 = 1.0 + k / q + k * k;
        // These add up to zero, so a constant offset in the recording adds nothing to the loudness
        // once the filter has settled.
        highPass.b0 = 1.0;  // numerator 1, -2, 1
        highPass.b1 = -2.0;
        highPass.b2 = 1.0;
        highPass.a1 = 2.0 * (k * k - 1.0) / a0;
        highPass.a2 = (1.0 - k / q + k * k) / a0;
    }
    return {shelf, highPass};
}

// A band-pass of one octave around `centre` (constant 0 dB peak gain).
Biquad OctaveBand(double centre, int rate) {
    const double w = 2.0 * std::numbers::pi * centre / rate;
    // The width of the band is centre / q: around 1000 Hz it runs from about 707 to 1414 Hz, which
    // is 707 Hz wide.
    const double q = std::sqrt(2.0);  // an octave wide
    const double alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    Biquad f;
    f.b0 = alpha / a0;
    f.b1 = 0.0;
    f.b2 = -alpha / a0;
    f.a1 = -2.0 * std::cos(w) / a0;
    f.a2 = (1.0 - alpha) / a0;
    return f;
}

// Takes a mean square, hence the factor 10 and not 20: 0.25 gives about -6 dB. Silence becomes
// -120 instead of minus infinity.
double Db(double power) { return power > 0.0 ? 10.0 * std::log10(power) : -120.0; }

}  // namespace

std::optional<Pcm> ReadWav(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + " cannot be read";
        return std::nullopt;
    }
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
        error = file.string() + " is not a WAV file";
        return std::nullopt;
    }
    Pcm pcm;
    bool format = false;
    // Walks the chunks in file order and skips unknown ones. The condition guarantees a complete
    // chunk header, so `body` never lies past the end and the subtraction for a data chunk cannot
    // wrap.
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        size_t size = Le(b, at + 4, 4);
        const size_t body = at + 8;
        if (id == "fmt " && body + 16 <= b.size()) {
            if (Le(b, body, 2) != 1 || Le(b, body + 14, 2) != 16) {
                error = file.string() + " is not 16-bit PCM";
                return std::nullopt;
            }
            pcm.channels = static_cast<int>(Le(b, body + 2, 2));
            pcm.rate = static_cast<int>(Le(b, body + 4, 4));
            format = pcm.channels > 0 && pcm.rate > 0;
        } else if (id == "data") {
            size = std::min(size, b.size() - body);  // a capture cut short still reads
            pcm.samples.resize(size / 2);
            std::memcpy(pcm.samples.data(), b.data() + body, pcm.samples.size() * 2);
        }
        // Chunks start at even offsets, so an odd size is followed by a padding byte: a 5-byte
        // chunk at 12 has its body at 20 and the next chunk at 26.
        at = body + size + (size & 1);
    }
    if (!format) {
        error = file.string() + " has no format chunk";
        return std::nullopt;
    }
    return pcm;
}

Pcm Slice(const Pcm& pcm, double from, double to) {
    Pcm out = pcm;
    const auto frames = static_cast<double>(pcm.samples.size() / static_cast<size_t>(pcm.channels));
    // Clamped while still a double, because converting a negative value to size_t is undefined.
    // The cut is made in whole frames, which keeps the channels aligned, and an end before the
    // start gives an empty slice.
    const auto a = static_cast<size_t>(std::clamp(from * pcm.rate, 0.0, frames));
    const auto z = static_cast<size_t>(std::clamp(to * pcm.rate, static_cast<double>(a), frames));
    const auto ch = static_cast<size_t>(pcm.channels);
    out.samples.assign(pcm.samples.begin() + static_cast<std::ptrdiff_t>(a * ch),
                       pcm.samples.begin() + static_cast<std::ptrdiff_t>(z * ch));
    return out;
}

Measure MeasureMix(const Pcm& pcm) {
    Measure m;
    m.seconds = pcm.Seconds();
    int peak = 0;
    for (int16_t s : pcm.samples) {
        // Widened to int first, since 32768, the magnitude of the lowest sample, does not fit in
        // 16 bits.
        peak = std::max(peak, std::abs(static_cast<int>(s)));
        m.clipped += s == INT16_MAX || s == INT16_MIN;
    }
    m.peakDbfs = peak > 0 ? 20.0 * std::log10(peak / 32768.0) : -120.0;

    // K-weighted power per 100 ms step, per channel summed (left and right weigh 1).
    const auto ch = static_cast<size_t>(pcm.channels);
    const size_t frames = pcm.samples.size() / ch;
    const auto step = static_cast<size_t>(pcm.rate / 10);
    // One pair per channel, because the filter memory of one channel must not leak into another.
    std::vector<std::pair<Biquad, Biquad>> filters(ch, KWeighting(pcm.rate));
    std::vector<double> steps;
    double sum = 0.0;
    for (size_t f = 0; f < frames; ++f) {
        for (size_t c = 0; c < ch; ++c) {
            const double x = pcm.samples[f * ch + c] / 32768.0;
            const double y = filters[c].second.Step(filters[c].first.Step(x));
            sum += y * y;
        }
        if ((f + 1) % step == 0) {
            steps.push_back(sum / static_cast<double>(step));
            sum = 0.0;
        }
    }
    std::vector<double> blocks;  // 400 ms blocks, 75 % overlap
    // Each block is the mean of four neighbouring steps, so 10 steps give 7 blocks. Under 400 ms
    // there is no block, and the loudness stays at -120.
    for (size_t i = 3; i < steps.size(); ++i) blocks.push_back((steps[i - 3] + steps[i - 2] + steps[i - 1] + steps[i]) / 4);
    auto loudness = [](double power) { return -0.691 + Db(power); };
    // Averages the powers, not the decibels, over the blocks louder than the gate; 0 means that
    // none passed.
    auto gatedMean = [&](double gate) {
        double total = 0.0;
        size_t n = 0;
        for (double z : blocks)
            if (loudness(z) > gate) total += z, ++n;
        return n ? total / static_cast<double>(n) : 0.0;
    };
    const double ungated = gatedMean(-70.0);
    if (ungated > 0.0) {
        // The second gate depends on the first result. Blocks of power 0.01 (-20.7) and 0.00001
        // (-50.7) average to -23.7, so the gate is -33.7; the quiet block drops out and the result
        // is -20.7.
        const double gated = gatedMean(loudness(ungated) - 10.0);
        m.lufs = gated > 0.0 ? loudness(gated) : -120.0;
    }
    return m;
}

Bands MeasureBands(const Pcm& pcm, double gain) {
    Bands bands;
    const auto ch = static_cast<size_t>(pcm.channels);
    const size_t frames = pcm.samples.size() / ch;
    const auto window = static_cast<size_t>(pcm.rate / 50);  // 20 ms
    // The limit keeps the centres below half the sample rate, where the band filter is valid. At
    // 44100 Hz it is 17640, which gives nine bands from 62.5 to 16000 Hz.
    for (double centre = 62.5; centre < pcm.rate / 2.5; centre *= 2.0) {
        Biquad f = OctaveBand(centre, pcm.rate);
        double total = 0.0, part = 0.0, loudest = 0.0;
        for (size_t i = 0; i < frames; ++i) {
            double x = 0.0;  // the channels' mean: what a phone's speaker makes of them
            for (size_t c = 0; c < ch; ++c) x += pcm.samples[i * ch + c];
            // The gain is a factor on the amplitude, not decibels: 0.5 lowers the levels by about
            // 6 dB.
            const double y = f.Step(gain * x / static_cast<double>(ch) / 32768.0);
            total += y * y;
            part += y * y;
            // The windows lie end to end without overlap, and an incomplete last one counts only
            // towards the mean.
            if ((i + 1) % window == 0) {
                loudest = std::max(loudest, part / static_cast<double>(window));
                part = 0.0;
            }
        }
        // A signal shorter than one window never reached the test above, so `part` still holds all
        // of it and its mean serves as the peak.
        if (frames < window) loudest = frames ? part / static_cast<double>(frames) : 0.0;
        bands.centres.push_back(centre);
        bands.peakDb.push_back(Db(loudest));
        bands.meanDb.push_back(Db(frames ? total / static_cast<double>(frames) : 0.0));
    }
    return bands;
}

}  // namespace mixcheck

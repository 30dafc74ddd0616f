// The mix check's measures against known signals: a 1 kHz tone's loudness
// (what ffmpeg's ebur128 filter also reports for it), peaks, full-scale
// samples, and WAV files it must refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "loudness.h"
#include "support/scratch_dir.h"

namespace {

mixcheck::Pcm Tone(double dbfs, double seconds, double hz = 1000.0) {
    mixcheck::Pcm pcm;
    const double a = std::pow(10.0, dbfs / 20.0) * 32767.0;
    for (int f = 0; f < static_cast<int>(seconds * pcm.rate); ++f) {
        const auto s = static_cast<int16_t>(std::lround(a * std::sin(2 * M_PI * hz * f / pcm.rate)));
        pcm.samples.push_back(s);
        pcm.samples.push_back(s);
    }
    return pcm;
}

TEST(Loudness, AToneMeasuresItsLevel) {
    for (double level : {-10.0, -20.0, -30.0}) {
        const mixcheck::Measure m = mixcheck::MeasureMix(Tone(level, 3.0));
        EXPECT_NEAR(m.lufs, level, 0.3)
            << level;  // stereo 1 kHz: LUFS = dBFS of the tone, within a few tenths
        EXPECT_NEAR(m.peakDbfs, level, 0.05) << level;
        EXPECT_EQ(m.clipped, 0u);
        EXPECT_NEAR(m.seconds, 3.0, 1e-9);
    }
}

TEST(Loudness, SilenceIsUnderTheGateAndFullScaleIsCounted) {
    mixcheck::Pcm silence = Tone(-200.0, 1.0);
    EXPECT_EQ(mixcheck::MeasureMix(silence).lufs, -120.0);
    mixcheck::Pcm hot = Tone(0.0, 0.5);
    for (int16_t& s : hot.samples) s = s > 30000 ? INT16_MAX : s;
    EXPECT_GT(mixcheck::MeasureMix(hot).clipped, 0u);
    // A quiet stretch after a loud one does not pull the integrated figure down (the relative gate).
    mixcheck::Pcm mixed = Tone(-20.0, 3.0);
    const mixcheck::Pcm quiet = Tone(-50.0, 3.0);
    mixed.samples.insert(mixed.samples.end(), quiet.samples.begin(), quiet.samples.end());
    EXPECT_NEAR(mixcheck::MeasureMix(mixed).lufs, -20.0, 0.5);
    EXPECT_NEAR(mixcheck::MeasureMix(mixcheck::Slice(mixed, 3.0, 6.0)).lufs, -50.0, 0.5);
}

TEST(Loudness, AnOctaveBandFindsTheToneAndNotTheRest) {
    const mixcheck::Bands b = mixcheck::MeasureBands(Tone(-20.0, 1.0, 1000.0));
    size_t loudest = 0;
    for (size_t i = 0; i < b.peakDb.size(); ++i)
        if (b.meanDb[i] > b.meanDb[loudest]) loudest = i;
    EXPECT_EQ(b.centres[loudest], 1000.0);
    EXPECT_NEAR(b.meanDb[loudest], -23.0, 1.5);  // a sine's mean power is half its peak's
    EXPECT_LT(b.meanDb.front(), b.meanDb[loudest] - 20.0);
}

TEST(Loudness, ReadsWavFilesAndRefusesOthers) {
    test::ScratchDir dir("loudness");
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    };
    std::string error;
    EXPECT_FALSE(mixcheck::ReadWav(dir / "missing.wav", error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos);
    EXPECT_FALSE(mixcheck::ReadWav(write("text.wav", "hello, not a sound"), error));
    EXPECT_NE(error.find("not a WAV"), std::string::npos);
    // A 16-bit stereo header whose data was cut short (a capture of a killed game) still reads.
    std::string wav = "RIFF____WAVEfmt ";
    auto le = [](uint32_t v, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
        return s;
    };
    wav += le(16, 4) + le(1, 2) + le(2, 2) + le(44100, 4) + le(44100 * 4, 4) + le(4, 2) + le(16, 2);
    wav += "data" + le(4000, 4) + std::string(8, '\x10');
    const auto pcm = mixcheck::ReadWav(write("cut.wav", wav), error);
    ASSERT_TRUE(pcm) << error;
    EXPECT_EQ(pcm->samples.size(), 4u);
    EXPECT_EQ(pcm->channels, 2);
}

}  // namespace

// Recording files: any bytes load as a recording or give an error message;
// nothing throws, and whatever frame times it holds, the frames it drives
// stay within the engine's delta cap.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/scene.h"
#include "platform/host/replay.h"
#include "support/scratch_dir.h"

namespace {

std::filesystem::path File() {
    static const test::ScratchDir dir("hf_fuzz_replay");
    static const std::filesystem::path file = dir / "recording.jsonl";
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(File().c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    std::string error;
    const auto recording = engine::Recording::Load(File(), error);
    if (!recording && error.empty()) std::abort();
    if (recording) {
        engine::Scene scene;
        size_t ran = 0;
        for (const auto& frame : recording->frames) {
            if (++ran > 64) break;
            scene.RunFrame(frame.dt);
            const engine::FrameTime& t = scene.Time();
            if (!std::isfinite(t.delta) || t.delta < 0.0f || t.delta > t.maxDelta || !std::isfinite(t.time))
                std::abort();
        }
    }
    return 0;
}

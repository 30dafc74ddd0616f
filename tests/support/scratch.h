// A throwaway content directory for asset tests: art, fonts and sounds made
// by the test itself, deleted afterwards.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace test {

// Gives a test its own directory tree under the system's temporary folder and ties the tree's
// lifetime to the object. The constructor picks the root and makes the subfolders that the helpers
// rely on. Svg and Wav build a whole file in memory and hand it to Write, which places the bytes
// under the root. Copying is disabled because two objects with one root would each delete it.
class ScratchContent {
public:
    ScratchContent() {
        static int counter = 0;
        root_ = std::filesystem::temp_directory_path() /
                ("hf_content_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        // A process id can come round again, so a folder left by an earlier process is cleared
        // first.
        std::filesystem::remove_all(root_);
        for (const char* d : {"art", "sounds", "fonts"}) std::filesystem::create_directories(root_ / d);
    }
    ~ScratchContent() {
        // With an error code, a failed delete is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    ScratchContent(const ScratchContent&) = delete;
    ScratchContent& operator=(const ScratchContent&) = delete;

    const std::filesystem::path& Root() const { return root_; }

    void Write(const std::string& relative, std::string_view bytes) const {
        std::ofstream(root_ / relative, std::ios::binary) << bytes;
    }
    // A solid rectangle as SVG, `w` x `h` art pixels.
    void Svg(const std::string& name, int w, int h, const std::string& fill) const {
        Write("art/" + name + ".svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                                          std::to_string(w) + "\" height=\"" + std::to_string(h) +
                                          "\"><rect width=\"" + std::to_string(w) + "\" height=\"" +
                                          std::to_string(h) + "\" fill=\"" + fill + "\"/></svg>");
    }
    // A mono 16-bit tone lasting `seconds`.
    void Wav(const std::string& name, float seconds, int rate = 8000) const {
        const auto frames = static_cast<uint32_t>(std::lround(seconds * static_cast<float>(rate)));
        std::string b;
        auto u32 = [&b](uint32_t v) {
            for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
        };
        auto u16 = [&b](uint16_t v) {
            b += static_cast<char>(v & 0xFF);
            b += static_cast<char>(v >> 8);
        };
        b += "RIFF";
        // The RIFF size leaves out its own first 8 bytes: 0.5 s at 8000 gives 4000 frames, 8000
        // data bytes and 8036 here.
        u32(36 + frames * 2);
        b += "WAVEfmt ";
        u32(16), u16(1), u16(1), u32(static_cast<uint32_t>(rate)), u32(static_cast<uint32_t>(rate) * 2),
            u16(2), u16(16);
        b += "data";
        u32(frames * 2);
        for (uint32_t i = 0; i < frames; ++i)
            u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.3))));
        Write("sounds/" + name + ".wav", b);
    }

private:
    std::filesystem::path root_;
};

}  // namespace test

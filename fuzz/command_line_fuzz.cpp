// The command line: any arguments (split at NUL bytes) parse or give one
// error line, with the game's own kinds of flags and ranges.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/command_line.h"

// Turns the input into an argument list behind a fixed program name and parses it with one flag of
// each kind. A refusal must come with a short message, and accepted values must lie within the
// limits given when the flags were registered. A broken promise aborts, which the fuzzer reports
// as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words{"hordefall"};
    std::string word;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(std::move(word));
            // A moved-from string has an unspecified value, so it is cleared before the next word.
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    // The last word has no NUL after it. Bytes "a", NUL give "a" and an empty argument; an empty
    // input adds none.
    if (size > 0) words.push_back(std::move(word));
    std::vector<const char*> argv;
    // These pointers refer into words, which must not change until Parse is done.
    for (const std::string& w : words) argv.push_back(w.c_str());

    bool help = false;
    bool headless = false;
    std::optional<uint64_t> seed;
    std::optional<std::string> store;
    std::optional<int64_t> frames;
    std::optional<double> dt;
    std::optional<std::pair<int, int>> windowSize;
    engine::CommandLine cl("hordefall");
    cl.Switch("--help", &help, "help");
    cl.Switch("--headless", &headless, "no window");
    cl.Unsigned("--seed", "N", &seed, "seed");
    cl.Text("--store", "PATH", &store, "store");
    cl.Integer("--frames", "N", &frames, "frames", 0);
    cl.Number("--dt", "S", &dt, "frame time", 1e-6, 1.0);
    cl.Size("--size", "WxH", &windowSize, "window size", 16384);
    const auto error = cl.Parse(static_cast<int>(argv.size()), argv.data());
    if (error) {
        // One short line: an argument is echoed escaped and cut short.
        if (error->empty() || error->find('\n') != std::string::npos || error->size() > 400) std::abort();
        return 0;
    }
    if (frames && *frames < 0) std::abort();
    // NaN would pass both range comparisons, hence the separate finite test.
    if (dt && (!std::isfinite(*dt) || *dt < 1e-6 || *dt > 1.0)) std::abort();
    if (store && store->empty()) std::abort();
    if (windowSize && (windowSize->first < 1 || windowSize->second < 1 || windowSize->first > 16384 ||
                       windowSize->second > 16384))
        std::abort();
    return 0;
}

// The script parser: any text parses into commands or fails with a line
// number inside the file and a short message of one line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/host/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<engine::ScriptCommand> commands;
    const auto failure = engine::ParseScript(text, commands);
    int lines = 1;
    for (char c : text) lines += c == '\n';
    if (failure && (failure->line < 0 || failure->line > lines || failure->message.empty())) std::abort();
    // What a message echoes of the file is escaped (a byte becomes at most
    // four) and cut short at 80 bytes.
    if (failure && failure->message.size() > 500) std::abort();
    if (failure)
        for (const char c : failure->message)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) std::abort();
    for (const auto& c : commands) {
        if (c.line < 1 || c.line > lines || c.name.empty()) std::abort();
    }
    return 0;
}

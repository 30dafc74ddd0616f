/*
 * Cuts an over-long text first and then escapes what is left byte by byte, so the limit counts
 * input bytes, not the longer output.
 */
#include "platform/core/echo_text.h"

namespace engine {

std::string EchoText(std::string_view text, size_t limit) {
    std::string_view shown = text;
    if (text.size() > limit) {
        // With limit 4, the 5 bytes of "abcé" are cut at 3: byte 4 continues the é, byte 3 starts
        // it.
        size_t cut = limit;
        // Never in the middle of a UTF-8 character: back off its continuation bytes.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        shown = text.substr(0, cut);
    }
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char c : shown) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (u < 0x20 || u == 0x7f)
            out += std::string("\\x") + kHex[u >> 4] + kHex[u & 15];
        else
            out += c;
    }
    if (shown.size() < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

}  // namespace engine

// Text from outside (an argument, a line of a file) as echoed in a message:
// control bytes escaped, so the message stays on one line and cannot move
// the terminal's cursor, and cut short, so a 10 MB argument does not become
// a 10 MB message.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Escapes \n, \t and other control bytes (\x1b); text longer than `limit`
// bytes is cut at a character boundary and ends in "... (N bytes)".
std::string EchoText(std::string_view text, size_t limit = 80);

}  // namespace engine

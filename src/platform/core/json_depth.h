// A guard for JSON read from files: a document nested thousands of levels
// deep is no scene or setting anyone wrote, and code that walks it level by
// level (building objects, copying values) would run out of stack.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace engine {

// How deep any JSON file of the game may nest its arrays and objects.
constexpr size_t kMaxJsonDepth = 256;

// The byte offset at which `text` first nests deeper than `maxDepth` arrays
// and objects, or nothing when it stays within. Brackets inside strings do
// not count; the text need not be valid JSON (the parser judges that).
std::optional<size_t> FirstTooDeep(std::string_view text, size_t maxDepth = kMaxJsonDepth);

}  // namespace engine

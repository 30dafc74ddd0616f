// The engine's debug log: one process-wide service writing to stderr, an
// optional rotating file and any number of sinks (tests capture lines there).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

// "debug", "info", "warning", "error": the word used in every output.
std::string_view LogLevelName(LogLevel level);

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    // A file is rotated before a line would take it past this size.
    static constexpr std::uintmax_t kMaxFileBytes = 1024 * 1024;
    // Rotated files kept beside the current one: .1 (newest) to .3 (oldest).
    static constexpr int kKeptFiles = 3;

    // Drops the message when it is below Level(). Newlines (CR or LF) become
    // spaces, so every message is exactly one line everywhere it goes.
    static void Write(LogLevel level, std::string_view message);
    static void Debug(std::string_view message) { Write(LogLevel::Debug, message); }
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }

    static void SetLevel(LogLevel level);
    static LogLevel Level();
    // Case-insensitive; accepts "warn" for warning. Anything else is nullopt.
    static std::optional<LogLevel> ParseLevel(std::string_view text);

    // Appends to `path` (closing any file already open), rotating it to .1,
    // .2, .3 as it grows past kMaxFileBytes. Each file line starts with a local
    // ISO-8601 timestamp with milliseconds. False when the file cannot be
    // opened; the log then carries on without a file.
    static bool OpenFile(const std::filesystem::path& path);
    static void CloseFile();

    // Stderr output is on by default.
    static void SetStderr(bool enabled);

    // Sinks receive every message that passes the level, already made one
    // line. The returned id is for RemoveSink; ids are never reused.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

}  // namespace engine

/*
 * Turns each message into one line and hands it to stderr, the log file and the sinks, in that
 * order. The settings, the open file and the sink list sit in one process-wide state behind a
 * mutex; functions ending in Locked rely on their caller to hold it. The file's size is counted as
 * lines are written, and a line that would pass the limit first triggers a rotation, which closes
 * the file, shifts the numbered copies and opens a fresh one. Sinks run last, from a copy of the
 * list, after the mutex is released.
 */
#include "platform/core/log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace engine {

namespace {

// A null file means there is no file output. fileBytes is the running size that decides when to
// rotate, so it must grow with every write and be set again on every open.
struct LogState {
    std::mutex mutex;
    LogLevel level = LogLevel::Info;
    bool toStderr = true;
    std::FILE* file = nullptr;
    std::filesystem::path filePath;
    std::uintmax_t fileBytes = 0;
    int nextSinkId = 1;
    std::vector<std::pair<int, Log::Sink>> sinks;
};

// Built on first use so that code running during static initialisation can log.
LogState& State() {
    static LogState state;
    return state;
}

std::string OneLine(std::string_view message) {
    std::string line(message);
    for (char& c : line) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return line;
}

// e.g. "2025-03-14T09:26:53.589+01:00"
std::string LocalTimestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    char zone[8];
    // An offset such as "+0100" is exactly five characters; with any other result the timestamp is
    // written without a zone.
    if (std::strftime(zone, sizeof zone, "%z", &local) != 5) zone[0] = '\0';
    char out[64];
    if (zone[0] != '\0') {
        // strftime gives "+0100"; ISO-8601's extended form wants "+01:00".
        std::snprintf(out, sizeof out, "%s.%03d%.3s:%s", date, static_cast<int>(millis), zone, zone + 3);
    } else {
        std::snprintf(out, sizeof out, "%s.%03d", date, static_cast<int>(millis));
    }
    return out;
}

// Appends to the whole name, so "game.log" becomes "game.log.1" and keeps its extension.
std::filesystem::path Numbered(const std::filesystem::path& base, int n) {
    std::filesystem::path p = base;
    p += '.';
    p += std::to_string(n);
    return p;
}

// Caller holds the mutex.
bool OpenLocked(LogState& s) {
    s.file = std::fopen(s.filePath.c_str(), "ab");
    if (s.file == nullptr) return false;
    std::error_code ec;
    // The file is opened for appending, so what it already holds counts towards the limit. If the
    // size can't be read, counting starts at zero.
    const auto size = std::filesystem::file_size(s.filePath, ec);
    s.fileBytes = ec ? 0 : size;
    return true;
}

// Caller holds the mutex. Shifts base -> .1 -> .2 -> .3, dropping the old .3.
void RotateLocked(LogState& s) {
    if (s.file != nullptr) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    std::error_code ec;
    std::filesystem::remove(Numbered(s.filePath, Log::kKeptFiles), ec);
    // Works from the oldest down, .2 to .3 and then .1 to .2, so that each target name is free
    // before it is needed. Errors are ignored here because early on some of the numbered files
    // don't exist yet.
    for (int n = Log::kKeptFiles - 1; n >= 1; --n) {
        std::filesystem::rename(Numbered(s.filePath, n), Numbered(s.filePath, n + 1), ec);
    }
    std::filesystem::rename(s.filePath, Numbered(s.filePath, 1), ec);
    // Each rename resets ec, so this reflects only the move of the current file to .1.
    const bool renamed = !ec;
    if (!OpenLocked(s)) return;
    // If the rename failed we keep appending to the big file; wait for another
    // full file's worth before trying again rather than retrying every line.
    if (!renamed) s.fileBytes = 0;
}

void WriteFileLocked(LogState& s, LogLevel level, const std::string& line) {
    std::string text = LocalTimestamp();
    text += ' ';
    text += LogLevelName(level);
    text += ": ";
    text += line;
    text += '\n';
    // With 1,048,500 bytes in the file, a 100-byte line would reach 1,048,600, past the limit of
    // 1,048,576, so it goes into a new file. An empty file is never rotated, so a line longer than
    // the limit is still written whole.
    if (s.fileBytes > 0 && s.fileBytes + text.size() > Log::kMaxFileBytes) {
        RotateLocked(s);
        // The reopen after a rotation can fail; the line then misses the file but still reaches
        // the sinks.
        if (s.file == nullptr) return;
    }
    std::fwrite(text.data(), 1, text.size(), s.file);
    // Flushed per line so that a crash keeps everything logged before it.
    std::fflush(s.file);
    s.fileBytes += text.size();
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    const std::string line = OneLine(message);
    std::vector<std::pair<int, Sink>> sinks;
    {
        std::lock_guard lock(s.mutex);
        // Relies on the enumerators being declared from least to most severe.
        if (level < s.level) return;
        if (s.toStderr) {
            std::string text(LogLevelName(level));
            text += ": ";
            text += line;
            text += '\n';
            std::fwrite(text.data(), 1, text.size(), stderr);
        }
        if (s.file != nullptr) WriteFileLocked(s, level, line);
        // Because this is a copy, a sink removed during delivery still gets the current line, and
        // one added then starts with the next message.
        sinks = s.sinks;
    }
    // Outside the lock: a sink may log, add or remove sinks.
    for (const auto& [id, sink] : sinks) sink(level, line);
}

void Log::SetLevel(LogLevel level) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.level = level;
}

LogLevel Log::Level() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    return s.level;
}

std::optional<LogLevel> Log::ParseLevel(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (lower == "debug") return LogLevel::Debug;
    if (lower == "info") return LogLevel::Info;
    if (lower == "warning" || lower == "warn") return LogLevel::Warning;
    if (lower == "error") return LogLevel::Error;
    return std::nullopt;
}

bool Log::OpenFile(const std::filesystem::path& path) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file != nullptr) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    s.filePath = path;
    if (!OpenLocked(s)) return false;
    // A file left full by an earlier run is rotated at once. Rotation reopens the file and may
    // fail, so the result is read from s.file afterwards.
    if (s.fileBytes >= kMaxFileBytes) RotateLocked(s);
    return s.file != nullptr;
}

void Log::CloseFile() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file != nullptr) {
        std::fclose(s.file);
        s.file = nullptr;
    }
}

void Log::SetStderr(bool enabled) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.toStderr = enabled;
}

int Log::AddSink(Sink sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    const int id = s.nextSinkId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace engine

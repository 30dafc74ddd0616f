// The log lines written while it lives, kept off stderr.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/log.h"

namespace test {

class LogCapture {
public:
    LogCapture() {
        engine::Log::SetStderr(false);
        id_ = engine::Log::AddSink(
            [this](engine::LogLevel level, std::string_view line) { lines.emplace_back(level, line); });
    }
    ~LogCapture() {
        engine::Log::RemoveSink(id_);
        engine::Log::SetStderr(true);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Lines of exactly this level that contain `text`.
    int Count(engine::LogLevel level, const std::string& text) const {
        int n = 0;
        for (const auto& [l, line] : lines) n += l == level && line.find(text) != std::string::npos;
        return n;
    }
    // Lines of level info or above that contain `text`.
    int Containing(const std::string& text) const {
        int n = 0;
        for (const auto& [l, line] : lines)
            n += l >= engine::LogLevel::Info && line.find(text) != std::string::npos;
        return n;
    }

    std::vector<std::pair<engine::LogLevel, std::string>> lines;

private:
    int id_ = 0;
};

}  // namespace test

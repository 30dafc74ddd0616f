/*
 * Drives the static logger and checks that its three outputs, stderr, a file and registered sinks,
 * agree on which messages pass and on how each line reads. The fixture mutes stderr, lets debug
 * messages through and records what a sink receives, so a test can compare that record with the
 * captured stderr text or with the file. Logger state outlives a test, so the fixture takes its
 * sink away and restores level and stderr afterwards. Files are closed before they are read back,
 * and stderr is switched on only inside a gtest capture.
 */
#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::Log;
using engine::LogLevel;

// Binary mode keeps a stray '\r' in the line, so a message that was not flattened shows up as a
// mismatch. A final '\n' adds no empty last line, and a file that cannot be opened gives an empty
// vector.
std::vector<std::string> ReadLines(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Appends to the whole name with += instead of replacing the extension or adding a separator:
// game.log and 1 give game.log.1.
fs::path Numbered(const fs::path& base, int n) {
    fs::path p = base;
    p += '.';
    p += std::to_string(n);
    return p;
}

// Quiet stderr, everything passes, lines captured; all restored afterwards.
class LogTest : public testing::Test {
protected:
    void SetUp() override {
        Log::SetStderr(false);
        Log::SetLevel(LogLevel::Debug);
        // The sink captures this, so it must be removed before the fixture dies. The view is
        // copied into a string, which lets the record outlive the call.
        sink_ =
            Log::AddSink([this](LogLevel level, std::string_view line) { lines_.emplace_back(level, line); });
    }
    void TearDown() override {
        Log::RemoveSink(sink_);
        // A second close for tests that already closed their file; it matters for those that stop
        // early at a failed ASSERT.
        Log::CloseFile();
        Log::SetLevel(LogLevel::Info);
        Log::SetStderr(true);
    }

    int sink_ = 0;
    std::vector<std::pair<LogLevel, std::string>> lines_;
    test::ScratchDir dir_{"hf_log"};
};

TEST_F(LogTest, EveryMessageIsOneLineEverywhere) {
    struct Case {
        const char* message;
        const char* expected;
    };
    // Each '\r' and each '\n' becomes its own space, so "\r\n" turns into two and the message
    // keeps its length. An empty message still produces a line.
    const Case cases[] = {
        {"plain", "plain"},
        {"two\nlines", "two lines"},
        {"windows\r\nending", "windows  ending"},
        {"\ntrailing and leading\n", " trailing and leading "},
        {"old mac\rstyle", "old mac style"},
        {"", ""},
    };
    const fs::path file = dir_ / "game.log";
    ASSERT_TRUE(Log::OpenFile(file));
    // The file is opened before the capture starts, so a failed ASSERT there cannot leave stderr
    // captured for later tests.
    testing::internal::CaptureStderr();
    Log::SetStderr(true);
    for (const Case& c : cases) Log::Info(c.message);
    Log::SetStderr(false);
    const std::string err = testing::internal::GetCapturedStderr();
    Log::CloseFile();

    // Fatal checks on both sizes, because the loop below indexes the two vectors by case.
    ASSERT_EQ(lines_.size(), std::size(cases));
    std::istringstream errLines(err);
    const std::vector<std::string> fileLines = ReadLines(file);
    ASSERT_EQ(fileLines.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines_[i].second, cases[i].expected);
        std::string errLine;
        ASSERT_TRUE(std::getline(errLines, errLine));
        EXPECT_EQ(errLine, std::string("info: ") + cases[i].expected);
        // A file line starts with a time stamp that differs from run to run, so only its end is
        // compared. The size check comes first because the subtraction in substr is unsigned and
        // would wrap on a short line.
        const std::string suffix = std::string(" info: ") + cases[i].expected;
        ASSERT_GE(fileLines[i].size(), suffix.size());
        EXPECT_EQ(fileLines[i].substr(fileLines[i].size() - suffix.size()), suffix);
    }
    // A message that had been split in two would leave a line over here.
    std::string extra;
    EXPECT_FALSE(std::getline(errLines, extra)) << "unexpected stderr line: " << extra;
}

TEST_F(LogTest, StderrAndFileFormats) {
    const fs::path file = dir_ / "game.log";
    ASSERT_TRUE(Log::OpenFile(file));
    testing::internal::CaptureStderr();
    Log::SetStderr(true);
    Log::Info("You are Death");
    Log::Warning("low health");
    Log::Error("boom");
    Log::Debug("tick");
    Log::SetStderr(false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "info: You are Death\nwarning: low health\nerror: boom\ndebug: tick\n");
    Log::CloseFile();

    const std::vector<std::string> fileLines = ReadLines(file);
    ASSERT_EQ(fileLines.size(), 4u);
    // Local time, milliseconds, then the UTC offset when the platform knows it.
    const std::regex stamp(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}([+-]\d{2}:\d{2})? )");
    const char* rest[] = {"info: You are Death", "warning: low health", "error: boom", "debug: tick"};
    for (size_t i = 0; i < 4; ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(fileLines[i], m, stamp)) << fileLines[i];
        // The stamp pattern includes the blank after the time, so what remains starts directly at
        // the level name.
        EXPECT_EQ(fileLines[i].substr(m.length(0)), rest[i]);
    }
}

TEST_F(LogTest, MessagesBelowTheLevelAreDroppedEverywhere) {
    const LogLevel all[] = {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error};
    const fs::path file = dir_ / "levels.log";
    ASSERT_TRUE(Log::OpenFile(file));
    // The file stays open across the four thresholds while the sink record is cleared each round.
    // The file should therefore end with 4 + 3 + 2 + 1 = 10 lines.
    size_t expectedTotal = 0;
    for (LogLevel threshold : all) {
        SCOPED_TRACE(engine::LogLevelName(threshold));
        Log::SetLevel(threshold);
        EXPECT_EQ(Log::Level(), threshold);
        lines_.clear();
        for (LogLevel level : all) Log::Write(level, "m");
        std::vector<LogLevel> got;
        for (const auto& [level, line] : lines_) got.push_back(level);
        std::vector<LogLevel> want;
        for (LogLevel level : all) {
            // Relies on the enumerators rising with severity, from Debug to Error; a message
            // exactly at the threshold passes.
            if (level >= threshold) want.push_back(level);
        }
        EXPECT_EQ(got, want);
        expectedTotal += want.size();
    }
    Log::CloseFile();
    EXPECT_EQ(ReadLines(file).size(), expectedTotal);
}

TEST(LogParseTest, ParsesLevelNames) {
    struct Case {
        const char* text;
        std::optional<LogLevel> expected;
    };
    // The whole text must match: a trailing blank, a shortened name or a longer word gives
    // nullopt. Upper case is accepted, and "warn" is a second spelling of "warning".
    const Case cases[] = {
        {"debug", LogLevel::Debug},  {"info", LogLevel::Info},   {"warning", LogLevel::Warning},
        {"warn", LogLevel::Warning}, {"error", LogLevel::Error}, {"ERROR", LogLevel::Error},
        {"Warn", LogLevel::Warning}, {"", std::nullopt},         {"verbose", std::nullopt},
        {"info ", std::nullopt},     {"err", std::nullopt},      {"debugging", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(Log::ParseLevel(c.text), c.expected) << '"' << c.text << '"';
}

TEST_F(LogTest, RemovedSinksStopReceivingEvenFromInsideASink) {
    int selfRemovingCalls = 0;
    int selfId = 0;
    // selfId is captured by reference because the id exists only once AddSink has returned; a copy
    // would hold 0 and remove the wrong sink.
    selfId = Log::AddSink([&](LogLevel, std::string_view) {
        ++selfRemovingCalls;
        Log::RemoveSink(selfId);
    });
    std::vector<std::string> other;
    // Registered after the self-removing sink, so it also shows that a removal in the middle of a
    // delivery does not make the next sink miss that message.
    const int otherId = Log::AddSink([&](LogLevel, std::string_view line) { other.emplace_back(line); });
    EXPECT_NE(selfId, otherId);
    EXPECT_NE(selfId, sink_);

    // "one" reaches three sinks, "two" reaches two and "three" only the fixture's, which gives the
    // counts 1, 2 and 3 below.
    Log::Info("one");
    Log::Info("two");
    Log::RemoveSink(otherId);
    Log::Info("three");

    EXPECT_EQ(selfRemovingCalls, 1);
    EXPECT_EQ(other, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(lines_.size(), 3u);
}

TEST_F(LogTest, FileRotatesKeepingThreeOldFilesInOrder) {
    const fs::path file = dir_ / "game.log";
    ASSERT_TRUE(Log::OpenFile(file));
    // ~5.5 MiB of numbered lines: enough for four rotations, so the oldest
    // file has been dropped at least once.
    const std::string pad(1000, 'x');
    constexpr int kLines = 5600;
    for (int i = 0; i < kLines; ++i) Log::Info(std::to_string(i) + " " + pad);
    Log::CloseFile();

    EXPECT_FALSE(fs::exists(Numbered(file, 4)));
    // Oldest to newest: .3, .2, .1, the file itself; numbers must run on
    // without a gap from one file to the next and end with the last line.
    const fs::path order[] = {Numbered(file, 3), Numbered(file, 2), Numbered(file, 1), file};
    // -1 means no line has been read yet. The first surviving number depends on how much was
    // dropped, so it is taken as it comes and only the later ones are checked.
    long expected = -1;
    for (const fs::path& p : order) {
        SCOPED_TRACE(p.string());
        ASSERT_TRUE(fs::exists(p));
        EXPECT_LE(fs::file_size(p), Log::kMaxFileBytes);
        for (const std::string& line : ReadLines(p)) {
            const size_t info = line.find(" info: ");
            ASSERT_NE(info, std::string::npos);
            // Skips the 7 characters of " info: "; stol then stops at the blank before the
            // padding.
            const long n = std::stol(line.substr(info + 7));
            if (expected >= 0) {
                ASSERT_EQ(n, expected);
            }
            expected = n + 1;
        }
    }
    // The last number written is 5599, so the next one expected is 5600.
    EXPECT_EQ(expected, kLines);
}

TEST_F(LogTest, OversizedFileIsRotatedAtOpen) {
    const fs::path file = dir_ / "game.log";
    {
        // The inner scope closes both streams, so their bytes are on disk before OpenFile looks at
        // the size. A file exactly at the limit already counts as full.
        std::ofstream big(file, std::ios::binary);
        big << std::string(Log::kMaxFileBytes, 'o');
        std::ofstream older(Numbered(file, 1), std::ios::binary);
        older << "older\n";
    }
    ASSERT_TRUE(Log::OpenFile(file));
    Log::Info("fresh");
    Log::CloseFile();

    // The full file moves to .1 unchanged and the earlier .1 moves on to .2, so neither overwrites
    // the other.
    EXPECT_EQ(fs::file_size(Numbered(file, 1)), Log::kMaxFileBytes);
    EXPECT_EQ(ReadLines(Numbered(file, 2)), std::vector<std::string>{"older"});
    const auto lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" info: fresh"), std::string::npos);
}

TEST_F(LogTest, SmallExistingFileIsAppendedTo) {
    const fs::path file = dir_ / "game.log";
    {
        std::ofstream f(file, std::ios::binary);
        f << "earlier run\n";
    }
    ASSERT_TRUE(Log::OpenFile(file));
    Log::Info("this run");
    Log::CloseFile();
    const auto lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "earlier run");
    EXPECT_FALSE(fs::exists(Numbered(file, 1)));
}

TEST_F(LogTest, UnopenableFileFailsButLoggingGoesOn) {
    // The parent directory does not exist and OpenFile does not create it. The failure is reported
    // by the return value and leaves the sinks working.
    EXPECT_FALSE(Log::OpenFile(dir_ / "missing-dir" / "game.log"));
    Log::Warning("still here");
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_EQ(lines_[0].second, "still here");
}

}  // namespace

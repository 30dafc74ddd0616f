// Store tests that need a process of their own: a writer killed mid-frame,
// and a file size limit standing in for a full disk (process-wide settings
// the main runner should not see).
#include "platform/store/prefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/log.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::Log;
using engine::LogLevel;
using engine::Prefs;

constexpr int kCounterKeys = 8;

std::string Key(int k) {
    return "counter" + std::to_string(k);
}

std::string Blob(int32_t frame) {
    return std::to_string(frame) + std::string(3000, 'b');
}

std::string IntegrityCheck(const fs::path& path) {
    sqlite3* db = nullptr;
    std::string result = "<cannot open>";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return result;
}

// The child: one store, one Commit per "frame", forever. Every key of a
// frame holds the same frame number. Reports on `ready` after its first frame.
[[noreturn]] void RunWriter(const fs::path& path, int ready) {
    Log::SetStderr(false);
    auto prefs = Prefs::Open(path);
    if (prefs->InMemory()) _exit(3);
    int32_t frame = prefs->GetInt(Key(0));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool reported = false;
    while (std::chrono::steady_clock::now() < deadline) {
        ++frame;
        for (int k = 0; k < kCounterKeys; ++k) prefs->SetInt(Key(k), frame);
        prefs->SetFloat("half", static_cast<float>(frame) * 0.5f);
        prefs->SetString("blob", Blob(frame));
        prefs->Commit();
        if (!reported) {
            const char byte = 1;
            if (write(ready, &byte, 1) != 1) _exit(4);
            reported = true;
        }
    }
    _exit(2);  // never killed: the parent is gone or stuck
}

TEST(PrefsKillTest, KilledWriterLeavesLastCommittedFrame) {
    const test::ScratchDir scratch("hf_prefs_kill");
    const fs::path& dir = scratch.Path();
    const fs::path path = dir / "prefs.db";
    int32_t last = 0;
    // Different run times land the kill at different points of a frame, and
    // the longer ones in the middle of WAL checkpoints.
    const int runMillis[] = {0, 1, 2, 5, 9, 17, 33, 60, 120};
    for (int ms : runMillis) {
        SCOPED_TRACE(testing::Message() << "killed after " << ms << " ms");
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            RunWriter(path, pipeFds[1]);
        }
        close(pipeFds[1]);
        char byte = 0;
        const ssize_t got = read(pipeFds[0], &byte, 1);
        close(pipeFds[0]);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_EQ(got, 1) << "writer exited early, status " << status;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

        EXPECT_EQ(IntegrityCheck(path), "ok");
        std::vector<std::string> errors;
        Log::SetStderr(false);
        const int sink = Log::AddSink([&](LogLevel level, std::string_view line) {
            if (level >= LogLevel::Warning) errors.emplace_back(line);
        });
        {
            auto prefs = Prefs::Open(path);
            ASSERT_FALSE(prefs->InMemory());
            const int32_t frame = prefs->GetInt(Key(0));
            EXPECT_GT(frame, last) << "the first committed frame of this run is missing";
            for (int k = 1; k < kCounterKeys; ++k) EXPECT_EQ(prefs->GetInt(Key(k)), frame) << Key(k);
            EXPECT_EQ(prefs->GetFloat("half"), static_cast<float>(frame) * 0.5f);
            EXPECT_EQ(prefs->GetString("blob"), Blob(frame));
            last = frame;
        }
        Log::RemoveSink(sink);
        Log::SetStderr(true);
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
}

// Restores the file size limit and SIGXFSZ on scope exit.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);  // get EFBIG instead of dying
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { Lift(); }
    void Lift() {
        if (lifted_) return;
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
        lifted_ = true;
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = SIG_DFL;
    bool lifted_ = false;
};

rlim_t LargestFile(const fs::path& dir) {
    rlim_t largest = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.is_regular_file()) largest = std::max<rlim_t>(largest, entry.file_size());
    }
    return largest;
}

TEST(PrefsKillTest, FullDiskCommitWritesNothingThenRetries) {
    const test::ScratchDir scratch("hf_prefs_kill");
    const fs::path& dir = scratch.Path();
    const fs::path path = dir / "prefs.db";
    std::vector<std::pair<LogLevel, std::string>> lines;
    Log::SetStderr(false);
    const int sink =
        Log::AddSink([&](LogLevel level, std::string_view line) { lines.emplace_back(level, line); });
    auto count = [&](LogLevel level) {
        return std::count_if(lines.begin(), lines.end(), [&](const auto& l) { return l.first == level; });
    };
    {
        auto prefs = Prefs::Open(path);
        ASSERT_FALSE(prefs->InMemory());
        prefs->SetInt("kept", 7);
        prefs->Commit();
        const uint64_t rowsBefore = prefs->RowsWritten();

        const std::string big(2 * 1024 * 1024, 'x');
        {
            FileSizeLimit limit(LargestFile(dir) + 64 * 1024);
            for (int k = 0; k < 50; ++k) prefs->SetInt("new" + std::to_string(k), k);
            prefs->SetString("big", big);
            prefs->Commit();
            prefs->Commit();  // still failing: no second error
            limit.Lift();
            EXPECT_EQ(count(LogLevel::Error), 1);
            EXPECT_EQ(prefs->RowsWritten(), rowsBefore);
            EXPECT_TRUE(prefs->HasPendingWrites());
            EXPECT_EQ(prefs->GetString("big").size(), big.size());
            EXPECT_EQ(prefs->GetInt("new49"), 49);

            // The failed frame is all or nothing: none of its rows are visible
            // (to a second opener, which reads the save but leaves it to its owner).
            auto reader = Prefs::Open(path);
            EXPECT_TRUE(reader->InMemory());
            EXPECT_EQ(reader->GetInt("kept"), 7);
            EXPECT_FALSE(reader->HasKey("new0"));
            EXPECT_FALSE(reader->HasKey("big"));
        }
        prefs->Commit();
        EXPECT_FALSE(prefs->HasPendingWrites());
        EXPECT_EQ(prefs->RowsWritten(), rowsBefore + 51);
        EXPECT_EQ(count(LogLevel::Info), 1);  // saving works again
    }
    EXPECT_EQ(IntegrityCheck(path), "ok");
    {
        auto prefs = Prefs::Open(path);
        EXPECT_EQ(prefs->GetString("big").size(), 2u * 1024 * 1024);
        EXPECT_EQ(prefs->GetInt("new49"), 49);
        EXPECT_EQ(prefs->GetInt("kept"), 7);
    }
    Log::RemoveSink(sink);
    Log::SetStderr(true);
    EXPECT_EQ(count(LogLevel::Error), 1);
}

}  // namespace

// Bad input from outside the game, as a table per kind: each case gets a
// clear message, nothing of the player's is lost, and nothing crashes.
// (Store damage, directories and read-only files are in prefs_test.cpp;
// missing and broken art in render_test.cpp; bad flags in cli_test.cpp.)
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/component.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/replay.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "support/game_process.h"
#include "support/log_capture.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::Log;
using engine::LogLevel;
using engine::Prefs;

struct Scratch : test::ScratchDir {
    Scratch() : ScratchDir("hf_bad_input") {}
};

using Logged = test::LogCapture;

// ------------------------------------------------------------ recordings

TEST(BadRecording, ValuesOfTheWrongKindAreRejectedWithTheLine) {
    struct Case {
        const char* lines;
        const char* error;
    };
    const Case cases[] = {
        // A key that is a number once threw out of the loader.
        {R"({"f": 1, "e": "keydown", "key": 1})", ":2: \"key\" must be a text"},
        {R"({"f": 1, "e": "down", "x": "left", "y": 3})", ":2: \"x\" and \"y\" must be numbers"},
        {R"({"f": 1, "e": "move", "x": 1, "y": [2]})", ":2: \"x\" and \"y\" must be numbers"},
        {R"({"f": 1, "e": "down", "x": 1e300, "y": 0})", ":2: \"x\" and \"y\" must be numbers"},
        // A few bytes must not make the loader allocate millions of frames.
        {R"({"f": 9999999, "dt": 0.02})", ":2: frame 9999999 follows frame 0: lines are missing"},
        {"{\"f\": 1, \"dt\": 0.02}\n{\"f\": 3, \"dt\": 0.02}", ":3: frame 3 follows frame 1"},
    };
    Scratch dir;
    const fs::path file = dir / "bad.jsonl";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        std::ofstream(file, std::ios::trunc) << "{\"recording\": 1, \"seed\": 5}\n" << c.lines << "\n";
        std::string error;
        EXPECT_FALSE(engine::Recording::Load(file, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(BadRecording, AbsurdFrameTimesAndUnknownLayoutsAreRefusedWithTheLine) {
    // These were once clamped without a word and replayed as something else.
    struct Case {
        const char* header;
        const char* frame;
        const char* error;
    };
    const Case cases[] = {
        {R"({"recording": 1, "seed": 5})", R"({"f": 1, "dt": -1})", ":2: \"dt\" must be from 0 to 100000 seconds, got -1"},
        {R"({"recording": 1, "seed": 5})", R"({"f": 1, "dt": -3e-9})", ":2: \"dt\" must be from 0 to 100000 seconds"},
        {R"({"recording": 1, "seed": 5})", R"({"f": 1, "dt": 1e308})", ":2: \"dt\" must be from 0 to 100000 seconds, got 1e+308"},
        {R"({"recording": 1, "seed": 5})", R"({"f": 1, "dt": 100001})", ":2: \"dt\" must be from 0 to 100000 seconds"},
        {R"({"recording": 99, "seed": 5})", R"({"f": 1, "dt": 0.02})", ":1: a recording of layout 99; this game reads layout 1"},
        {R"({"recording": "1", "seed": 5})", R"({"f": 1, "dt": 0.02})", ":1: a recording of layout \"1\"; this game reads layout 1"},
        {R"({"recording": 1.5, "seed": 5})", R"({"f": 1, "dt": 0.02})", ":1: a recording of layout 1.5"},
        {R"({"recording": 1, "seed": 5, "adverts": 1})", R"({"f": 1, "dt": 0.02})", ":1: \"adverts\" must be true or false"},
    };
    Scratch dir;
    const fs::path file = dir / "times.jsonl";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        std::ofstream(file, std::ios::trunc) << c.header << "\n" << c.frame << "\n";
        std::string error;
        EXPECT_FALSE(engine::Recording::Load(file, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // And through the game: one line naming the file and the line, exit 2, nothing run.
    std::ofstream(file, std::ios::trunc) << R"({"recording": 1, "seed": 5})" << "\n" << R"({"f": 1, "dt": -1})" << "\n";
    const test::GameRun r = test::RunGame("--replay " + file.string() + " --store " + (dir / "s/prefs.db").string());
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.output, "hordefall: " + file.string() + ":2: \"dt\" must be from 0 to 100000 seconds, got -1\n");
}

TEST(BadRecording, LongButRealFramesReplayCappedLikeAnyLongFrame) {
    // A machine that slept mid-game records a long frame; the game caps it as it did then.
    Scratch dir;
    const fs::path file = dir / "times.jsonl";
    std::ofstream(file) << "{\"recording\": 1, \"seed\": 5}\n"
                        << R"({"f": 1, "dt": 0})" << "\n"
                        << R"({"f": 2, "dt": 36000})" << "\n"
                        << R"({"f": 3, "dt": 0.02})" << "\n";
    std::string error;
    const auto recording = engine::Recording::Load(file, error);
    ASSERT_TRUE(recording) << error;
    engine::Scene scene;
    const float expected[] = {0.0f, scene.Time().maxDelta, 0.02f};
    ASSERT_EQ(recording->frames.size(), 3u);
    for (size_t i = 0; i < recording->frames.size(); ++i) {
        scene.RunFrame(recording->frames[i].dt);
        EXPECT_FLOAT_EQ(scene.Time().delta, expected[i]) << "frame " << i + 1;
    }
}

// ------------------------------------------------------------ command line

TEST(BadCommandLine, ControlCharactersInAnArgumentKeepTheMessageOnOneLine) {
    struct Case {
        std::vector<const char*> args;
        const char* error;
    };
    const Case cases[] = {
        {{"--seed", "4\n2"}, "flag --seed expects a non-negative integer, got \"4\\n2\""},
        {{"--frames", "\x1b[2J"}, "flag --frames expects an integer, got \"\\x1b[2J\""},
        {{"--dt", "0.5\t"}, "flag --dt expects a number, got \"0.5\\t\""},
        {{"--bo\ngus"}, "unknown flag --bo\\ngus (see --help)"},
        {{"--dt", "7\r"}, "flag --dt expects a number, got \"7\\x0d\""},
    };
    for (const Case& c : cases) {
        std::optional<uint64_t> seed;
        std::optional<int64_t> frames;
        std::optional<double> dt;
        engine::CommandLine cl("t");
        cl.Unsigned("--seed", "N", &seed, "");
        cl.Integer("--frames", "N", &frames, "", 0);
        cl.Number("--dt", "S", &dt, "", 1e-6, 1.0);
        std::vector<const char*> argv{"t"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(cl.Parse(static_cast<int>(argv.size()), argv.data()).value_or("<accepted>"), c.error);
    }
}

TEST(BadCommandLine, AbsurdFrameTimesAreRefusedByTheGame) {
    // Accepted values run; the rest name the flag and exit with code 2.
    struct Case {
        const char* dt;
        bool accepted;
    };
    const Case cases[] = {{"-0.02", false}, {"-1e9", false}, {"1e9", false},   {"inf", false},
                          {"1e-300", false}, {"0x10", false}, {"1.0000001", false}, {"1", true},
                          {"0.000001", true}};
    Scratch dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt);
        const test::GameRun r = test::RunGame("--headless --frames 2 --seed 1 --store " + (dir / "s/prefs.db").string() +
                                              " --dt " + c.dt);
        if (c.accepted) {
            EXPECT_EQ(r.code, 0) << r.output;
        } else {
            EXPECT_EQ(r.code, 2) << r.output;
            EXPECT_EQ(r.output.rfind("hordefall: flag --dt expects ", 0), 0u) << r.output;
        }
    }
}

// ------------------------------------------------------------ a full disk

// A VFS over the default one whose writes fail with SQLITE_FULL while
// `full` is set: the disk runs out of space under a running game.
struct FullDisk {
    static inline std::atomic<bool> full{false};
    static inline sqlite3_vfs* base = nullptr;
    static inline sqlite3_vfs vfs{};

    // Our file, with the real one right behind it.
    struct File {
        sqlite3_file header;
        void* alignment;
    };
    static inline sqlite3_io_methods io{};

    static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<sqlite3_file*>(reinterpret_cast<File*>(f) + 1); }

    static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
        sqlite3_file* real = Real(f);
        const int rc = base->xOpen(base, name, real, flags, outFlags);
        if (real->pMethods == nullptr) {
            f->pMethods = nullptr;
            return rc;
        }
        io = *real->pMethods;
        io.xClose = [](sqlite3_file* file) { return Real(file)->pMethods->xClose(Real(file)); };
        io.xRead = [](sqlite3_file* file, void* buf, int n, sqlite3_int64 at) {
            return Real(file)->pMethods->xRead(Real(file), buf, n, at);
        };
        io.xWrite = [](sqlite3_file* file, const void* buf, int n, sqlite3_int64 at) {
            if (full) return SQLITE_FULL;
            return Real(file)->pMethods->xWrite(Real(file), buf, n, at);
        };
        io.xTruncate = [](sqlite3_file* file, sqlite3_int64 size) { return Real(file)->pMethods->xTruncate(Real(file), size); };
        io.xSync = [](sqlite3_file* file, int flags) { return Real(file)->pMethods->xSync(Real(file), flags); };
        io.xFileSize = [](sqlite3_file* file, sqlite3_int64* size) { return Real(file)->pMethods->xFileSize(Real(file), size); };
        io.xLock = [](sqlite3_file* file, int lock) { return Real(file)->pMethods->xLock(Real(file), lock); };
        io.xUnlock = [](sqlite3_file* file, int lock) { return Real(file)->pMethods->xUnlock(Real(file), lock); };
        io.xCheckReservedLock = [](sqlite3_file* file, int* out) {
            return Real(file)->pMethods->xCheckReservedLock(Real(file), out);
        };
        io.xFileControl = [](sqlite3_file* file, int op, void* arg) {
            return Real(file)->pMethods->xFileControl(Real(file), op, arg);
        };
        io.xSectorSize = [](sqlite3_file* file) { return Real(file)->pMethods->xSectorSize(Real(file)); };
        io.xDeviceCharacteristics = [](sqlite3_file* file) {
            return Real(file)->pMethods->xDeviceCharacteristics(Real(file));
        };
        io.xShmMap = [](sqlite3_file* file, int page, int size, int extend, void volatile** out) {
            return Real(file)->pMethods->xShmMap(Real(file), page, size, extend, out);
        };
        io.xShmLock = [](sqlite3_file* file, int offset, int n, int flags) {
            return Real(file)->pMethods->xShmLock(Real(file), offset, n, flags);
        };
        io.xShmBarrier = [](sqlite3_file* file) { Real(file)->pMethods->xShmBarrier(Real(file)); };
        io.xShmUnmap = [](sqlite3_file* file, int del) { return Real(file)->pMethods->xShmUnmap(Real(file), del); };
        io.xFetch = [](sqlite3_file* file, sqlite3_int64 at, int n, void** out) {
            return Real(file)->pMethods->xFetch(Real(file), at, n, out);
        };
        io.xUnfetch = [](sqlite3_file* file, sqlite3_int64 at, void* p) {
            return Real(file)->pMethods->xUnfetch(Real(file), at, p);
        };
        f->pMethods = &io;
        return rc;
    }

    // Becomes the default VFS for the test's lifetime.
    FullDisk() {
        base = sqlite3_vfs_find(nullptr);
        vfs = *base;
        vfs.zName = "hf_full_disk";
        vfs.szOsFile = static_cast<int>(sizeof(File)) + base->szOsFile;
        vfs.xOpen = &Open;
        sqlite3_vfs_register(&vfs, 1);
        full = false;
    }
    ~FullDisk() {
        full = false;
        sqlite3_vfs_unregister(&vfs);
        sqlite3_vfs_register(base, 1);
    }
};

TEST(FullDiskStore, TheGameKeepsItsValuesSaysSoOnceAndSavesWhenSpaceReturns) {
    Scratch dir;
    const fs::path file = dir / "prefs.db";
    FullDisk disk;
    Logged log;
    auto store = Prefs::Open(file);
    ASSERT_FALSE(store->InMemory());
    store->SetInt("coins", 100);
    store->SetFloat("Score", 0.25f);
    store->Commit();

    FullDisk::full = true;
    for (int frame = 1; frame <= 30; ++frame) {  // half a second of frames with no space
        store->SetInt("coins", 100 + frame);
        store->SetString("CheckEvolve", "work");
        store->Commit();
        EXPECT_EQ(store->GetInt("coins"), 100 + frame);
        EXPECT_TRUE(store->HasPendingWrites());
    }
    EXPECT_EQ(log.Count(LogLevel::Error, "database or disk is full"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "keeping the values in memory"), 1);
    {
        // Meanwhile the file holds the last frame that was saved, intact.
        FullDisk::full = false;
        auto reader = Prefs::Open(file);
        EXPECT_EQ(reader->GetInt("coins"), 100);
        EXPECT_FALSE(reader->HasKey("CheckEvolve"));
        FullDisk::full = true;
    }

    FullDisk::full = false;
    store->Commit();
    EXPECT_FALSE(store->HasPendingWrites());
    EXPECT_EQ(log.Count(LogLevel::Info, "works again"), 1);
    store.reset();
    auto again = Prefs::Open(file);
    EXPECT_EQ(again->GetInt("coins"), 130);
    EXPECT_EQ(again->GetFloat("Score"), 0.25f);
    EXPECT_EQ(again->GetString("CheckEvolve"), "work");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// ------------------------------------------------------------ store rows

TEST(BadStoreRows, KeysThatAreNotTextNeverShadowWhatTheGameSaves) {
    // Found by fuzzing: a blob key "coins" sorts after the text key, so it
    // came back on the next start in place of the coins the game had saved.
    struct Case {
        const char* name;
        const char* sql;
    };
    const Case cases[] = {
        {"blob key", "INSERT INTO prefs VALUES(x'636f696e73', 0, 8481, NULL, NULL);"},
        {"number key in an untyped table",
         "DROP TABLE prefs; CREATE TABLE prefs(key, type, ival, fval, sval);"
         "INSERT INTO prefs VALUES(12, 0, 1, NULL, NULL);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch dir;
        const fs::path file = dir / "prefs.db";
        { Prefs::Open(file); }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
        Logged log;
        {
            auto p = Prefs::Open(file);
            ASSERT_FALSE(p->InMemory());
            EXPECT_TRUE(p->All().empty());
            p->SetInt("coins", 7);
            p->SetInt("12", 3);
        }
        EXPECT_EQ(log.Count(LogLevel::Warning, "ignored 1 unreadable row"), 1);
        auto again = Prefs::Open(file);
        EXPECT_EQ(again->GetInt("coins"), 7);
        EXPECT_EQ(again->GetInt("12"), 3);
    }
}

TEST(BadStoreRows, KeysOutOfOrderMakeTheStoreCountAsDamaged) {
    // Found by fuzzing: quick_check passes such a file, but a key that the
    // B-tree cannot find again is saved as a second row and the stale one
    // comes back on the next start. Built here by declaring the table with
    // a collation, filling it, then taking the collation away.
    Scratch dir;
    const fs::path file = dir / "prefs.db";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        const char* sql =
            "CREATE TABLE prefs(key TEXT COLLATE NOCASE PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ival INTEGER,"
            " fval REAL, sval TEXT) WITHOUT ROWID;"
            "INSERT INTO prefs VALUES('coins', 0, 1, NULL, NULL), ('Gems', 0, 2, NULL, NULL),"
            " ('currentScore', 0, 3, NULL, NULL), ('Flash', 0, 4, NULL, NULL);"
            "PRAGMA user_version = 2; PRAGMA writable_schema = ON;"
            "UPDATE sqlite_schema SET sql = 'CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL,"
            " ival INTEGER, fval REAL, sval TEXT) WITHOUT ROWID' WHERE name = 'prefs';";
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    const std::string damaged = test::ReadFile(file);
    Logged log;
    {
        auto p = Prefs::Open(file);
        ASSERT_FALSE(p->InMemory());
        p->SetInt("Gems", 41);
        p->SetInt("coins", 42);
    }
    EXPECT_EQ(log.Count(LogLevel::Error, "is damaged (integrity check failed"), 1);
    auto again = Prefs::Open(file);
    EXPECT_EQ(again->GetInt("Gems"), 41);
    EXPECT_EQ(again->GetInt("coins"), 42);
    int kept = 0;
    for (const auto& e : fs::directory_iterator(dir / ""))
        kept += e.path().filename().string().find(".corrupt-") != std::string::npos && test::ReadFile(e.path()) == damaged;
    EXPECT_EQ(kept, 1) << "the damaged file is kept, byte for byte";
}

// ------------------------------------------------------------ read-only stores

// Runs `check` as an ordinary user: as root (CI) every file is writable, so
// the check runs in a child that gives root up. Returns its exit code.
// 77: the ordinary user cannot reach `folder` (a private TMPDIR).
int AsOrdinaryUser(const fs::path& folder, const std::function<int()>& check) {
    if (geteuid() != 0) return check();
    const pid_t pid = fork();
    if (pid == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(90);
        if (access(folder.c_str(), R_OK | X_OK) != 0) _exit(77);
        _exit(check());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return 91;
    return WEXITSTATUS(status);
}

TEST(ReadOnlyStore, TheSaveIsShownPlayedWithAndLeftAsItWas) {
    struct Case {
        const char* name;
        bool folderReadOnly;
    };
    for (const Case c : {Case{"read-only file", false}, Case{"read-only file and folder", true}}) {
        SCOPED_TRACE(c.name);
        Scratch dir;
        const fs::path folder = dir / "s";
        const fs::path file = folder / "prefs.db";
        {
            auto p = Prefs::Open(file);
            p->SetInt("coins", 250);
            p->SetString("CheckEvolve", "work");
        }
        const auto readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
        const auto enterable = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
        fs::permissions(dir / "", readable | enterable | fs::perms::owner_write);
        fs::permissions(folder, readable | enterable | (c.folderReadOnly ? fs::perms::none : fs::perms::all));
        fs::permissions(file, readable);
        const std::string before = test::ReadFile(file);
        const int code = AsOrdinaryUser(folder, [&] {
            Logged log;
            auto p = Prefs::Open(file);
            if (!p->InMemory()) return 1;
            if (p->GetInt("coins") != 250 || p->GetString("CheckEvolve") != "work") return 2;
            if (log.Count(LogLevel::Warning, "will not be saved") != 1) return 3;
            p->SetInt("coins", 300);  // the game plays on with it
            p->Commit();
            return p->GetInt("coins") == 300 && !p->HasPendingWrites() ? 0 : 4;
        });
        fs::permissions(folder, fs::perms::all);
        if (code == 77) GTEST_SKIP() << "the temporary folder is private to root";
        EXPECT_EQ(code, 0) << "1: writable, 2: values lost, 3: not said once, 4: not playable";
        EXPECT_EQ(test::ReadFile(file), before);
    }
}

// ------------------------------------------------------------ a frame stall

class StallProbe final : public engine::Component {
    HF_COMPONENT(StallProbe)

public:
    int physicsSteps = 0;
    float longestDelta = 0.0f;
    bool waited = false;
protected:
    void OnFirstFrame() override { StartRoutine("Wait", Wait()); }
    void OnPhysicsStep() override { ++physicsSteps; }
    void OnFrame() override { longestDelta = std::max(longestDelta, GetScene().Time().delta); }

private:
    engine::Routine Wait() {
        co_await engine::WaitSeconds(2.0f);
        waited = true;
    }
};

TEST(FrameStall, ALongFrameAdvancesTheGameByTheCapOnly) {
    struct Case {
        double stall;
        float delta;
    };
    const Case cases[] = {{5.0, 1.0f / 3.0f}, {60.0, 1.0f / 3.0f}, {1e30, 1.0f / 3.0f},
                          {-2.0, 0.0f},       {std::nan(""), 0.0f}, {INFINITY, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stall);
        engine::Scene scene;
        auto* probe = &scene.Create("Probe").Add<StallProbe>();
        scene.RunFrame(0.02);
        const int stepsBefore = probe->physicsSteps;
        const double timeBefore = scene.Time().time;
        scene.RunFrame(c.stall);
        EXPECT_FLOAT_EQ(scene.Time().delta, c.delta);
        EXPECT_NEAR(scene.Time().time - timeBefore, c.delta, 1e-6);
        EXPECT_LE(probe->physicsSteps - stepsBefore, scene.Time().maxPhysicsSteps);
        EXPECT_FALSE(probe->waited) << "a two-second wait needs two seconds of game time";
        EXPECT_LE(probe->longestDelta, scene.Time().maxDelta);
        // And the game goes on at its normal pace afterwards.
        const int stepsAfterStall = probe->physicsSteps;
        scene.RunFrame(0.02);
        EXPECT_EQ(probe->physicsSteps - stepsAfterStall, 1);
    }
}

// ------------------------------------------------------------ the real game

// Runs the game and reports its peak memory (kB) besides what it said.
struct MeasuredRun {
    int code = -1;
    long peakKb = 0;
    std::string output;
};

MeasuredRun RunMeasured(const std::string& args, const fs::path& log) {
    MeasuredRun out;
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string command = std::string(HF_GAME_BINARY) + " " + args + " >" + log.string() + " 2>&1";
        execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        out.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        out.peakKb = usage.ru_maxrss;
    }
    out.output = test::ReadFile(log);
    return out;
}

TEST(BadWindowSize, ATinyOrAnEightKPictureNeitherCrashesNorAllocatesAbsurdly) {
    Scratch dir;
    const std::string common = "--headless --frames 3 --dt 0.02 --seed 3 --store " + (dir / "s/prefs.db").string();
    const MeasuredRun normal = RunMeasured(common + " --size 1080x1920", dir / "normal.log");
    ASSERT_EQ(normal.code, 0) << normal.output;
    struct Case {
        int width, height;
    };
    for (const Case c : {Case{1, 1}, Case{7680, 4320}, Case{1, 4320}, Case{7680, 1}}) {
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        SCOPED_TRACE(size);
        const fs::path png = dir / (size + ".png");
        const MeasuredRun r = RunMeasured(common + " --size " + size + " --screenshot " + png.string(),
                                          dir / (size + ".log"));
        EXPECT_EQ(r.code, 0) << r.output;
        ASSERT_TRUE(fs::exists(png)) << r.output;
        // The picture itself is width x height x 4 bytes; a few working
        // copies of it are fair, anything growing past that is not.
        const long frameKb = static_cast<long>(c.width) * c.height * 4 / 1024;
        EXPECT_LE(r.peakKb, normal.peakKb + 8 * frameKb) << "peak " << r.peakKb << " kB";
    }
}

TEST(BadStoreFile, TheGameStartsSaysWhyAndNeverLosesTheFile) {
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path&)> make;  // returns the --store path
        const char* says;
        bool keptAside;
    };
    const Case cases[] = {
        {"garbage", [](const fs::path& d) {
             fs::create_directories(d);
             std::ofstream(d / "prefs.db") << std::string(5000, 'x');
             return d / "prefs.db";
         }, "is damaged", true},
        {"truncated", [](const fs::path& d) {
             fs::create_directories(d);
             {
                 auto p = Prefs::Open(d / "prefs.db");
                 for (int k = 0; k < 300; ++k) p->SetString("k" + std::to_string(k), std::string(100, 'a'));
             }
             fs::resize_file(d / "prefs.db", fs::file_size(d / "prefs.db") / 2 + 10);
             return d / "prefs.db";
         }, "is damaged", true},
        {"a directory", [](const fs::path& d) {
             fs::create_directories(d / "prefs.db");
             return d / "prefs.db";
         }, "the path is a directory", false},
        {"under a file", [](const fs::path& d) {
             fs::create_directories(d);
             std::ofstream(d / "plain") << "not a folder";
             return d / "plain" / "prefs.db";
         }, "progress will not be saved", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch dir;
        const fs::path store = c.make(dir / "s");
        const test::GameRun r = test::RunGame("--headless --frames 5 --dt 0.02 --seed 2 --store " + store.string());
        EXPECT_EQ(r.code, 0) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        int aside = 0;
        for (const auto& e : fs::directory_iterator(dir / "s"))
            aside += e.path().filename().string().find(".corrupt-") != std::string::npos &&
                     e.path().extension() != ".db-wal";
        EXPECT_EQ(aside > 0, c.keptAside);
    }
}

}  // namespace

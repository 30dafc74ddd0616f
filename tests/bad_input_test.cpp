// Bad input from outside the game, as a table per kind: each case gets a
// clear message, nothing of the player's is lost, and nothing crashes.
// (Store damage, directories and read-only files are in prefs_test.cpp;
// missing and broken art in render_test.cpp; bad flags in cli_test.cpp.)
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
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

#include <nlohmann/json.hpp>

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/routine.h"
#include "platform/core/scene.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_object.h"
#include "platform/host/command_line.h"
#include "platform/host/replay.h"
#include "platform/host/state_dump.h"
#include "platform/store/prefs.h"
#include "shared/stored_keys.h"
#include "support/game_process.h"
#include "support/log_capture.h"
#include "support/ordinary_user.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::Log;
using engine::LogLevel;
using engine::Prefs;

// Gives each test a folder of its own; the tests build their paths with dir / "name".
struct Scratch : test::ScratchDir {
    Scratch() : ScratchDir("hf_bad_input") {}
};

using Logged = test::LogCapture;

// ------------------------------------------------------------ recordings

TEST(BadRecording, ValuesOfTheWrongKindAreRejectedWithTheLine) {
    struct Case {
        const char* lines;
        // Only a part of the message: the file's path comes before it.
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

// Checks the loader on its own first, then once through the real game to see the exit code and the
// exact output.
TEST(BadRecording, AbsurdFrameTimesAndUnknownLayoutsAreRefusedWithTheLine) {
    // These were once clamped without a word and replayed as something else.
    struct Case {
        const char* header;
        const char* frame;
        const char* error;
    };
    const Case cases[] = {
        {R"({"recording": 1, "seed": 5})", R"({"f": 1, "dt": -1})",
         ":2: \"dt\" must be from 0 to 100000 seconds, got -1"},
        {R"({"recording": 1, "seed": 5})", R"({"f": 1, "dt": -3e-9})",
         ":2: \"dt\" must be from 0 to 100000 seconds"},
        {R"({"recording": 1, "seed": 5})", R"({"f": 1, "dt": 1e308})",
         ":2: \"dt\" must be from 0 to 100000 seconds, got 1e+308"},
        {R"({"recording": 1, "seed": 5})", R"({"f": 1, "dt": 100001})",
         ":2: \"dt\" must be from 0 to 100000 seconds"},
        {R"({"recording": 99, "seed": 5})", R"({"f": 1, "dt": 0.02})",
         ":1: a recording of layout 99; this game reads layout 1"},
        {R"({"recording": "1", "seed": 5})", R"({"f": 1, "dt": 0.02})",
         ":1: a recording of layout \"1\"; this game reads layout 1"},
        {R"({"recording": 1.5, "seed": 5})", R"({"f": 1, "dt": 0.02})", ":1: a recording of layout 1.5"},
        {R"({"recording": 1, "seed": 5, "adverts": 1})", R"({"f": 1, "dt": 0.02})",
         ":1: \"adverts\" must be true or false"},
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
    std::ofstream(file, std::ios::trunc) << R"({"recording": 1, "seed": 5})"
                                         << "\n"
                                         << R"({"f": 1, "dt": -1})"
                                         << "\n";
    // The store is put in a folder of the scratch directory, so a player's own save is never
    // involved.
    const test::GameRun r =
        test::RunGame("--replay " + file.string() + " --store " + (dir / "s/prefs.db").string());
    EXPECT_EQ(r.code, 2);
    // Compares the whole output, not a part of it, so one more log line before or after the
    // message would fail the test.
    EXPECT_EQ(r.output,
              "hordefall: " + file.string() + ":2: \"dt\" must be from 0 to 100000 seconds, got -1\n");
}

TEST(BadRecording, LongButRealFramesReplayCappedLikeAnyLongFrame) {
    // A machine that slept mid-game records a long frame; the game caps it as it did then.
    Scratch dir;
    // Ten hours (36000 s) lies within the loader's limit of 100000 s, so the file loads. The cap
    // is applied later, by the scene.
    const fs::path file = dir / "times.jsonl";
    std::ofstream(file) << "{\"recording\": 1, \"seed\": 5}\n"
                        << R"({"f": 1, "dt": 0})"
                        << "\n"
                        << R"({"f": 2, "dt": 36000})"
                        << "\n"
                        << R"({"f": 3, "dt": 0.02})"
                        << "\n";
    std::string error;
    const auto recording = engine::Recording::Load(file, error);
    ASSERT_TRUE(recording) << error;
    engine::Scene scene;
    // The cap is read from the scene, so the test keeps up if maxDelta changes. The frames on
    // either side of the long one show that it affects no other frame.
    const float expected[] = {0.0f, scene.Time().maxDelta, 0.02f};
    ASSERT_EQ(recording->frames.size(), 3u);
    for (size_t i = 0; i < recording->frames.size(); ++i) {
        // The recording hands over the time as it was written; RunFrame does the capping, as it
        // would for a live frame.
        scene.RunFrame(recording->frames[i].dt);
        EXPECT_FLOAT_EQ(scene.Time().delta, expected[i]) << "frame " << i + 1;
    }
}

// ------------------------------------------------------------ command line

TEST(BadCommandLine, ControlCharactersInAnArgumentKeepTheMessageOnOneLine) {
    // The arguments hold real control characters and the expected messages hold them spelled out:
    // a newline becomes a backslash and n, a tab a backslash and t, and others such as escape and
    // carriage return a backslash, x and two hex digits.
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
        // Fresh values and a fresh parser for each case, so nothing parsed earlier can carry over.
        std::optional<uint64_t> seed;
        std::optional<int64_t> frames;
        std::optional<double> dt;
        engine::CommandLine cl("t");
        cl.Unsigned("--seed", "N", &seed, "");
        cl.Integer("--frames", "N", &frames, "", 0);
        cl.Number("--dt", "S", &dt, "", 1e-6, 1.0);
        // The first entry stands for the program name and is not parsed as a flag. The pointers
        // refer to string literals, so they outlive the call.
        std::vector<const char*> argv{"t"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(cl.Parse(static_cast<int>(argv.size()), argv.data()).value_or("<accepted>"), c.error);
    }
}

// Runs the real game for each value, which also covers the limits the game itself gives to --dt.
TEST(BadCommandLine, AbsurdFrameTimesAreRefusedByTheGame) {
    // Accepted values run; the rest name the flag and exit with code 2.
    struct Case {
        const char* dt;
        bool accepted;
    };
    // The accepted values are the two ends, 0.000001 and 1. Around them lie values just outside,
    // such as 1.0000001, then negative and infinite ones, and a hexadecimal number.
    const Case cases[] = {{"-0.02", false},     {"-1e9", false},   {"1e9", false},
                          {"inf", false},       {"1e-300", false}, {"0x10", false},
                          {"1.0000001", false}, {"1", true},       {"0.000001", true}};
    Scratch dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt);
        const test::GameRun r = test::RunGame("--headless --frames 2 --seed 1 --store " +
                                              (dir / "s/prefs.db").string() + " --dt " + c.dt);
        if (c.accepted) {
            EXPECT_EQ(r.code, 0) << r.output;
        } else {
            EXPECT_EQ(r.code, 2) << r.output;
            // rfind with position 0 finds the text only at the very start, so nothing may be
            // printed before the refusal.
            EXPECT_EQ(r.output.rfind("hordefall: flag --dt expects ", 0), 0u) << r.output;
        }
    }
}

// ------------------------------------------------------------ a full disk

// A VFS over the default one whose writes fail with SQLITE_FULL while
// `full` is set: the disk runs out of space under a running game.
struct FullDisk {
    // Everything here is static because SQLite calls plain functions, which can carry no object of
    // ours. A test flips this flag while stores are open, and it takes effect at the next write.
    static inline std::atomic<bool> full{false};
    // The VFS that was the default before this one. It does the real work and is put back at the
    // end.
    static inline sqlite3_vfs* base = nullptr;
    // SQLite keeps the pointer it is given at registration, so this has to stay alive and in place
    // until it is unregistered.
    static inline sqlite3_vfs vfs{};

    // Our file, with the real one right behind it.
    struct File {
        // Must come first: SQLite treats a pointer to this struct as a pointer to sqlite3_file and
        // reads pMethods from it.
        sqlite3_file header;
        // Never read. It pads the struct to two pointers, 16 bytes on a 64-bit machine, so that
        // the real file placed right behind it is suitably aligned.
        void* alignment;
    };
    // One table serves every wrapped file. That works because each function looks up the real
    // file's own methods when it is called, instead of remembering those of the file opened last.
    static inline sqlite3_io_methods io{};

    // Steps over one File to reach the real one. With a 16-byte File at address 1000, the real
    // file starts at 1016. It relies on the constructor having asked for room for both in
    // szOsFile.
    static sqlite3_file* Real(sqlite3_file* f) {
        return reinterpret_cast<sqlite3_file*>(reinterpret_cast<File*>(f) + 1);
    }

    // Opens the real file through the base VFS, then puts a table of forwarding functions in front
    // of it. The base has to be passed its own pointer, not the wrapper that SQLite hands in here.
    static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
        sqlite3_file* real = Real(f);
        const int rc = base->xOpen(base, name, real, flags, outFlags);
        // pMethods decides, not rc: SQLite calls xClose whenever pMethods is set, even after a
        // failed open. Null here means there is nothing to close, and the wrapper has to say the
        // same or SQLite would call into a file that was never opened.
        if (real->pMethods == nullptr) {
            f->pMethods = nullptr;
            return rc;
        }
        // The copy brings over the version number, which tells SQLite how many of the methods it
        // may call. The function pointers are then replaced one by one, since the real ones would
        // take our File for their own.
        io = *real->pMethods;
        io.xClose = [](sqlite3_file* file) { return Real(file)->pMethods->xClose(Real(file)); };
        io.xRead = [](sqlite3_file* file, void* buf, int n, sqlite3_int64 at) {
            return Real(file)->pMethods->xRead(Real(file), buf, n, at);
        };
        // The only method that can behave differently; the rest pass straight through. Reads,
        // locks and syncs go on working on a full disk.
        io.xWrite = [](sqlite3_file* file, const void* buf, int n, sqlite3_int64 at) {
            // Returns before anything reaches the real file, so a refused write leaves no partial
            // data behind.
            if (full) return SQLITE_FULL;
            return Real(file)->pMethods->xWrite(Real(file), buf, n, at);
        };
        io.xTruncate = [](sqlite3_file* file, sqlite3_int64 size) {
            return Real(file)->pMethods->xTruncate(Real(file), size);
        };
        io.xSync = [](sqlite3_file* file, int flags) {
            return Real(file)->pMethods->xSync(Real(file), flags);
        };
        io.xFileSize = [](sqlite3_file* file, sqlite3_int64* size) {
            return Real(file)->pMethods->xFileSize(Real(file), size);
        };
        io.xLock = [](sqlite3_file* file, int lock) { return Real(file)->pMethods->xLock(Real(file), lock); };
        io.xUnlock = [](sqlite3_file* file, int lock) {
            return Real(file)->pMethods->xUnlock(Real(file), lock);
        };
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
        // The shared-memory methods are forwarded as well, since SQLite needs them for its
        // write-ahead log.
        io.xShmMap = [](sqlite3_file* file, int page, int size, int extend, void volatile** out) {
            return Real(file)->pMethods->xShmMap(Real(file), page, size, extend, out);
        };
        io.xShmLock = [](sqlite3_file* file, int offset, int n, int flags) {
            return Real(file)->pMethods->xShmLock(Real(file), offset, n, flags);
        };
        io.xShmBarrier = [](sqlite3_file* file) { Real(file)->pMethods->xShmBarrier(Real(file)); };
        io.xShmUnmap = [](sqlite3_file* file, int del) {
            return Real(file)->pMethods->xShmUnmap(Real(file), del);
        };
        // Fetch and unfetch serve memory-mapped reads. They have to reach the same real file, as a
        // page obtained from one is given back through the other.
        io.xFetch = [](sqlite3_file* file, sqlite3_int64 at, int n, void** out) {
            return Real(file)->pMethods->xFetch(Real(file), at, n, out);
        };
        io.xUnfetch = [](sqlite3_file* file, sqlite3_int64 at, void* p) {
            return Real(file)->pMethods->xUnfetch(Real(file), at, p);
        };
        // Set last, once the table is complete. From here on SQLite sees an open file.
        f->pMethods = &io;
        return rc;
    }

    // Becomes the default VFS for the test's lifetime.
    FullDisk() {
        // Asks for the current default before registering. Afterwards the answer would be this
        // wrapper, and Open would call itself without end.
        base = sqlite3_vfs_find(nullptr);
        // Copying keeps the base's other functions, such as deleting a file or checking that it
        // exists, so only opening needs a version of its own.
        vfs = *base;
        vfs.zName = "hf_full_disk";
        // SQLite allocates this many bytes for each open file: our part plus whatever the base
        // needs. Without the first term the real file would run past the end of the block.
        vfs.szOsFile = static_cast<int>(sizeof(File)) + base->szOsFile;
        vfs.xOpen = &Open;
        // The 1 makes it the default, so any store opened without naming a VFS uses it. A store
        // that is already open keeps the one it started with.
        sqlite3_vfs_register(&vfs, 1);
        full = false;
    }
    // Takes the wrapper out and makes the base the default again for the tests that follow. Files
    // opened through the wrapper must be closed by then; the tests see to it by declaring the
    // FullDisk before their stores, as locals are destroyed in reverse order.
    ~FullDisk() {
        full = false;
        sqlite3_vfs_unregister(&vfs);
        sqlite3_vfs_register(base, 1);
    }
};

TEST(FullDiskStore, TheGameKeepsItsValuesSaysSoOnceAndSavesWhenSpaceReturns) {
    Scratch dir;
    const fs::path file = dir / "prefs.db";
    // Has to exist before the store is opened, or the store would use the ordinary VFS and never
    // see a full disk.
    FullDisk disk;
    Logged log;
    auto store = Prefs::Open(file);
    ASSERT_FALSE(store->InMemory());
    // These two values reach the file while there is still room. The checks further down measure
    // against them.
    store->SetInt("coins", 100);
    store->SetFloat("Score", 0.25f);
    store->Commit();

    FullDisk::full = true;
    for (int frame = 1; frame <= 30; ++frame) {  // half a second of frames with no space
        // Each frame replaces the value, so after thirty frames the store holds 100 + 30 = 130
        // while the file still has 100.
        store->SetInt("coins", 100 + frame);
        // A key the file has never held: finding it there later would show that part of a failed
        // save got through.
        store->SetString("CheckEvolve", "work");
        store->Commit();
        // The failed commit must neither drop the value nor count it as saved.
        EXPECT_EQ(store->GetInt("coins"), 100 + frame);
        EXPECT_TRUE(store->HasPendingWrites());
    }
    // Thirty commits failed, but the player's log gets each of the two messages once.
    EXPECT_EQ(log.Count(LogLevel::Error, "database or disk is full"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "keeping the values in memory"), 1);
    {
        // Meanwhile the file holds the last frame that was saved, intact.
        FullDisk::full = false;
        // The full disk is lifted only while this second store opens and reads, so the reader does
        // not fail for that reason. The first store commits nothing in between, so its values stay
        // pending.
        auto reader = Prefs::Open(file);
        EXPECT_EQ(reader->GetInt("coins"), 100);
        EXPECT_FALSE(reader->HasKey("CheckEvolve"));
        FullDisk::full = true;
    }

    FullDisk::full = false;
    // One commit is enough to write everything that piled up. Nothing has to be set again.
    store->Commit();
    EXPECT_FALSE(store->HasPendingWrites());
    EXPECT_EQ(log.Count(LogLevel::Info, "works again"), 1);
    // Closes the first store, so the next one reads what is in the file and not what was in
    // memory.
    store.reset();
    auto again = Prefs::Open(file);
    // The last of the thirty values arrives, together with the key first set during the shortage.
    // Score was saved before it and is unchanged.
    EXPECT_EQ(again->GetInt("coins"), 130);
    EXPECT_EQ(again->GetFloat("Score"), 0.25f);
    EXPECT_EQ(again->GetString("CheckEvolve"), "work");
    // Looks at the file through SQLite directly, as the store could hide damage by repairing it.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // A sound database answers with a single row that says "ok"; otherwise the rows describe the
    // problems.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
    // The statement has to go first: sqlite3_close refuses to close a connection that still has
    // one.
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// ------------------------------------------------------------ store rows

TEST(BadStoreRows, KeysThatAreNotTextNeverShadowWhatTheGameSaves) {
    // Found by fuzzing: a blob key "coins" sorts after the text key, so it
    // came back on the next start in place of the coins the game had saved.
    struct Case {
        const char* name;
        // Run on a store that Prefs has just created, so the prefs table is already there. The
        // second case replaces it with one whose columns have no types, where a number stays a
        // number.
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
        // Writes the row behind the store's back. This connection is closed again before Prefs
        // opens the file.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
        Logged log;
        {
            auto p = Prefs::Open(file);
            ASSERT_FALSE(p->InMemory());
            // The bad row is skipped on loading and gives no key at all, not even a converted one.
            EXPECT_TRUE(p->All().empty());
            p->SetInt("coins", 7);
            // The text key "12" looks the same as the number 12 in the second case, so this is the
            // value the stray row could shadow.
            p->SetInt("12", 3);
        }
        EXPECT_EQ(log.Count(LogLevel::Warning, "ignored 1 unreadable row"), 1);
        // Shadowing would only show on the next start, which is why the file is opened a second
        // time.
        auto again = Prefs::Open(file);
        EXPECT_EQ(again->GetInt("coins"), 7);
        EXPECT_EQ(again->GetInt("12"), 3);
    }
}

// Without regard to case the rows are stored as coins, currentScore, Flash, Gems. Byte order puts
// capitals first: Flash, Gems, coins, currentScore. Once the collation is gone from the schema, a
// search by byte order goes the wrong way in the stored rows.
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
        // writable_schema lets the UPDATE change only the text of the table's definition. The rows
        // stay where they are, and that is what puts them out of order.
        const char* sql =
            "CREATE TABLE prefs(key TEXT COLLATE NOCASE PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ival "
            "INTEGER,"
            " fval REAL, sval TEXT) WITHOUT ROWID;"
            "INSERT INTO prefs VALUES('coins', 0, 1, NULL, NULL), ('Gems', 0, 2, NULL, NULL),"
            " ('currentScore', 0, 3, NULL, NULL), ('Flash', 0, 4, NULL, NULL);"
            "PRAGMA user_version = 2; PRAGMA writable_schema = ON;"
            "UPDATE sqlite_schema SET sql = 'CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER "
            "NOT NULL,"
            " ival INTEGER, fval REAL, sval TEXT) WITHOUT ROWID' WHERE name = 'prefs';";
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // Taken before the store touches the file, to compare with the copy that is put aside.
    const std::string damaged = test::ReadFile(file);
    Logged log;
    {
        auto p = Prefs::Open(file);
        // Damage does not make the store give up saving: it goes on with a usable file, and the
        // two values set here must end up in it.
        ASSERT_FALSE(p->InMemory());
        p->SetInt("Gems", 41);
        p->SetInt("coins", 42);
    }
    EXPECT_EQ(log.Count(LogLevel::Error, "is damaged (integrity check failed"), 1);
    auto again = Prefs::Open(file);
    EXPECT_EQ(again->GetInt("Gems"), 41);
    EXPECT_EQ(again->GetInt("coins"), 42);
    int kept = 0;
    // A file counts only if its name has the marker and its bytes are those read before, so a
    // repaired or partial copy would not do.
    for (const auto& e : fs::directory_iterator(dir / ""))
        kept += e.path().filename().string().find(".corrupt-") != std::string::npos &&
                test::ReadFile(e.path()) == damaged;
    EXPECT_EQ(kept, 1) << "the damaged file is kept, byte for byte";
}

// ------------------------------------------------------------ read-only stores

TEST(ReadOnlyStore, TheSaveIsShownPlayedWithAndLeftAsItWas) {
    struct Case {
        const char* name;
        // Without write access to the folder nothing can be created beside the save either, so
        // that case is tested separately.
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
        // The scratch folder itself has to be readable and enterable by others, or the ordinary
        // user below could not reach the save at all.
        fs::permissions(dir / "", readable | enterable | fs::perms::owner_write);
        // When the folder is meant to be writable, anyone may write in it, so the file's own
        // permissions are the only obstacle.
        fs::permissions(folder, readable | enterable | (c.folderReadOnly ? fs::perms::none : fs::perms::all));
        fs::permissions(file, readable);
        // Read before the store is opened, as the final check is that not a byte has changed.
        const std::string before = test::ReadFile(file);
        // File permissions do not hold back root, so the body runs as an ordinary user. It reports
        // by number, and the message further down says what each number means.
        const int code = test::AsOrdinaryUser(folder, [&] {
            Logged log;
            auto p = Prefs::Open(file);
            if (!p->InMemory()) return 1;
            if (p->GetInt("coins") != 250 || p->GetString("CheckEvolve") != "work") return 2;
            if (log.Count(LogLevel::Warning, "will not be saved") != 1) return 3;
            p->SetInt("coins", 300);  // the game plays on with it
            p->Commit();
            // Nothing may be left pending: this store does not save, so a write still waiting
            // would wait for ever.
            return p->GetInt("coins") == 300 && !p->HasPendingWrites() ? 0 : 4;
        });
        // Gives the permissions back before the skip or any failed check can leave the loop, so
        // that the folder can be cleaned up.
        fs::permissions(folder, fs::perms::all);
        // A code of its own for a folder the ordinary user could not reach. That says nothing
        // about the store, so the test is skipped and not failed.
        if (code == test::kFolderOutOfReach) GTEST_SKIP() << "the temporary folder is private to root";
        EXPECT_EQ(code, 0) << "1: writable, 2: values lost, 3: not said once, 4: not playable";
        EXPECT_EQ(test::ReadFile(file), before);
    }
}

// ------------------------------------------------------------ a frame stall

class StallProbe final : public engine::Component {
    HF_COMPONENT(StallProbe)

public:
    // Counts the steps over the probe's whole life. The test compares readings taken before and
    // after a frame.
    int physicsSteps = 0;
    // The largest delta any frame has shown the component, which is the one game code would see.
    float longestDelta = 0.0f;
    bool waited = false;

protected:
    // The wait begins on the first frame, so one normal frame has to run before the stall.
    void OnFirstFrame() override { StartRoutine("Wait", Wait()); }
    void OnPhysicsStep() override { ++physicsSteps; }
    void OnFrame() override { longestDelta = std::max(longestDelta, GetScene().Time().delta); }

private:
    // Sets the flag only after two seconds of game time. A normal frame and a capped stall give
    // 0.02 + 0.333 s, far short of that, however long the real stall was.
    engine::Routine Wait() {
        co_await engine::WaitSeconds(2.0f);
        waited = true;
    }
};

// Each case gets a new scene: one normal frame, the stall, then another normal frame.
TEST(FrameStall, ALongFrameAdvancesTheGameByTheCapOnly) {
    struct Case {
        double stall;
        float delta;
    };
    // Finite times above the cap come out as a third of a second, even 1e30. Negative, NaN and
    // infinite times count as no time at all.
    const Case cases[] = {{5.0, 1.0f / 3.0f}, {60.0, 1.0f / 3.0f},  {1e30, 1.0f / 3.0f},
                          {-2.0, 0.0f},       {std::nan(""), 0.0f}, {INFINITY, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stall);
        engine::Scene scene;
        auto* probe = &scene.Create("Probe").Add<StallProbe>();
        // Gets the probe through its first frame and its routine started, so that the readings
        // below cover the stall alone.
        scene.RunFrame(0.02);
        const int stepsBefore = probe->physicsSteps;
        const double timeBefore = scene.Time().time;
        scene.RunFrame(c.stall);
        EXPECT_FLOAT_EQ(scene.Time().delta, c.delta);
        // The clock has to move by the same amount as delta, or the time components add up would
        // drift from the scene's.
        EXPECT_NEAR(scene.Time().time - timeBefore, c.delta, 1e-6);
        // Only an upper bound, as a frame of no time need not step at all.
        EXPECT_LE(probe->physicsSteps - stepsBefore, scene.Time().maxPhysicsSteps);
        EXPECT_FALSE(probe->waited) << "a two-second wait needs two seconds of game time";
        EXPECT_LE(probe->longestDelta, scene.Time().maxDelta);
        // And the game goes on at its normal pace afterwards.
        const int stepsAfterStall = probe->physicsSteps;
        scene.RunFrame(0.02);
        // One normal frame gives exactly one step. Physics time left over from the stall would
        // show here as extra ones.
        EXPECT_EQ(probe->physicsSteps - stepsAfterStall, 1);
    }
}

// ------------------------------------------------------------ the real game

// Runs the game and reports its peak memory (kB) besides what it said.
struct MeasuredRun {
    // Stays -1 when the process could not be started or was ended by a signal, so a crash is never
    // taken for an exit code of the game.
    int code = -1;
    long peakKb = 0;
    std::string output;
};

// Starts the game in a child process of its own, waits for it and collects its exit code, peak
// memory and output. The output goes through a file, so there is no pipe that could fill up and
// block the game.
MeasuredRun RunMeasured(const std::string& args, const fs::path& log) {
    MeasuredRun out;
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string command = std::string(HF_GAME_BINARY) + " " + args + " >" + log.string() + " 2>&1";
        // The inner exec replaces the shell with the game, so the process waited for is the game
        // itself and the memory measured is the game's.
        execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
        // Reached only if the shell could not be started. _exit leaves at once, without running
        // the test program's own exit handlers in the child.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 is used because it reports the usage of this one child, while getrusage would give a
    // figure over all children so far.
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        out.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        out.peakKb = usage.ru_maxrss;
    }
    out.output = test::ReadFile(log);
    return out;
}

// Runs the game once at an ordinary size and measures the extreme sizes against it, so the limit
// does not depend on how much memory the game needs on a given machine.
TEST(BadWindowSize, ATinyOrAnEightKPictureNeitherCrashesNorAllocatesAbsurdly) {
    Scratch dir;
    const std::string common =
        "--headless --frames 3 --dt 0.02 --seed 3 --store " + (dir / "s/prefs.db").string();
    // No screenshot is taken in this run, so its peak leaves out what saving a picture costs.
    const MeasuredRun normal = RunMeasured(common + " --size 1080x1920", dir / "normal.log");
    ASSERT_EQ(normal.code, 0) << normal.output;
    struct Case {
        int width, height;
    };
    // The smallest and the largest picture, then the two narrow strips, where one side is a single
    // pixel and the other is very long.
    for (const Case c : {Case{1, 1}, Case{7680, 4320}, Case{1, 4320}, Case{7680, 1}}) {
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        SCOPED_TRACE(size);
        const fs::path png = dir / (size + ".png");
        const MeasuredRun r =
            RunMeasured(common + " --size " + size + " --screenshot " + png.string(), dir / (size + ".log"));
        EXPECT_EQ(r.code, 0) << r.output;
        ASSERT_TRUE(fs::exists(png)) << r.output;
        // The picture itself is width x height x 4 bytes; a few working
        // copies of it are fair, anything growing past that is not.
        const long frameKb = static_cast<long>(c.width) * c.height * 4 / 1024;
        // For 7680x4320 a frame is 129,600 kB, so eight of them allow about 1 GB on top of the
        // normal run. For 1x1 the division gives 0, and the run may use no more than the normal
        // one.
        EXPECT_LE(r.peakKb, normal.peakKb + 8 * frameKb) << "peak " << r.peakKb << " kB";
    }
}

TEST(BadStoreFile, TheGameStartsSaysWhyAndNeverLosesTheFile) {
    struct Case {
        const char* name;
        // Each case prepares its own damage inside the folder it is given, and creates that folder
        // itself.
        std::function<fs::path(const fs::path&)> make;  // returns the --store path
        const char* says;
        // Only a file that was really a save, or in the place of one, is moved aside. A bad path
        // leaves nothing to keep.
        bool keptAside;
    };
    const Case cases[] = {
        {"garbage",
         [](const fs::path& d) {
             fs::create_directories(d);
             // Long enough to be taken for a file with content, but with nothing of a database in
             // it, not even the header.
             std::ofstream(d / "prefs.db") << std::string(5000, 'x');
             return d / "prefs.db";
         },
         "is damaged", true},
        {"truncated",
         [](const fs::path& d) {
             fs::create_directories(d);
             {
                 // The scope closes the store before the file is cut, so all the values are in it
                 // by then.
                 auto p = Prefs::Open(d / "prefs.db");
                 for (int k = 0; k < 300; ++k) p->SetString("k" + std::to_string(k), std::string(100, 'a'));
             }
             // Half the file and ten bytes more ends in the middle of a database page, so both
             // whole pages and part of one are missing.
             fs::resize_file(d / "prefs.db", fs::file_size(d / "prefs.db") / 2 + 10);
             return d / "prefs.db";
         },
         "is damaged", true},
        {"a directory",
         [](const fs::path& d) {
             // Makes a folder with the very name the save should have.
             fs::create_directories(d / "prefs.db");
             return d / "prefs.db";
         },
         "the path is a directory", false},
        {"under a file",
         [](const fs::path& d) {
             fs::create_directories(d);
             // A plain file stands where the save's folder should be, so the folder can be neither
             // entered nor created.
             std::ofstream(d / "plain") << "not a folder";
             return d / "plain" / "prefs.db";
         },
         "progress will not be saved", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch dir;
        const fs::path store = c.make(dir / "s");
        const test::GameRun r =
            test::RunGame("--headless --frames 5 --dt 0.02 --seed 2 --store " + store.string());
        // Whatever is wrong with the save, the game itself still runs and ends normally.
        EXPECT_EQ(r.code, 0) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        // Counts the files put aside. A name that ends in .db-wal is left out, so a write-ahead
        // log alone does not count as the save being kept.
        int aside = 0;
        for (const auto& e : fs::directory_iterator(dir / "s"))
            aside += e.path().filename().string().find(".corrupt-") != std::string::npos &&
                     e.path().extension() != ".db-wal";
        EXPECT_EQ(aside > 0, c.keptAside);
    }
}

}  // namespace

namespace {

// ------------------------------------------------------------ one game per save

// Writes `lines` to a script file and runs the real game on it.
test::GameRun RunScript(const Scratch& dir, const fs::path& store, const std::string& lines,
                        const std::string& environment = "", const std::string& extra = "") {
    // The script file is written anew on each call, so a test can run several scripts one after
    // another in the same folder.
    const fs::path script = dir / "script.txt";
    std::ofstream(script, std::ios::trunc) << lines;
    // Seed and frame time are fixed, so the same script meets the same game each time. At a 60th
    // of a second per frame, "wait 6" is about 360 frames.
    return test::RunGame("--headless --seed 7 --dt 0.0166667 --store " + store.string() + " --script " +
                             script.string() + " " + extra,
                         environment);
}

// The first six seconds: the loading bar fills and the menu opens.
constexpr const char* kToTheMenu = "wait 6\nexpect Canvas/NavigationBar.active == true\n";

// The first copy is a store held open by the test itself; the second is the real game, run to its
// end while the first still holds the save.
TEST(SaveInUse, ASecondCopyIsToldPlaysWithoutSavingAndNeverWritesOverTheFirst) {
    Scratch dir;
    const fs::path file = dir / "s/prefs.db";
    Logged log;
    {
        // The save is taken for as long as this object lives, which is until the end of the block.
        auto first = Prefs::Open(file);  // this process is the first copy of the game
        ASSERT_FALSE(first->InMemory());
        first->SetInt("coins", 40);
        first->SetInt("flash", -3);  // a value the second copy would mend, and save, if it saved
        // Puts both values in the file before the second copy starts, as that copy has to be able
        // to show them.
        first->Commit();

        // The script checks that the second copy reads the save, tells the player about it on
        // screen, and can still go on to start a battle.
        const test::GameRun second =
            RunScript(dir, file,
                      std::string(kToTheMenu) + "expect store.coins == 40\n" +
                          "expect Canvas/NavigationBar/SaveNotice/Panel.active == true\n"
                          "expect Canvas/NavigationBar/SaveNotice/Panel/Text.Text.text == "
                          "\"Another copy of the game is using this save: progress is not saved here.\"\n"
                          "click Canvas/NavigationBar/Home\nclick Canvas/MainMenu/Play\nwait 2\n"
                          "expect Controller.BooleanManager.GameStart == true\n");
        EXPECT_EQ(second.code, 0) << second.output;
        EXPECT_NE(second.output.find("another copy of the game is using it"), std::string::npos)
            << second.output;
        EXPECT_NE(second.output.find("progress will not be saved"), std::string::npos) << second.output;

        // Saved after the second copy has ended. If that copy had changed or replaced the file,
        // this value or the ones below would show it.
        first->SetInt("coins", 41);  // the first copy plays on and saves
        first->Commit();
    }
    // Opened once the first store is gone, so it reads the file just as the next start of the game
    // would.
    auto after = Prefs::Open(file);
    EXPECT_EQ(after->GetInt("coins"), 41);
    // Still the odd value from the start: the second copy's repair of it stayed in that copy's
    // memory.
    EXPECT_EQ(after->GetInt("flash"), -3);
    EXPECT_FALSE(after->HasKey("CurrentKilled")) << "the second copy's battle wrote into the save";
}

// True once some process holds the store's lock (polled for up to `seconds`).
bool LockTakenWithin(const fs::path& store, double seconds) {
    // The lock is on a file next to the store: for prefs.db it is prefs.db.lock.
    const std::string lock = store.string() + ".lock";
    // Fifty tries a second with 20 ms between them: 5 seconds make 250 tries.
    for (int tries = 0; tries < seconds * 50; ++tries) {
        // Opened without O_CREAT, so it fails until the other process has made the file, and that
        // simply counts as not taken yet.
        const int fd = open(lock.c_str(), O_RDWR | O_CLOEXEC);
        if (fd >= 0) {
            // Tries the lock without waiting. Getting it means nobody else holds it; closing the
            // file gives it back at once, so the probe does not keep the game out.
            const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
            close(fd);
            if (!free) return true;
        }
        usleep(20000);
    }
    return false;
}

// Two real processes this time. The first runs in the background while the second plays a whole
// script; after that a third run checks that saving works again.
TEST(SaveInUse, TwoGamesSideBySideLeaveTheSaveToTheFirst) {
    Scratch dir;
    const fs::path file = dir / "s/prefs.db";
    // The first copy plays on the clock, as a player's game would, until it is told to stop.
    const pid_t first = fork();
    if (first == 0) {
        // exec makes the game take over the shell's process, so the signals sent to this pid reach
        // the game and not a shell around it.
        const std::string command = std::string("exec ") + HF_GAME_BINARY +
                                    " --headless --frames 3600 --seed 1 --store " + file.string() + " >" +
                                    (dir / "first.log").string() + " 2>&1";
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    struct Reaper {  // a failed check must not leave the first copy playing
        pid_t pid;
        ~Reaper() {
            // Zero means the process has already been waited for, and a negative value that fork
            // failed. Given to kill, such numbers would signal whole groups of processes.
            if (pid <= 0) return;
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } reaper{first};
    // fork returns long before the game has opened its save. Without this wait the second copy
    // could get there first and the roles would be swapped.
    ASSERT_TRUE(LockTakenWithin(file, 5.0)) << test::ReadFile(dir / "first.log");
    std::string refills = "click Canvas/NavigationBar/Home\n";
    // Each refill adds three, so three of them take flash from nothing to the 9 that the script
    // expects.
    for (int i = 0; i < 3; ++i) refills += "click Canvas/MainMenu/FlashCounter/Refill\n";
    const test::GameRun second =
        RunScript(dir, file, std::string(kToTheMenu) + refills + "expect store.flash == 9\n");
    // With WNOHANG a result of 0 means the child is still running. This shows the two games really
    // did overlap for the whole of the second run.
    EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "the first copy ended before the second was done";
    kill(first, SIGTERM);
    ASSERT_EQ(waitpid(first, nullptr, 0), first);
    // The child has been waited for, so its pid may be given to some other process. The Reaper
    // must not signal it any more.
    reaper.pid = 0;
    EXPECT_EQ(second.code, 0) << second.output;
    EXPECT_NE(second.output.find("another copy of the game is using it"), std::string::npos) << second.output;
    EXPECT_EQ(test::ReadFile(dir / "first.log").find("another copy"), std::string::npos);
    // The second copy had 9 in its own memory, so a key in the file could only have come from it.
    EXPECT_FALSE(Prefs::Open(file)->HasKey("flash")) << "the second copy wrote into the first one's save";
    // With the first copy gone, the next game saves again.
    const test::GameRun third = RunScript(dir, file, std::string(kToTheMenu) + refills);
    EXPECT_EQ(third.code, 0) << third.output;
    // The same clicks as before now reach the file, as nothing else holds the save.
    EXPECT_EQ(Prefs::Open(file)->GetInt("flash"), 9);
}

TEST(SaveInUse, TheSaveIsFreeAgainOnceTheFirstCopyEndsEvenKilled) {
    Scratch dir;
    const fs::path file = dir / "prefs.db";
    // The child uses this pipe to say that it holds the save, so the test need not guess how long
    // that takes.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        auto owner = Prefs::Open(file);
        owner->SetInt("coins", 5);
        owner->Commit();
        // Tells the parent whether the child really got the file ('f') or only a store in memory
        // ('m'), which would make the rest of the test meaningless.
        const char byte = owner->InMemory() ? 'm' : 'f';
        // Sent only after the commit, so the value is in the file when the parent opens it.
        if (write(ready[1], &byte, 1) != 1) _exit(1);
        // Keeps the process, and the store with it, alive until the signal arrives.
        pause();  // killed here, holding the save
        _exit(0);
    }
    // The parent closes its copy of the writing end, so that if the child dies early the read
    // below returns 0 instead of waiting for ever.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    EXPECT_EQ(byte, 'f');
    {
        Logged log;
        auto second = Prefs::Open(file);
        // A store that cannot have the file still opens and reads it, but keeps its changes in
        // memory.
        EXPECT_TRUE(second->InMemory());
        EXPECT_EQ(second->GetInt("coins"), 5) << "the second copy still shows the save";
        EXPECT_EQ(log.Count(LogLevel::Warning, "another copy of the game is using it"), 1);
        EXPECT_NE(second->Notice().find("Another copy"), std::string::npos);
    }
    // SIGKILL gives the child no chance to close anything. The lock goes only because the system
    // drops it together with the process.
    kill(pid, SIGKILL);
    int status = 0;
    // Waits until the child is really gone; opening the store straight after the signal could
    // still find the save taken.
    waitpid(pid, &status, 0);
    auto next = Prefs::Open(file);
    // This store owns the file again, sees the value the killed copy had committed, and has
    // nothing to tell the player.
    EXPECT_FALSE(next->InMemory());
    EXPECT_EQ(next->GetInt("coins"), 5);
    EXPECT_EQ(next->Notice(), "");
}

// ------------------------------------------------------------ stored text and values

TEST(BadStoredText, AnyBytesBecomeValidUtf8InDumps) {
    struct Case {
        // A std::string and not a plain pointer, because one case holds a zero byte in the middle
        // and needs its length given.
        std::string bytes;
        std::string shown;
    };
    // Each byte that cannot be part of a valid character is replaced on its own: the two-byte
    // overlong form gives two marks, the surrogate three, the four bytes past the range four.
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    const Case cases[] = {
        {"work", "work"},
        {"\xE2\x82\xAC and \xF0\x9F\x98\x80", "\xE2\x82\xAC and \xF0\x9F\x98\x80"},  // kept as they are
        {"a\xFF"
         "b",
         "a" + r + "b"},
        {"\xC0\xAF", r + r},                  // an overlong '/'
        {"\xED\xA0\x80", r + r + r},          // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},  // past U+10FFFF
        {"cut \xE2\x82", "cut " + r + r},     // a sequence cut short
        {std::string("nul\0in", 6), std::string("nul\0in", 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(engine::ValidUtf8(c.bytes), c.shown);
    }
}

// Puts rows into a store file as another program (or damage) could.
void WriteRows(const fs::path& file, const std::string& sql) {
    { Prefs::Open(file); }
    // Prefs has just created the file and its table and closed it again, so the SQL only needs to
    // insert. On a failed check the function returns early, but the test that called it goes on.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// One text value and one key hold a byte that no UTF-8 text can have. Both must come out of the
// dump in a readable form.
TEST(BadStoredText, TheGameDumpsAStoreHoldingTextThatIsNotUtf8) {
    Scratch dir;
    const fs::path file = dir / "s/prefs.db";
    // SQLite does not check text for valid UTF-8, so a cast from a blob stores any bytes as text.
    WriteRows(file,
              "INSERT INTO prefs VALUES('CheckEvolve', 2, NULL, NULL, CAST(x'776fff726b' AS TEXT));"
              "INSERT INTO prefs VALUES(CAST(x'6bc0' AS TEXT), 0, 3, NULL, NULL);");
    const fs::path dump = dir / "dump.json";
    const test::GameRun r = test::RunGame("--headless --frames 3 --dt 0.02 --seed 2 --store " +
                                          file.string() + " --dump " + dump.string());
    ASSERT_EQ(r.code, 0) << r.output;
    // The last argument turns exceptions off, so bad JSON gives a discarded value to check. The
    // parser refuses text that is not UTF-8, so getting through it is part of the test.
    const auto j = nlohmann::json::parse(test::ReadFile(dump), nullptr, false);
    ASSERT_FALSE(j.is_discarded());
    std::vector<std::string> keys, texts;
    for (const auto& e : j["store"]) {
        keys.push_back(e["key"]);
        // Gathers only text values; the second row is an integer whose key is the damaged part.
        if (e["type"] == "string") texts.push_back(e["value"]);
    }
    EXPECT_NE(std::find(keys.begin(), keys.end(), "k\xEF\xBF\xBD"), keys.end());
    // The bad byte became one replacement character and the letters around it are still there.
    EXPECT_EQ(texts, std::vector<std::string>{"wo\xEF\xBF\xBDrk"});
    // A script's dump goes the same way.
    const test::GameRun scripted =
        RunScript(dir, file, "frames 2\ndump " + (dir / "script.json").string() + "\n");
    EXPECT_EQ(scripted.code, 0) << scripted.output;
}

// Each case stores one bad row, lets the game repair it, and then opens the file again to see what
// was saved.
TEST(BadStoredValues, ValuesThatCannotBeRightAreRepairedOnLoadNamingTheKey) {
    struct Case {
        const char* name;
        const char* row;  // (key, type, ival, fval, sval); types 0 int, 1 float, 2 text
        // The type the key has after the repair. It is still the wrong one where the value could
        // not be converted, as with 'lots' for coins or 2.5 for gems.
        Prefs::Value::Type type;
        // Compared for integers and floats only; the 0 in the text cases is a filler.
        double value;  // what the game then reads
        // "held" goes with a value that was changed, "holds" with one that was left as it is.
        const char* warning;
    };
    using Type = Prefs::Value::Type;
    // A float is normally stored as its 32-bit pattern in the integer column, which is how NaN and
    // infinity can be in a store at all.
    const uint32_t nanBits = 0x7fc00000u, infBits = 0x7f800000u;
    const std::string nan = std::to_string(nanBits), inf = std::to_string(infBits);
    // Kept in named strings because the table below stores only pointers to their text. A
    // temporary would be gone before the loop runs.
    const std::string nanRow = "('Score', 1, " + nan + ", NULL, NULL)",
                      infRow = "('Score', 1, " + inf + ", NULL, NULL)";
    const Case cases[] = {
        {"coins as text", "('coins', 2, NULL, NULL, '500')", Type::Int, 500,
         "key \"coins\" held a text (\"500\"); converted to an integer"},
        {"gems as a whole float", "('gems', 1, NULL, 500.0, NULL)", Type::Int, 500,
         "key \"gems\" held a float (500); converted to an integer"},
        {"score as an integer", "('Score', 0, 1, NULL, NULL)", Type::Float, 1,
         "key \"Score\" held an integer (1); converted to a float"},
        {"score as text", "('Score', 2, NULL, NULL, '0.25')", Type::Float, 0.25,
         "key \"Score\" held a text (\"0.25\"); converted to a float"},
        {"NaN score", nanRow.c_str(), Type::Float, 0, "key \"Score\" held NaN; reset to 0"},
        {"infinite score", infRow.c_str(), Type::Float, 0,
         "key \"Score\" held an infinite value; reset to 0"},
        {"negative flash", "('flash', 0, -5, NULL, NULL)", Type::Int, 0,
         "key \"flash\" held -5, which a counter cannot; reset to 0"},
        {"negative coins as text", "('coins', 2, NULL, NULL, '-7')", Type::Int, 0, "which a counter cannot"},
        {"coins as a word", "('coins', 2, NULL, NULL, 'lots')", Type::String, 0,
         "key \"coins\" holds a text (\"lots\"), not an integer"},
        {"gems as a fraction", "('gems', 1, NULL, 2.5, NULL)", Type::Float, 2.5,
         "key \"gems\" holds a float (2.5), not an integer"},
        {"text as an integer", "('CheckEvolve', 0, 12, NULL, NULL)", Type::String, 0,
         "key \"CheckEvolve\" held an integer (12); converted to a text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch dir;
        const fs::path file = dir / "prefs.db";
        WriteRows(file, std::string("INSERT OR REPLACE INTO prefs VALUES") + c.row + ";");
        std::string key;
        {
            Logged log;
            auto store = Prefs::Open(file);
            // Run on the open store, as the repair is the game's own rule and not something Prefs
            // does on opening.
            game::RepairStoredValues(*store);
            EXPECT_EQ(log.Count(LogLevel::Warning, c.warning), 1);
            // There is only one row, so the first entry is the repaired one. The scope then closes
            // the store before the file is read again.
            key = store->All().front().first;
        }
        auto again = Prefs::Open(file);  // the repair was saved
        const Prefs::Value v = again->All().front().second;
        EXPECT_EQ(v.type, c.type);
        if (c.type == Type::Int) {
            EXPECT_EQ(v.i, static_cast<int32_t>(c.value));
        }
        if (c.type == Type::Float) {
            EXPECT_EQ(v.f, static_cast<float>(c.value));
        }
        // The one text case where the value changes form: the integer 12 has to come back as the
        // text "12".
        if (std::string(c.name) == "text as an integer") {
            EXPECT_EQ(again->GetString(key), "12");
        }
    }
}

// The same repair seen through the real game: the amount is there in the store and in the user
// interface, and not only in a log line.
TEST(BadStoredValues, CoinsStoredAsTextArePlayedWithNotLost) {
    Scratch dir;
    const fs::path file = dir / "s/prefs.db";
    WriteRows(file,
              "INSERT INTO prefs VALUES('coins', 2, NULL, NULL, '500'), ('x', 1, 2143289344, NULL, NULL);");
    const fs::path dump = dir / "dump.json";
    const test::GameRun r = RunScript(dir, file,
                                      std::string(kToTheMenu) +
                                          "expect store.coins == 500\n"
                                          "expect UI.ManagerMecanique.CoinsInt == 500\n"
                                          "dump " +
                                          dump.string() + "\n");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("key \"coins\" held a text (\"500\"); converted to an integer"),
              std::string::npos)
        << r.output;
    // A float no rule covers keeps its NaN, and the dump says so instead of 0.
    const auto j = nlohmann::json::parse(test::ReadFile(dump));
    for (const auto& e : j["store"]) {
        if (e["key"] == "x") {
            // The key x has no rule in the game, so its NaN is left alone and named as text, JSON
            // having no number for it.
            EXPECT_EQ(e["value"], "NaN");
        }
        if (e["key"] == "coins") {
            EXPECT_EQ(e["value"], 500);
        }
    }
}

TEST(BadStoredValues, UnreadableRowsAreNamed) {
    Scratch dir;
    const fs::path file = dir / "prefs.db";
    // One row for each reason to skip: no integer, a value above the 32-bit limit of 2147483647, a
    // float with neither form of its value, type 7 where the known ones are 0 to 2, and a key
    // stored as a blob.
    WriteRows(file,
              "INSERT INTO prefs VALUES('coins', 0, NULL, NULL, 'x'), ('gems', 0, 99999999999, NULL, NULL),"
              " ('Score', 1, NULL, NULL, NULL), ('odd', 7, 1, NULL, NULL), (x'0a67', 0, 1, NULL, NULL);");
    Logged log;
    auto store = Prefs::Open(file);
    // All five are named in one warning, in the order of their keys: capitals before small
    // letters, and the blob key after the text ones.
    EXPECT_EQ(log.Count(LogLevel::Warning,
                        "ignored 5 unreadable row(s) in " + file.string() +
                            ": \"Score\" (a float without its value), "
                            "\"coins\" (an integer without its value), \"gems\" (an integer out of range), "
                            "\"odd\" (an unknown type), \"\\x0ag\" (a key that is not text)"),
              1);
}

// DumpFloat gives a JSON value: a text for what JSON cannot write as a number, a number otherwise.
TEST(DumpedNumbers, NaNAndInfinityAreNamedNotShownAsZero) {
    EXPECT_EQ(engine::DumpFloat(std::nan("")), "NaN");
    EXPECT_EQ(engine::DumpFloat(INFINITY), "Infinity");
    EXPECT_EQ(engine::DumpFloat(-INFINITY), "-Infinity");
    // Rounded to six places, so 0.1234567 becomes 0.123457.
    EXPECT_EQ(engine::DumpFloat(0.1234567), 0.123457);
    // Compared as written text, because -0.0 and 0.0 are equal as numbers and a leftover sign
    // would go unnoticed.
    EXPECT_EQ(engine::DumpFloat(-0.0).dump(), "0.0");
}

}  // namespace

namespace {

// ------------------------------------------------------------ a file-size limit

TEST(FileSizeLimit, TheGamePlaysOnAsOnAFullDiskAndSaysSoOnce) {
    Scratch dir;
    const fs::path file = dir / "s/prefs.db";
    { Prefs::Open(file)->SetInt("coins", 12); }
    // dash counts 512-byte blocks: no file may grow past 40 KiB, which the
    // save's journal soon wants to when every refill of the flash is saved.
    std::string clicks = "click Canvas/NavigationBar/Home\n";
    // Fifteen refills of three make the 45 that the script expects. Each one is a further write to
    // the save.
    for (int i = 0; i < 15; ++i) clicks += "click Canvas/MainMenu/FlashCounter/Refill\n";
    // The limit is passed in where other tests pass environment variables, ahead of the game's
    // command, so it applies to the game and not to the test program.
    const test::GameRun r = RunScript(dir, file,
                                      std::string(kToTheMenu) + clicks +
                                          "expect store.flash == 45\n"
                                          "expect Canvas/NavigationBar/SaveNotice/Panel.active == true\n"
                                          "expect store.coins == 12\n",
                                      "ulimit -f 80;");
    EXPECT_EQ(r.code, 0) << r.output;
    // Counts how often a text occurs, going on behind each match. Merely finding it would not show
    // that it was said only once.
    auto count = [&](const std::string& text) {
        size_t n = 0;
        for (size_t at = 0; (at = r.output.find(text, at)) != std::string::npos; at += text.size()) ++n;
        return n;
    };
    // 80 blocks of 512 bytes are 40,960 bytes, the 40 KiB that the message gives.
    EXPECT_EQ(count("a file size limit of 40 KiB is in force: handled as a full disk"), 1u) << r.output;
    EXPECT_EQ(count("keeping the values in memory"), 1u) << r.output;
    auto after = Prefs::Open(file);
    // The value saved before the limit was in force must survive it. How far flash got is not
    // checked, as that depends on when the room ran out.
    EXPECT_EQ(after->GetInt("coins"), 12);
}

TEST(FullDiskStore, ThePlayerIsToldWhileSavesFailAndNoLonger) {
    Scratch dir;
    // Declared before the store, so the store is opened on this VFS and closed before it is
    // removed.
    FullDisk disk;
    Logged log;
    auto store = Prefs::Open(dir / "prefs.db");
    EXPECT_EQ(store->Notice(), "");
    FullDisk::full = true;
    store->SetInt("coins", 3);
    store->Commit();
    // The notice describes the present state: it appears with the failed commit and is empty again
    // after the first one that succeeds.
    EXPECT_NE(store->Notice().find("progress is kept until there is room"), std::string::npos)
        << store->Notice();
    FullDisk::full = false;
    store->Commit();
    EXPECT_EQ(store->Notice(), "");
}

TEST(SaveProblems, EachIsToldToThePlayerInWords) {
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path&)> make;
        // The beginning of the notice, as the name of a file put aside continues after it. Empty
        // means the player must be told nothing.
        const char* notice;
    };
    const Case cases[] = {
        {"damaged, moved aside",
         [](const fs::path& d) {
             std::ofstream(d / "prefs.db") << std::string(5000, 'x');
             return d / "prefs.db";
         },
         "The save was damaged: it was put aside as prefs.db.corrupt-"},
        {"from a newer game",
         [](const fs::path& d) {
             { Prefs::Open(d / "prefs.db")->SetInt("coins", 1); }
             // Raises the version number through SQLite directly, leaving a sound file that claims
             // to come from a later game.
             sqlite3* db = nullptr;
             sqlite3_open((d / "prefs.db").c_str(), &db);
             sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
             sqlite3_close(db);
             return d / "prefs.db";
         },
         "This save is from a newer version of the game: progress is not saved."},
        {"no folder for it",
         [](const fs::path& d) {
             std::ofstream(d / "plain") << "a file";
             return d / "plain" / "prefs.db";
         },
         "Progress is not saved this time: the save cannot be used."},
        {"a healthy save", [](const fs::path& d) { return d / "prefs.db"; }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch dir;
        Logged log;
        const fs::path file = c.make(dir / "");
        auto store = Prefs::Open(file);
        // An empty text is found at the start of anything, so for the healthy save this line
        // proves nothing. The next one checks that its notice is really empty.
        EXPECT_EQ(store->Notice().rfind(c.notice, 0), 0u) << store->Notice();
        EXPECT_EQ(store->Notice().empty(), std::string(c.notice).empty());
    }
}

// ------------------------------------------------------------ nesting

TEST(DeepSceneFiles, AreRefusedWithAClearErrorNotAStackOverflow) {
    struct Case {
        const char* name;
        std::string text;
        // Two different limits show up here: one on the nesting of the JSON text, one on the
        // objects inside each other.
        const char* error;  // empty: loads
    };
    // Every object adds two levels of brackets, its own and that of its children, on top of the
    // two outer ones. A hundred objects make 202 levels, which passes the limit of 256 but not
    // that of 64 objects; sixty make 122 and load.
    auto objects = [](int levels) {
        std::string s = "{\"objects\": [";
        for (int i = 0; i < levels; ++i) s += "{\"name\": \"o\", \"children\": [";
        for (int i = 0; i < levels; ++i) s += "]}";
        return s + "]}";
    };
    // In the first case the opening part is 12 bytes long and already one level deep, so the 256th
    // square bracket makes level 257. It stands at byte 267, counted from 0.
    const Case cases[] = {
        {"20,000 levels of arrays",
         "{\"objects\": " + std::string(20000, '[') + std::string(20000, ']') + "}",
         "nested more than 256 levels deep (byte 267)"},
        {"20,000 objects inside each other", objects(20000), "nested more than 256 levels deep"},
        {"100 objects inside each other", objects(100), "objects nested more than 64 levels deep"},
        {"brackets inside a text do not count",
         "{\"objects\": [{\"name\": \"" + std::string(1000, '[') + "\"}]}", ""},
        {"60 objects inside each other", objects(60), ""},
    };
    Scratch dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / "deep.json";
        std::ofstream(file, std::ios::trunc) << c.text;
        // A new scene for each case, so that the count of objects below speaks of this file alone.
        engine::Scene scene;
        std::string error;
        try {
            engine::LoadSceneFile(scene, file);
        } catch (const engine::SceneFileError& e) {
            error = e.what();
        }
        if (std::string(c.error).empty()) {
            EXPECT_EQ(error, "");
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            // A refused file must leave nothing behind, not even the objects above the one that
            // was too deep.
            EXPECT_EQ(scene.ObjectCount(), 0u);
        }
    }
}

// A copy of the game's content to damage.
fs::path CopyOfContent(const Scratch& dir) {
    // The tests damage files in this copy only, so the content other tests use stays whole.
    const fs::path copy = dir / "content";
    fs::copy(fs::path(HF_SOURCE_DIR) / "content", copy, fs::copy_options::recursive);
    return copy;
}

TEST(DeepSceneFiles, TheGameNamesTheFileAndStops) {
    Scratch dir;
    const fs::path content = CopyOfContent(dir);
    // An additional file among otherwise intact content, so it alone can be the reason the game
    // stops.
    std::ofstream(content / "scenes" / "deep.json")
        << "{\"objects\": " << std::string(20000, '[') << std::string(20000, ']') << "}";
    const test::GameRun r =
        test::RunGame("--headless --frames 2 --dt 0.02 --seed 1 --store " + (dir / "s/prefs.db").string(),
                      "HORDEFALL_CONTENT=" + content.string());
    // Status 1, as for other failures after the flags were accepted; wrong flags give 2.
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("deep.json: nested more than 256 levels deep"), std::string::npos) << r.output;
}

// ------------------------------------------------------------ damaged content

TEST(DamagedContent, FilesThatLoadButHoldNothingAreNamedOnTheLoadingScreen) {
    Scratch dir;
    const fs::path content = CopyOfContent(dir);
    // Both files are read whole before they are opened for writing, since opening with trunc
    // empties them at once.
    const std::string svg = test::ReadFile(content / "art" / "barrel.svg");
    const std::string wav = test::ReadFile(content / "sounds" / "click.wav");
    // Makes sure that keeping only the first 100 bytes really shortens the sound.
    ASSERT_GT(wav.size(), 100u);
    // Cut after the opening tag: its size still reads, but it draws nothing.
    std::ofstream(content / "art" / "barrel.svg", std::ios::trunc) << svg.substr(0, svg.find('>') + 1);
    std::ofstream(content / "sounds" / "click.wav", std::ios::trunc) << wav.substr(0, 100);
    fs::remove(content / "art" / "bar_frame.json");  // its nine-slice borders: drawn stretched without it
    // The script takes the game past its loading screen and takes a screenshot. The content folder
    // comes in through the environment, and the dump is asked for with a flag.
    const test::GameRun r = RunScript(
        dir, dir / "s/prefs.db", std::string(kToTheMenu) + "screenshot " + (dir / "x.png").string() + "\n",
        "HORDEFALL_CONTENT=" + content.string(), "--dump " + (dir / "d.json").string());
    ASSERT_EQ(r.code, 0) << r.output;
    const auto dump = nlohmann::json::parse(test::ReadFile(dir / "d.json"));
    // Stays empty if the dump has no such object, and then every search in it below fails.
    std::string shown;
    for (const auto& o : dump["objects"])
        if (o["path"] == "Canvas/Splash/Problems") shown = o["components"][1]["fields"]["text"];
    // Each problem has to be named both in the output and on the screen, so neither place can lose
    // one unnoticed.
    for (const char* line :
         {"art/barrel.svg is cut short (no closing </svg>); shown as a placeholder",
          "sounds/click.wav is cut short; it plays as silence",
          "Sprite settings art/bar_frame.json are missing; the sprite is drawn at the default scale"}) {
        SCOPED_TRACE(line);
        EXPECT_NE(r.output.find(line), std::string::npos) << r.output;
        EXPECT_NE(shown.find(line), std::string::npos) << shown;
    }
}

}  // namespace

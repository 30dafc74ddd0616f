// The store's layout version: today's and older saves are upgraded at open
// without losing a value; a save from a newer game is shown but never written.
#include "platform/store/prefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "support/log_capture.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::Log;
using engine::LogLevel;
using engine::Prefs;

// File() only builds a path. The tests put the file there with Sql before Prefs::Open sees it, so
// every store opened here already holds somebody's data.
struct Scratch : test::ScratchDir {
    Scratch() : ScratchDir("hf_prefs_version") {}
    fs::path File() const { return *this / "prefs.db"; }
};

using Logged = test::LogCapture;

// Raw SQL on the file, as an older game (or a newer one) left it.
void Sql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    // ASSERT leaves only this helper on failure, so the calling test still runs on after a failed
    // open.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // EXPECT rather than ASSERT, so a failing statement is reported and the message and the handle
    // are still released below.
    EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

std::string Text(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string out = "<none>";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            out = t ? t : "<null>";
        }
        // Must come before the close: SQLite refuses to close a connection that still has an open
        // statement. The text is already copied into out, because the column pointer dies here.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

// The whole file as raw bytes, so a before and after comparison catches a write that SQL queries
// would not show. A file that can't be opened gives an empty string.
std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The exact float travels as its bit pattern in ival; fval is only a rounded decimal. 0.375f is
// stored as 1052770304 and 0.375000, while the smallest denormal is stored as 1 and 0.000000, so
// reading fval back would lose it. NaN and infinity have no SQL number, hence the NULL.
std::string FloatRow(const char* key, float f) {
    return std::string("INSERT INTO prefs VALUES('") + key + "', 1, " +
           std::to_string(std::bit_cast<uint32_t>(f)) + ", " +
           (std::isfinite(f) ? std::to_string(f) : "NULL") + ", NULL);";
}

// A player's save in the layout of the first release: every kind of value,
// the edge cases of each included.
std::string ASave(int version) {
    // Type 0 is an int, 1 a float and 2 a string. The meta table is left out, and the text ends in
    // a semicolon so that callers can append further statements.
    return "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ival INTEGER, fval REAL,"
           " sval TEXT) WITHOUT ROWID;"
           "INSERT INTO prefs VALUES('coins', 0, 123456, NULL, NULL);"
           "INSERT INTO prefs VALUES('gems', 0, 2147483647, NULL, NULL);"
           "INSERT INTO prefs VALUES('debt', 0, -2147483648, NULL, NULL);"
           "INSERT INTO prefs VALUES('currentScore', 0, 0, NULL, NULL);"
           "INSERT INTO prefs VALUES('CheckEvolve', 2, NULL, NULL, 'work');"
           "INSERT INTO prefs VALUES('empty', 2, NULL, NULL, '');" +
           FloatRow("Score", 0.375f) + FloatRow("minus zero", -0.0f) +
           FloatRow("tiny", std::numeric_limits<float>::denorm_min()) +
           FloatRow("nan", std::numeric_limits<float>::quiet_NaN()) +
           "PRAGMA user_version = " + std::to_string(version) + ";";
}

void ExpectTheSave(const Prefs& p) {
    EXPECT_EQ(p.GetInt("coins"), 123456);
    EXPECT_EQ(p.GetInt("gems"), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
    // would give a wider type.
    EXPECT_EQ(p.GetInt("debt"), -2147483647 - 1);
    // Presence is checked here and for "empty", since a zero or an empty string alone may not tell
    // a stored value from a missing key.
    EXPECT_TRUE(p.HasKey("currentScore"));
    EXPECT_EQ(p.GetString("CheckEvolve"), "work");
    EXPECT_TRUE(p.HasKey("empty"));
    EXPECT_EQ(std::bit_cast<uint32_t>(p.GetFloat("Score")), std::bit_cast<uint32_t>(0.375f));
    // Compared as bits because -0.0f == 0.0f holds, and a lost sign would pass a plain comparison.
    EXPECT_EQ(std::bit_cast<uint32_t>(p.GetFloat("minus zero")), std::bit_cast<uint32_t>(-0.0f));
    EXPECT_EQ(p.GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_TRUE(std::isnan(p.GetFloat("nan")));
    // Four ints, two strings and four floats: an upgrade may neither drop a row nor let its own
    // bookkeeping show up as a player's value.
    EXPECT_EQ(p.All().size(), 10u);
}

TEST(PrefsVersion, OlderSavesAreUpgradedKeepingEveryValue) {
    // SQLite reports 0 for a file whose user_version was never set, so 0 has to be accepted as
    // well as 1.
    for (const int version : {0, 1}) {
        SCOPED_TRACE("version " + std::to_string(version));
        Scratch dir;
        Sql(dir.File(), ASave(version));
        Logged log;
        {
            auto p = Prefs::Open(dir.File());
            ASSERT_FALSE(p->InMemory());
            ExpectTheSave(*p);
            // No Commit follows. The reopen below expects 123457, so closing the store has to save
            // pending changes.
            p->SetInt("coins", 123457);  // and it takes new progress
        }
        EXPECT_EQ(log.Containing("from version " + std::to_string(version) + " to " +
                                 std::to_string(Prefs::kSchemaVersion)),
                  1);
        EXPECT_EQ(Text(dir.File(), "PRAGMA user_version"), std::to_string(Prefs::kSchemaVersion));
        EXPECT_EQ(Text(dir.File(), "SELECT value FROM meta WHERE key = 'game_version'"), HF_VERSION);
        auto again = Prefs::Open(dir.File());
        ASSERT_FALSE(again->InMemory());
        EXPECT_EQ(again->GetInt("coins"), 123457);
        // Puts back the value that ExpectTheSave looks for.
        again->SetInt("coins", 123456);
        again->Commit();
        ExpectTheSave(*again);
        EXPECT_EQ(log.Containing("upgraded"), 1) << "an upgraded store is not upgraded again";
    }
}

TEST(PrefsVersion, ACurrentStoreThatLostItsMetaTableIsRepairedNotAbandoned) {
    // Found by fuzzing: the missing table made the open fail into memory.
    Scratch dir;
    // The version number alone says there is nothing to upgrade, yet the meta table is absent, so
    // the open can't rely on the number to know that table exists.
    Sql(dir.File(), ASave(Prefs::kSchemaVersion));
    {
        auto p = Prefs::Open(dir.File());
        ASSERT_FALSE(p->InMemory());
        ExpectTheSave(*p);
    }
    EXPECT_EQ(Text(dir.File(), "SELECT value FROM meta WHERE key = 'game_version'"), HF_VERSION);
}

TEST(PrefsVersion, AnUpgradeThatCannotBeWrittenShowsTheSaveAndLeavesTheFile) {
    Scratch dir;
    // WAL mode is recorded in the file itself, so it is switched on before the bytes are taken;
    // otherwise the switch would count as a change.
    Sql(dir.File(), ASave(1) + "PRAGMA journal_mode=WAL;");
    const std::string before = Bytes(dir.File());
    {
        // Another process holds the write lock for longer than the open waits.
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(dir.File().c_str(), &other), SQLITE_OK);
        // IMMEDIATE takes the write lock at once instead of at the first write. Readers are still
        // let in, so the open can read the save but not upgrade it.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        Logged log;
        auto p = Prefs::Open(dir.File());
        EXPECT_TRUE(p->InMemory());
        ExpectTheSave(*p);
        EXPECT_EQ(log.Containing("upgrading the store"), 1);
        // Closed while the lock is still held, so the shutdown of the store is covered by the byte
        // comparison too.
        p.reset();
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }
    EXPECT_EQ(Bytes(dir.File()), before);
    auto later = Prefs::Open(dir.File());  // the next launch upgrades it
    EXPECT_FALSE(later->InMemory());
    ExpectTheSave(*later);
}

TEST(PrefsVersion, UnversionedTablesInSomeoneElsesDatabaseAreNotOurs) {
    Scratch dir;
    // The prefs table matches a version 0 save exactly; the extra orders table is the only sign
    // that the database belongs to another program.
    Sql(dir.File(), ASave(0) + "CREATE TABLE orders(id INTEGER PRIMARY KEY, total REAL);");
    const std::string before = Bytes(dir.File());
    Logged log;
    {
        auto p = Prefs::Open(dir.File());
        EXPECT_TRUE(p->InMemory());
        // Unlike a save whose upgrade failed, these rows are not even shown.
        EXPECT_TRUE(p->All().empty());
        p->SetInt("coins", 1);
    }
    EXPECT_EQ(log.Containing("not a Hordefall store"), 1);
    EXPECT_EQ(Bytes(dir.File()), before);
}

TEST(PrefsVersion, ASaveFromANewerGameIsShownNamedAndNeverWritten) {
    Scratch dir;
    // The unknown achievements table must not make this count as a foreign database, as orders
    // does at version 0: here the higher version decides. The meta row supplies the version named
    // in the log.
    Sql(dir.File(), ASave(Prefs::kSchemaVersion + 1) +
                        "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT);"
                        "INSERT INTO meta VALUES('game_version', '9.4.1');"
                        "CREATE TABLE achievements(name TEXT);");
    const std::string before = Bytes(dir.File());
    Logged log;
    {
        auto p = Prefs::Open(dir.File());
        EXPECT_TRUE(p->InMemory());
        ExpectTheSave(*p);
        // The game plays on; nothing of it may reach the newer save.
        p->SetInt("coins", 5);
        p->DeleteKey("gems");
        p->Commit();
        EXPECT_EQ(p->GetInt("coins"), 5);
    }
    ASSERT_EQ(log.Containing("Hordefall 9.4.1, a newer version"), 1)
        << (log.lines.empty() ? "" : log.lines[0].second);
    EXPECT_EQ(log.Containing("left untouched"), 1);
    EXPECT_EQ(Bytes(dir.File()), before);
    // In WAL mode a committed write can sit in the -wal file while the main file stays the same,
    // so that file must be absent or empty as well.
    EXPECT_FALSE(fs::exists(dir.File().string() + "-wal") && fs::file_size(dir.File().string() + "-wal") > 0);
}

}  // namespace

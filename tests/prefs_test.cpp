/*
 * Exercises the key-value store behind Prefs against real SQLite files, from plain round trips to
 * damaged, locked, read-only and foreign databases. A typical test sets values, commits or
 * destroys the store, then opens the same path again, so what it checks has come from disk and not
 * from memory. RawDb goes around the store to inspect or alter the file, and LogCapture records
 * which messages the store logged meanwhile. Tables of cases feed shared checks through the Set
 * and ExpectHolds helpers, and two parameterized suites cover damaged files and unusable paths.
 * The scope braces inside tests matter: they close one store, and so commit it, before the next
 * step touches its file.
 */
#include "platform/store/prefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "support/ordinary_user.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::Log;
using engine::LogLevel;
using engine::Prefs;
using Type = Prefs::Value::Type;

// Tests declare this before any store, so it is destroyed after them and the directory outlives
// every open database handle.
class TempDir : public test::ScratchDir {
public:
    TempDir() : ScratchDir("hf_prefs") {}
    const fs::path& path() const { return Path(); }
    fs::path operator/(const char* name) const { return Path() / name; }
};

// Captures log lines and keeps the expected warnings off the test output.
class LogCapture {
public:
    LogCapture() {
        Log::SetStderr(false);
        // The sink holds a pointer to this object, so the destructor has to unregister it before
        // `lines` goes away. Each line is copied into a string because the view need not outlive
        // the call.
        id_ =
            Log::AddSink([this](LogLevel level, std::string_view line) { lines.emplace_back(level, line); });
    }
    ~LogCapture() {
        Log::RemoveSink(id_);
        // Output is switched on without regard to its earlier state, so captures should not be
        // nested: the end of an inner one would let the outer one's warnings through.
        Log::SetStderr(true);
    }
    // Returns copies in the order they were logged, so index 0 is the earliest message of that
    // level.
    std::vector<std::string> At(LogLevel level) const {
        std::vector<std::string> out;
        for (const auto& [l, text] : lines) {
            if (l == level) out.push_back(text);
        }
        return out;
    }

    std::vector<std::pair<LogLevel, std::string>> lines;

private:
    int id_ = 0;
};

// Direct SQLite access, for looking at and tampering with the file.
class RawDb {
public:
    // The create flag lets a test start a database from nothing as well as open an existing store.
    // SQLite normally hands back a handle even when opening fails, which is why the error text can
    // be read from it.
    explicit RawDb(const fs::path& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK) {
            ADD_FAILURE() << "cannot open " << path << ": " << sqlite3_errmsg(db_);
        }
        // Waits up to one second for a lock held by another connection instead of failing at once.
        sqlite3_busy_timeout(db_, 1000);
    }
    ~RawDb() { sqlite3_close_v2(db_); }
    // Two copies would close the same handle twice.
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    // Runs one or more statements separated by semicolons. An SQL error marks the test as failed
    // but does not stop it, so later checks still run.
    void Exec(const std::string& sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << (error != nullptr ? error : "?");
        }
        // Error text from sqlite3_exec is allocated by SQLite and must go back to it; freeing null
        // after a success does nothing.
        sqlite3_free(error);
    }
    // Returns the first column of the first row as text, so integers are compared as decimal
    // strings. A bad statement or an empty result leaves "<error>", and an SQL NULL gives
    // "<null>", which keeps both apart from an empty string.
    std::string Text(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        std::string out = "<error>";
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            // The text belongs to the statement, so it is copied before the statement is
            // finalized.
            out = text != nullptr ? text : "<null>";
        }
        sqlite3_finalize(st);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

// A file that is missing or cannot be opened reads as an empty string. Callers rely on that for
// -wal and -shm files that a case may not have.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces any earlier content. The stream closes on return, so the bytes are visible to whatever
// opens the file next.
void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Compares file contents without dumping binary into the test log.
testing::AssertionResult SameBytes(const std::string& got, const std::string& want) {
    if (got == want) return testing::AssertionSuccess();
    // If one string is a prefix of the other, the loop stops at the shorter length and that length
    // is reported as the first difference.
    size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    return testing::AssertionFailure()
           << "sizes " << got.size() << " vs " << want.size() << ", first difference at byte " << at;
}

// Floats are compared by bit pattern because == treats 0.0f and -0.0f as equal and a NaN as
// unequal to itself.
uint32_t Bits(float f) {
    return std::bit_cast<uint32_t>(f);
}

// The aggregate order is type, integer, float, string; the fields that the type does not use stay
// zero or empty.
Prefs::Value Int(int32_t i) {
    return {Type::Int, i, 0.0f, {}};
}
Prefs::Value Float(float f) {
    return {Type::Float, 0, f, {}};
}
Prefs::Value Str(std::string s) {
    return {Type::String, 0, 0.0f, std::move(s)};
}

// Picks the setter from the value's type tag, so tables of mixed values can be written in one
// loop. It does not commit.
void Set(Prefs& p, const std::string& key, const Prefs::Value& v) {
    switch (v.type) {
        case Type::Int:
            p.SetInt(key, v.i);
            break;
        case Type::Float:
            p.SetFloat(key, v.f);
            break;
        case Type::String:
            p.SetString(key, v.s);
            break;
    }
}

// Reads `key` back through the getter of `v`'s type and checks it bit for bit.
void ExpectHolds(const Prefs& p, const std::string& key, const Prefs::Value& v) {
    SCOPED_TRACE("key \"" + key + "\"");
    // Getters return a default for an absent key, so a lost "int.zero" would still read as 0.
    // Checking presence first tells the two apart. The assertion leaves only this helper, and the
    // calling test goes on.
    ASSERT_TRUE(p.HasKey(key));
    switch (v.type) {
        case Type::Int:
            EXPECT_EQ(p.GetInt(key), v.i);
            break;
        case Type::Float:
            EXPECT_EQ(Bits(p.GetFloat(key)), Bits(v.f)) << p.GetFloat(key) << " vs " << v.f;
            break;
        case Type::String:
            EXPECT_EQ(p.GetString(key), v.s);
            break;
    }
}

std::vector<std::pair<std::string, Prefs::Value>> RoundTripEntries() {
    float accumulated = 0.0f;
    // Adding 0.005f 201 times gives a value near 1.005 that carries accumulated rounding, so its
    // exact bits would be easy to lose through a short decimal form.
    for (int i = 0; i < 201; ++i) accumulated += 0.005f;
    // Keys must be distinct, because the round-trip test expects one written row per entry.
    // Strings with an embedded NUL pass their length explicitly ("nul\0key" is 3 + 1 + 3 = 7
    // bytes); otherwise they would end at the NUL.
    return {
        {"int.zero", Int(0)},
        {"int.negative", Int(-1)},
        {"int.min", Int(std::numeric_limits<int32_t>::min())},
        {"int.max", Int(std::numeric_limits<int32_t>::max())},
        {"float.accumulated", Float(accumulated)},
        {"float.tiny", Float(1e-38f)},
        {"float.denormal", Float(std::numeric_limits<float>::denorm_min())},
        {"float.negzero", Float(-0.0f)},
        {"float.max", Float(FLT_MAX)},
        {"float.lowest", Float(-FLT_MAX)},
        {"float.third", Float(1.0f / 3.0f)},
        {"float.inf", Float(std::numeric_limits<float>::infinity())},
        {"float.nan", Float(std::bit_cast<float>(0x7fc00123u))},
        {"string.empty", Str("")},
        {"string.plain", Str("hello")},
        {"string.utf8", Str("Ünïcødé ☠ 火")},
        {"string.nul", Str(std::string("a\0b", 3))},
        {"string.long", Str(std::string(100000, 'z'))},
        {"string.sql", Str("'); DROP TABLE prefs; --")},
        {"", Str("empty key")},
        {"key with spaces", Int(7)},
        {"quote'key\"", Int(8)},
        {"x'); DROP TABLE prefs; --", Int(9)},
        {std::string("nul\0key", 7), Int(10)},
        {"ключ", Float(2.5f)},
    };
}

TEST(PrefsTest, AllTypesRoundTripAcrossReopen) {
    TempDir dir;
    const fs::path path = dir / "prefs.db";
    const auto entries = RoundTripEntries();
    {
        auto p = Prefs::Open(path);
        ASSERT_FALSE(p->InMemory());
        EXPECT_EQ(p->Path(), path);
        for (const auto& [key, value] : entries) Set(*p, key, value);
        p->Commit();
        // All entries go out in one commit, and the counter rises by one for each key.
        EXPECT_EQ(p->RowsWritten(), entries.size());
    }
    EXPECT_TRUE(fs::exists(path));
    auto p = Prefs::Open(path);
    ASSERT_FALSE(p->InMemory());
    for (const auto& [key, value] : entries) ExpectHolds(*p, key, value);

    // All() is sorted by key and carries type and value.
    auto sorted = entries;
    // std::string compares bytes as unsigned values, so the empty key comes first and the Cyrillic
    // key, whose UTF-8 bytes are above 127, comes after the ASCII ones. All() has to use the same
    // byte order.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto all = p->All();
    ASSERT_EQ(all.size(), sorted.size());
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].first, sorted[i].first);
        EXPECT_EQ(all[i].second.type, sorted[i].second.type);
    }

    // Every value came back with the same bits: setting them again changes nothing.
    for (const auto& [key, value] : entries) Set(*p, key, value);
    EXPECT_FALSE(p->HasPendingWrites());
    p->Commit();
    // The counter belongs to the open store object, so it starts from zero again after the reopen.
    EXPECT_EQ(p->RowsWritten(), 0u);
}

TEST(PrefsTest, MissingKeysAndOtherTypesReadAsDefaults) {
    // An empty path gives a store without a file, which is enough where only reads and defaults
    // are tested.
    auto p = Prefs::Open({});
    p->SetInt("i", 5);
    p->SetFloat("f", 2.5f);
    p->SetString("s", "7");
    struct Case {
        const char* key;
        int32_t i;
        float f;
        const char* s;
        bool has;
    };
    // Each row lists what all three getters return for one key. Types are not converted: "s" holds
    // the text "7", yet it reads as integer 0 and float 0.
    const Case cases[] = {
        {"i", 5, 0.0f, "", true},        {"f", 0, 2.5f, "", true},  {"s", 0, 0.0f, "7", true},
        {"missing", 0, 0.0f, "", false}, {"I", 0, 0.0f, "", false},  // keys are case-sensitive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(p->GetInt(c.key), c.i);
        EXPECT_EQ(Bits(p->GetFloat(c.key)), Bits(c.f));
        EXPECT_EQ(p->GetString(c.key), c.s);
        EXPECT_EQ(p->HasKey(c.key), c.has);
    }
}

TEST(PrefsTest, LastSetDecidesTheTypeAndIsWhatPersists) {
    TempDir dir;
    const fs::path path = dir / "prefs.db";
    {
        auto p = Prefs::Open(path);
        p->SetInt("k", 3);
        p->Commit();
        p->SetString("k", "three");
        // The new type replaces the old value completely; the integer 3 committed before is no
        // longer readable.
        EXPECT_EQ(p->GetInt("k"), 0);
        EXPECT_EQ(p->GetString("k"), "three");
        p->Commit();
        p->SetFloat("k", 3.0f);
        p->SetInt("k", 4);  // two changes in one frame: one row
        p->Commit();
        // The rows are the integer 3, the string and the integer 4. The float was replaced before
        // its commit and never reached the file.
        EXPECT_EQ(p->RowsWritten(), 3u);
    }
    auto p = Prefs::Open(path);
    EXPECT_EQ(p->GetInt("k"), 4);
    EXPECT_EQ(p->GetString("k"), "");
    ASSERT_EQ(p->All().size(), 1u);
    EXPECT_EQ(p->All()[0].second.type, Type::Int);
}

TEST(PrefsTest, UnchangedWritesAreSkipped) {
    struct Case {
        const char* name;
        Prefs::Value first, second;
        bool changed;
    };
    // The NaN constants differ only in their payload bits, so they show whether the store compares
    // bits or just recognises a NaN.
    const float nan = std::bit_cast<float>(0x7fc00001u);
    // `changed` says whether the second value must count as a change. A different type is a change
    // even when the numbers are equal, as with integer 1 and float 1.0.
    const Case cases[] = {
        {"same int", Int(5), Int(5), false},
        {"other int", Int(5), Int(6), true},
        {"same float", Float(0.1f), Float(0.1f), false},
        {"next float", Float(0.1f), Float(std::nextafter(0.1f, 1.0f)), true},
        {"zero to negative zero", Float(0.0f), Float(-0.0f), true},
        {"same NaN bits", Float(nan), Float(nan), false},
        {"other NaN bits", Float(nan), Float(std::bit_cast<float>(0x7fc00002u)), true},
        {"same string", Str("abc"), Str("abc"), false},
        {"other string", Str("abc"), Str("abd"), true},
        {"int to equal float", Int(1), Float(1.0f), true},
        {"empty string to zero int", Str(""), Int(0), true},
        {"zero int to zero float", Int(0), Float(0.0f), true},
    };
    TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own file, so a key left by an earlier case cannot affect the row
        // counts.
        const fs::path path = dir.path() / ("case" + std::to_string(n++) + ".db");
        {
            auto p = Prefs::Open(path);
            Set(*p, "k", c.first);
            p->Commit();
            const uint64_t before = p->RowsWritten();
            EXPECT_EQ(before, 1u);
            Set(*p, "k", c.second);
            // The comparison with the current value is already visible after the setter, before
            // any commit.
            EXPECT_EQ(p->HasPendingWrites(), c.changed);
            p->Commit();
            // Subtracting the first commit's count isolates the second set: 0.0f to -0.0f must add
            // one row, and 5 to 5 none.
            EXPECT_EQ(p->RowsWritten() - before, c.changed ? 1u : 0u);
            EXPECT_FALSE(p->HasPendingWrites());
        }
        auto p = Prefs::Open(path);
        // Whether or not a row was written, the file must hold the second value.
        ExpectHolds(*p, "k", c.second);
    }
}

TEST(PrefsTest, ManySetsLandInOneCommitWithOneRowPerKey) {
    TempDir dir;
    const fs::path path = dir / "prefs.db";
    constexpr int kKeys = 1000;
    {
        auto p = Prefs::Open(path);
        for (int round = 0; round < 3; ++round) {
            // Later rounds overwrite earlier ones, so 3000 calls leave 1000 pending keys. The last
            // round adds 2, which makes "key7" end as 72.
            for (int k = 0; k < kKeys; ++k) p->SetInt("key" + std::to_string(k), k * 10 + round);
        }
        EXPECT_EQ(p->RowsWritten(), 0u);  // nothing reaches SQLite before Commit
        p->Commit();
        EXPECT_EQ(p->RowsWritten(), static_cast<uint64_t>(kKeys));
        p->Commit();  // nothing changed since
        EXPECT_EQ(p->RowsWritten(), static_cast<uint64_t>(kKeys));
    }
    auto p = Prefs::Open(path);
    ASSERT_EQ(p->All().size(), static_cast<size_t>(kKeys));
    // An assertion stops at the first wrong key rather than reporting up to a thousand failures.
    for (int k = 0; k < kKeys; ++k) ASSERT_EQ(p->GetInt("key" + std::to_string(k)), k * 10 + 2);
}

TEST(PrefsTest, DestructorCommitsPendingWrites) {
    TempDir dir;
    const fs::path path = dir / "prefs.db";
    {
        auto p = Prefs::Open(path);
        p->SetInt("level", 12);
        // There is no Commit call here; closing the scope is the only thing that can save these
        // values.
        p->SetString("name", "Kat");
    }
    auto p = Prefs::Open(path);
    EXPECT_EQ(p->GetInt("level"), 12);
    EXPECT_EQ(p->GetString("name"), "Kat");
}

TEST(PrefsTest, DeletesPersist) {
    TempDir dir;
    const fs::path path = dir / "prefs.db";
    {
        auto p = Prefs::Open(path);
        p->SetInt("a", 1);
        p->SetInt("b", 2);
        p->SetInt("c", 3);
        p->Commit();
        p->DeleteKey("b");
        p->DeleteKey("never there");
        EXPECT_FALSE(p->HasKey("b"));
        EXPECT_EQ(p->GetInt("b"), 0);
        p->Commit();
        // Three rows set and one deleted make 4. Deleting a key that was never there adds nothing.
        EXPECT_EQ(p->RowsWritten(), 4u);
    }
    {
        auto p = Prefs::Open(path);
        EXPECT_TRUE(p->HasKey("a"));
        EXPECT_FALSE(p->HasKey("b"));
        EXPECT_TRUE(p->HasKey("c"));
        p->DeleteKey("missing");
        // Only a delete that removes something leaves work for the next commit.
        EXPECT_FALSE(p->HasPendingWrites());
        p->DeleteAll();
        EXPECT_TRUE(p->All().empty());
        p->SetInt("d", 4);  // set after DeleteAll in the same frame survives it
        p->Commit();
    }
    auto p = Prefs::Open(path);
    const auto all = p->All();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].first, "d");
    EXPECT_EQ(all[0].second.i, 4);
}

TEST(PrefsTest, FreshStoreUsesWalAndRecordsItsSchemaVersion) {
    TempDir dir;
    const fs::path path = dir / "nested" / "deeper" / "prefs.db";
    auto p = Prefs::Open(path);  // creates the missing directories
    ASSERT_FALSE(p->InMemory());
    p->SetFloat("volume", 0.75f);
    p->Commit();
    // The store is still open here. WAL mode allows this second connection to read the committed
    // data beside it.
    RawDb raw(path);
    EXPECT_EQ(raw.Text("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(raw.Text("PRAGMA user_version"), std::to_string(Prefs::kSchemaVersion));
    // A float's bit pattern is kept as an integer in `ival`, so it survives exactly: 0.75f has the
    // bits 0x3F400000, stored as 1061158912.
    EXPECT_EQ(raw.Text("SELECT ival FROM prefs WHERE key = 'volume'"), std::to_string(Bits(0.75f)));
}

// The browser copies the save folder after commits: a checkpoint leaves the
// store file alone holding everything, with an empty WAL, commit after commit.
TEST(PrefsTest, CheckpointEmptiesTheWalAndKeepsEveryValue) {
    TempDir dir;
    const fs::path path = dir / "prefs.db";
    // SQLite forms the names of its side files by appending to the full database path, extension
    // included.
    const fs::path wal = path.string() + "-wal";
    {
        auto p = Prefs::Open(path);
        for (int i = 0; i < 50; ++i) {
            p->SetInt("kills", i);
            // Five names take turns, so later commits overwrite earlier values. "name4" is last
            // written at i = 49, with the letter at offset 49 % 26 = 23, which is 'x'.
            p->SetString("name" + std::to_string(i % 5), std::string(200, static_cast<char>('a' + i % 26)));
            p->Commit();
            // Shows that the commit really went to the WAL, so the empty file after the checkpoint
            // means its content was moved.
            ASSERT_GT(fs::file_size(wal), 0u) << "commit " << i;
            ASSERT_TRUE(p->Checkpoint()) << "commit " << i;
            ASSERT_EQ(fs::file_size(wal), 0u) << "commit " << i;
        }
        p->SetInt("after", 7);
        p->Commit();  // commits go on after a checkpoint
        ASSERT_TRUE(p->Checkpoint());
    }
    // Only the store file: what a copy of the folder taken now would hold.
    fs::remove(wal);
    // Removing a file that does not exist is not an error. That matters because SQLite normally
    // deletes both side files when the last connection closes.
    fs::remove(path.string() + "-shm");
    auto again = Prefs::Open(path);
    EXPECT_EQ(again->GetInt("kills"), 49);
    EXPECT_EQ(again->GetInt("after"), 7);
    EXPECT_EQ(again->GetString("name4"), std::string(200, static_cast<char>('a' + 49 % 26)));
}

TEST(PrefsTest, CheckpointOfAnInMemoryStoreIsANoOp) {
    auto p = Prefs::Open({});
    p->SetInt("a", 1);
    p->Commit();
    // With no file there is nothing to move, and this counts as success rather than failure.
    EXPECT_TRUE(p->Checkpoint());
    EXPECT_EQ(p->GetInt("a"), 1);
}

TEST(PrefsTest, EmptyPathIsAnInMemoryStore) {
    LogCapture log;
    auto p = Prefs::Open({});
    EXPECT_TRUE(p->InMemory());
    EXPECT_TRUE(p->Path().empty());
    p->SetInt("a", 1);
    p->Commit();
    EXPECT_EQ(p->GetInt("a"), 1);
    EXPECT_FALSE(p->HasPendingWrites());
    // The counter covers rows written to a file, so it stays at 0 although the commit has cleared
    // the pending state.
    EXPECT_EQ(p->RowsWritten(), 0u);
    // Asking for memory is a normal choice and logs nothing, unlike falling back to memory from a
    // path that cannot be used.
    EXPECT_TRUE(log.lines.empty());
}

// Byte patterns that are not a usable store. Each must be kept, renamed
// aside, and replaced by a working fresh store.
struct DamageCase {
    const char* name;
    // Creates the damaged file at the given path, along with any side files.
    std::function<void(const fs::path&)> make;
    // Set when the case leaves a -wal file that must move aside together with the store.
    bool withWal;
};

// Writes 400 values of 200 bytes, about 80,000 bytes in all, so the file spans many 4096-byte
// pages and the damage cases have room to work. The destructor makes the commit.
void MakeBigStore(const fs::path& path) {
    auto p = Prefs::Open(path);
    for (int k = 0; k < 400; ++k) p->SetString("key" + std::to_string(k), std::string(200, 'a' + k % 26));
}

// A small linear congruential generator whose 32-bit arithmetic wraps by design. The same seed
// gives the same bytes on every run, so a failing case can be repeated.
std::string NoiseBytes(size_t n, uint32_t seed) {
    std::string out(n, '\0');
    for (char& c : out) {
        seed = seed * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        c = static_cast<char>(seed >> 24);
    }
    return out;
}

// GoogleTest finds this overload by argument type and shows the case name instead of the raw bytes
// of the struct.
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

// A store whose last frames are still only in its WAL, as after a crash.
void MakeStoreWithLiveWal(const fs::path& path) {
    // A clean close would normally merge the WAL into the store and delete it. The files are
    // therefore copied while the store is open, and the copies take the place of the originals
    // after it has closed.
    MakeBigStore(path);
    const fs::path copy = path.string() + ".copy";
    {
        auto p = Prefs::Open(path);
        for (int k = 0; k < 50; ++k) p->SetInt("late" + std::to_string(k), k);
        p->Commit();
        // Nothing writes between the commit and these two copies, so they form a matching pair.
        // The -shm file is left out; SQLite can rebuild it.
        fs::copy_file(path, copy);
        fs::copy_file(path.string() + "-wal", copy.string() + "-wal");
    }
    // Both renames wait until the scope above has closed the store, since its shutdown could
    // otherwise still act on the files put in place here.
    fs::rename(copy, path);
    fs::rename(copy.string() + "-wal", path.string() + "-wal");
}

// The cases run from a file with no valid header, through a valid 16-byte header followed by
// noise, to real stores damaged further in. Those later ones still look like SQLite at the start,
// so checking the header alone would not catch them.
const DamageCase kDamageCases[] = {
    {"text", [](const fs::path& p) { WriteFile(p, std::string(200, 'x') + "\nnot a database\n"); }, false},
    {"header then noise",
     [](const fs::path& p) { WriteFile(p, std::string("SQLite format 3\0", 16) + NoiseBytes(3 * 4096, 1)); },
     false},
    {"overwritten page",
     [](const fs::path& p) {
         MakeBigStore(p);
         std::string bytes = ReadFile(p);
         // An assertion in a lambda leaves only the lambda, so the test checks for a fatal failure
         // after calling it.
         ASSERT_GT(bytes.size(), 4u * 4096);
         // Overwrites bytes 4096 to 8191, the second page, and leaves the first page with the
         // database header intact.
         bytes.replace(4096, 4096, NoiseBytes(4096, 2));
         WriteFile(p, bytes);
     },
     false},
    {"truncated",
     [](const fs::path& p) {
         MakeBigStore(p);
         std::string bytes = ReadFile(p);
         ASSERT_GT(bytes.size(), 8u * 4096);
         // A whole number of 4096-byte pages halved and increased by 100 ends inside a page: 24
         // pages are 98,304 bytes, cut to 49,252, which is 12 pages and 100 bytes.
         bytes.resize(bytes.size() / 2 + 100);
         WriteFile(p, bytes);
     },
     false},
    {"overwritten pages with live wal",
     [](const fs::path& p) {
         MakeStoreWithLiveWal(p);
         ASSERT_GT(fs::file_size(p.string() + "-wal"), 0u);
         // Every page after the first: the WAL cannot cover them all.
         std::string bytes = ReadFile(p);
         // The store from MakeBigStore is far larger than one page, so subtracting 4096 from the
         // unsigned size does not wrap.
         bytes.replace(4096, bytes.size() - 4096, NoiseBytes(bytes.size() - 4096, 6));
         WriteFile(p, bytes);
     },
     true},
    {"noise with wal and shm",
     [](const fs::path& p) {
         WriteFile(p, NoiseBytes(8192, 3));
         WriteFile(fs::path(p.string() + "-wal"), NoiseBytes(5000, 4));
         WriteFile(fs::path(p.string() + "-shm"), NoiseBytes(32768, 5));
     },
     true},
};

class PrefsDamageTest : public testing::TestWithParam<DamageCase> {};

std::vector<fs::path> AsideCopies(const fs::path& dir) {
    // The whole file name must match, so the -wal and -shm files that travel with a copy are not
    // counted as copies themselves. The optional numbered ending allows for several copies with
    // the same digits.
    const std::regex name(R"(prefs\.db\.corrupt-\d{8}-\d{6}(\.\d+)?)");
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (std::regex_match(entry.path().filename().string(), name)) out.push_back(entry.path());
    }
    return out;
}

TEST_P(PrefsDamageTest, IsMovedAsideAndReplacedByAFreshStore) {
    TempDir dir;
    const fs::path path = dir / "prefs.db";
    GetParam().make(path);
    // Without a properly built file the remaining checks would mean nothing.
    if (HasFatalFailure()) return;
    // The bytes are read before Open, which moves the files away from these names.
    const std::string original = ReadFile(path);
    const std::string originalWal = ReadFile(fs::path(path.string() + "-wal"));
    const std::string originalShm = ReadFile(fs::path(path.string() + "-shm"));

    // The capture starts after the damage is done, so messages from building the file do not
    // count.
    LogCapture log;
    {
        auto p = Prefs::Open(path);
        ASSERT_FALSE(p->InMemory());
        // Nothing is salvaged into the new store, even where some pages or WAL frames might still
        // be readable.
        EXPECT_TRUE(p->All().empty());
        p->SetInt("after", 1);
        p->Commit();
    }
    const auto copies = AsideCopies(dir.path());
    ASSERT_EQ(copies.size(), 1u);
    // Kept exactly as found: nothing checkpointed into it, WAL not dropped.
    EXPECT_TRUE(SameBytes(ReadFile(copies[0]), original));
    if (GetParam().withWal) {
        EXPECT_TRUE(SameBytes(ReadFile(fs::path(copies[0].string() + "-wal")), originalWal));
        // The -shm is only SQLite's index of the WAL, rebuilt on open: it
        // goes along but its bytes may change.
        EXPECT_TRUE(fs::exists(copies[0].string() + "-shm") || originalShm.empty());
    }
    const auto errors = log.At(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    // The one error has to name both the original path and the copy, so that whoever reads the log
    // can find the kept file.
    EXPECT_NE(errors[0].find(path.string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(copies[0].string()), std::string::npos) << errors[0];

    auto p = Prefs::Open(path);
    EXPECT_FALSE(p->InMemory());
    EXPECT_EQ(p->GetInt("after"), 1);
    // The replacement opens as a healthy store, so the count stays at the one error from the first
    // open.
    EXPECT_EQ(log.At(LogLevel::Error).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrefsDamageTest, testing::ValuesIn(kDamageCases),
                         [](const testing::TestParamInfo<DamageCase>& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "header then noise" becomes "header_then_noise".
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 if (ch == ' ') ch = '_';
                             }
                             return name;
                         });

TEST(PrefsTest, RepeatedDamageNeverOverwritesAnEarlierCopy) {
    TempDir dir;
    const fs::path path = dir / "prefs.db";
    LogCapture log;
    std::vector<std::string> written;
    for (int round = 0; round < 3; ++round) {
        // The round number makes each content unique and puts `written` in ascending order, so it
        // can be compared directly with the sorted copies below.
        written.push_back("garbage round " + std::to_string(round) + std::string(100, '#'));
        WriteFile(path, written.back());
        // The store closes at the end of each round, before the next WriteFile replaces the file.
        auto p = Prefs::Open(path);
        ASSERT_FALSE(p->InMemory());
    }
    std::vector<std::string> kept;
    for (const fs::path& copy : AsideCopies(dir.path())) kept.push_back(ReadFile(copy));
    std::sort(kept.begin(), kept.end());
    // If two copies had taken the same name, one content would be missing here. Directory order is
    // unspecified, hence the sort.
    EXPECT_EQ(kept, written);
    EXPECT_EQ(log.At(LogLevel::Error).size(), 3u);
}

struct UnusableCase {
    const char* name;
    // Builds the obstacle inside `dir` and returns the store path to open.
    std::function<fs::path(const fs::path& dir)> make;
    bool asOrdinaryUser;  // root may write anywhere
};

// Each obstacle prevents a store file at the returned path in another way: a parent that is a
// file, a directory already at the path, or a directory that accepts no new entries.
const UnusableCase kUnusableCases[] = {
    {"under a regular file",
     [](const fs::path& dir) {
         WriteFile(dir / "file", "plain file");
         return dir / "file" / "prefs.db";
     },
     false},
    {"deep under a regular file",
     [](const fs::path& dir) {
         WriteFile(dir / "file", "plain file");
         return dir / "file" / "sub" / "prefs.db";
     },
     false},
    {"is a directory",
     [](const fs::path& dir) {
         fs::create_directories(dir / "store.db");
         return dir / "store.db";
     },
     false},
    {"read-only directory",
     [](const fs::path& dir) {
         fs::create_directories(dir / "ro");
         // Read and execute permission let the owner list and enter the directory, while the lack
         // of write permission stops new files in it.
         fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
         return dir / "ro" / "prefs.db";
     },
     true},
};

void PrintTo(const UnusableCase& c, std::ostream* os) {
    *os << c.name;
}

class PrefsUnusableTest : public testing::TestWithParam<UnusableCase> {};

TEST_P(PrefsUnusableTest, FallsBackToMemoryWithAWarning) {
    TempDir dir;
    // The checks sit in a lambda so they can run directly or through RunAsOrdinaryUser. The
    // obstacle is built inside it too, under the same conditions as the later open.
    const auto check = [&] {
        const fs::path path = GetParam().make(dir.path());
        // Cases that create no "file" read an empty string both here and at the end, so the
        // comparison holds for them as well.
        const std::string fileBefore = ReadFile(dir / "file");
        LogCapture log;
        {
            auto p = Prefs::Open(path);
            EXPECT_TRUE(p->InMemory());
            // The requested path is kept although nothing is stored there, unlike the empty path
            // of a store that was meant to be in memory.
            EXPECT_EQ(p->Path(), path);
            p->SetInt("score", 100);
            p->Commit();
            EXPECT_EQ(p->GetInt("score"), 100);
            EXPECT_FALSE(p->HasPendingWrites());
            EXPECT_EQ(p->RowsWritten(), 0u);
        }
        const auto warnings = log.At(LogLevel::Warning);
        // One warning covers the whole life of the store; neither the commit nor the destructor
        // adds another.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(path.string()), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("will not be saved"), std::string::npos) << warnings[0];
        EXPECT_TRUE(log.At(LogLevel::Error).empty());
        EXPECT_TRUE(SameBytes(ReadFile(dir / "file"), fileBefore));
        EXPECT_FALSE(fs::is_regular_file(path));
    };
    if (GetParam().asOrdinaryUser) {
        test::RunAsOrdinaryUser(dir.path(), check);
    } else {
        check();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PrefsUnusableTest, testing::ValuesIn(kUnusableCases),
                         [](const testing::TestParamInfo<UnusableCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 // Dashes are replaced as well, since "read-only directory" would
                                 // not be a valid test name otherwise.
                                 if (ch == ' ' || ch == '-') ch = '_';
                             }
                             return name;
                         });

TEST(PrefsTest, ReadOnlyFileIsShownButNotWritten) {
    TempDir dir;
    test::RunAsOrdinaryUser(dir.path(), [&] {
        const fs::path path = dir / "prefs.db";
        {
            auto p = Prefs::Open(path);
            p->SetInt("gold", 250);
        }
        // The first store has closed by now, so its value is in the file before write permission
        // is taken away.
        fs::permissions(path, fs::perms::owner_read);
        LogCapture log;
        auto p = Prefs::Open(path);
        // In memory here means that changes will not be saved; the existing values are still
        // loaded from the file.
        EXPECT_TRUE(p->InMemory());
        EXPECT_EQ(p->GetInt("gold"), 250);
        EXPECT_EQ(log.At(LogLevel::Warning).size(), 1u);
    });
}

TEST(PrefsTest, StoreFromANewerVersionIsReadButLeftUntouched) {
    TempDir dir;
    const fs::path path = dir / "prefs.db";
    {
        auto p = Prefs::Open(path);
        p->SetInt("gold", 250);
    }
    // The temporary connection closes at the end of this statement, so the raised version is in
    // place and no handle remains when the store opens.
    RawDb(path).Exec("PRAGMA user_version = " + std::to_string(Prefs::kSchemaVersion + 1));
    LogCapture log;
    {
        auto p = Prefs::Open(path);
        EXPECT_TRUE(p->InMemory());
        EXPECT_EQ(p->GetInt("gold"), 250);
        // This changes only the copy in memory; the raw query below must still find 250.
        p->SetInt("gold", 1);
        p->Commit();
    }
    const auto warnings = log.At(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("newer version"), std::string::npos) << warnings[0];
    RawDb raw(path);
    EXPECT_EQ(raw.Text("SELECT ival FROM prefs WHERE key = 'gold'"), "250");
    EXPECT_EQ(raw.Text("PRAGMA user_version"), std::to_string(Prefs::kSchemaVersion + 1));
    // A newer version is not damage, so the file must stay where it is.
    EXPECT_TRUE(AsideCopies(dir.path()).empty());
}

TEST(PrefsTest, AnotherProgramsDatabaseIsLeftUntouched) {
    TempDir dir;
    const fs::path path = dir / "prefs.db";
    {
        RawDb raw(path);
        // A valid SQLite database without the expected table: opening it succeeds, so the store
        // has to recognise it by its content.
        raw.Exec("CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('ann', 3)");
    }
    LogCapture log;
    {
        auto p = Prefs::Open(path);
        EXPECT_TRUE(p->InMemory());
        // The destructor would be the one to write this value, so closing the scope also tests
        // that the exit commit leaves the file alone.
        p->SetInt("x", 1);
    }
    ASSERT_EQ(log.At(LogLevel::Warning).size(), 1u);
    EXPECT_NE(log.At(LogLevel::Warning)[0].find("not a Hordefall store"), std::string::npos);
    RawDb raw(path);
    EXPECT_EQ(raw.Text("SELECT points FROM scores WHERE name = 'ann'"), "3");
    EXPECT_EQ(raw.Text("SELECT count(*) FROM sqlite_schema WHERE name = 'prefs'"), "0");
    EXPECT_TRUE(AsideCopies(dir.path()).empty());
}

TEST(PrefsTest, UnreadableRowsAreSkippedAndDeleteAllClearsThem) {
    TempDir dir;
    const fs::path path = dir / "prefs.db";
    {
        auto p = Prefs::Open(path);
        p->SetInt("good", 1);
    }
    // The values are key, type, integer, real and one more column. 5000000000 is above the int32_t
    // limit of 2147483647. The last row has no bits in the integer column but can still be read
    // from its real column, so three of the four are unreadable.
    RawDb(path).Exec(
        "INSERT INTO prefs VALUES('unknown type', 9, 1, NULL, NULL);"
        "INSERT INTO prefs VALUES('int too big', 0, 5000000000, NULL, NULL);"
        "INSERT INTO prefs VALUES('float without value', 1, NULL, NULL, NULL);"
        "INSERT INTO prefs VALUES('float as real only', 1, NULL, 2.5, NULL);");
    LogCapture log;
    {
        auto p = Prefs::Open(path);
        ASSERT_FALSE(p->InMemory());
        EXPECT_EQ(p->GetInt("good"), 1);
        EXPECT_EQ(p->GetFloat("float as real only"), 2.5f);
        EXPECT_FALSE(p->HasKey("unknown type"));
        EXPECT_FALSE(p->HasKey("int too big"));
        EXPECT_FALSE(p->HasKey("float without value"));
        const auto warnings = log.At(LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("ignored 3"), std::string::npos) << warnings[0];
        p->DeleteAll();
        p->Commit();
        // The good row and all four inserted ones make 5. The three that were skipped on loading
        // are deleted too, so clearing has to reach the table itself and not just the loaded keys.
        EXPECT_EQ(p->RowsWritten(), 5u);
    }
    EXPECT_EQ(RawDb(path).Text("SELECT count(*) FROM prefs"), "0");
}

TEST(PrefsTest, FailedCommitKeepsValuesLogsOnceAndRetries) {
    TempDir dir;
    const fs::path path = dir / "prefs.db";
    auto p = Prefs::Open(path);
    p->SetInt("kept", 1);
    p->Commit();
    LogCapture log;
    {
        // Another writer holds the write lock: Commit cannot start.
        RawDb other(path);
        // BEGIN IMMEDIATE takes the write lock straight away, without waiting for a first write.
        other.Exec("BEGIN IMMEDIATE");
        p->SetInt("score", 10);
        p->Commit();
        p->SetInt("score", 11);
        p->Commit();
        EXPECT_EQ(p->GetInt("score"), 11);
        EXPECT_TRUE(p->HasPendingWrites());
        // Still the single row for "kept"; failed commits do not count.
        EXPECT_EQ(p->RowsWritten(), 1u);
        const auto errors = log.At(LogLevel::Error);
        // Two commits failed but one error is logged, so a lock held for many frames does not
        // flood the log.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(path.string()), std::string::npos) << errors[0];
        other.Exec("ROLLBACK");
    }
    p->Commit();
    EXPECT_FALSE(p->HasPendingWrites());
    // "score" is written once, with its latest value 11; the 10 from the first failed commit was
    // replaced in memory.
    EXPECT_EQ(p->RowsWritten(), 2u);
    EXPECT_EQ(log.At(LogLevel::Error).size(), 1u);
    EXPECT_EQ(log.At(LogLevel::Info).size(), 1u);  // "works again"
    // Closes the store so that the values checked next are read from the file.
    p.reset();
    auto again = Prefs::Open(path);
    EXPECT_EQ(again->GetInt("score"), 11);
    EXPECT_EQ(again->GetInt("kept"), 1);
}

TEST(PrefsTest, ChangesThatCannotBeSavedAtExitAreReportedLost) {
    TempDir dir;
    const fs::path path = dir / "prefs.db";
    {
        auto p = Prefs::Open(path);
        p->SetInt("score", 1);
    }
    LogCapture log;
    {
        RawDb other(path);
        other.Exec("BEGIN IMMEDIATE");
        // Another connection's write lock does not stop the store from opening and reading in WAL
        // mode; only the commit fails.
        auto p = Prefs::Open(path);
        p->SetInt("score", 2);
        p.reset();  // the exit commit fails too
        other.Exec("ROLLBACK");
    }
    const auto errors = log.At(LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    // The first error reports the failed commit, and the second says how many changes were lost.
    EXPECT_NE(errors[1].find("1 unsaved change(s)"), std::string::npos) << errors[1];
    // The file keeps the last value that was committed.
    EXPECT_EQ(Prefs::Open(path)->GetInt("score"), 1);
}

// Sets and restores environment variables around each DefaultPath case.
class EnvGuard {
public:
    // An unset variable is saved as nullopt and an empty one as "", so each is restored as it was.
    // Values are copied because later changes to the environment may invalidate the getenv
    // pointer. The names are kept as pointers and must outlive the guard.
    explicit EnvGuard(std::vector<const char*> names) {
        for (const char* name : names) {
            const char* v = std::getenv(name);
            saved_.emplace_back(name, v != nullptr ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    ~EnvGuard() {
        for (const auto& [name, value] : saved_) Put(name, value);
    }
    static void Put(const char* name, const std::optional<std::string>& value) {
        if (value) {
            // The last argument makes setenv replace an existing value.
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(PrefsTest, DefaultPathResolutionOrder) {
    using Env = std::optional<std::string>;
    struct Case {
        const char* name;
        const char* cli;
        Env store, xdg, home;
        fs::path expected;
    };
    // Most rows also set sources of lower priority, so a wrong order would return a visibly
    // different path. Empty values count as unset. A relative XDG_DATA_HOME is skipped, while a
    // relative command-line path is used as given.
    const Case cases[] = {
        {"cli wins", "/cli/p.db", "/env/p.db", "/xdg", "/home/u", "/cli/p.db"},
        {"empty cli ignored", "", "/env/p.db", "/xdg", "/home/u", "/env/p.db"},
        {"env store", nullptr, "/env/p.db", "/xdg", "/home/u", "/env/p.db"},
        {"empty env store ignored", nullptr, "", "/xdg", "/home/u", "/xdg/hordefall/prefs.db"},
        {"xdg", nullptr, std::nullopt, "/xdg", "/home/u", "/xdg/hordefall/prefs.db"},
        {"relative xdg ignored", nullptr, std::nullopt, "rel/xdg", "/home/u",
         "/home/u/.local/share/hordefall/prefs.db"},
        {"empty xdg ignored", nullptr, std::nullopt, "", "/home/u",
         "/home/u/.local/share/hordefall/prefs.db"},
        {"home", nullptr, std::nullopt, std::nullopt, "/home/u", "/home/u/.local/share/hordefall/prefs.db"},
        {"nothing set", nullptr, std::nullopt, std::nullopt, std::nullopt, "prefs.db"},
        {"relative cli kept as given", "saves/p.db", "/env/p.db", std::nullopt, "/home/u", "saves/p.db"},
    };
    // Saves every variable that the loop changes, before the first change.
    EnvGuard guard({"HORDEFALL_STORE", "XDG_DATA_HOME", "HOME"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three are set or cleared for each case, so nothing carries over from the case
        // before.
        EnvGuard::Put("HORDEFALL_STORE", c.store);
        EnvGuard::Put("XDG_DATA_HOME", c.xdg);
        EnvGuard::Put("HOME", c.home);
        EXPECT_EQ(Prefs::DefaultPath(c.cli), c.expected);
    }
}

}  // namespace

// The store's commit journal and the kill loop's checks of a store file
// against it: what a killed game may and may not leave behind.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/store/prefs.h"
#include "platform/store/store_journal.h"
#include "store_check.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::Prefs;
using engine::StoreJournal;

// Builds typed store values, then tests two things: a real Prefs writing its commit journal, and
// the checks that compare a store file with that journal. The fixture gives a test its own
// directory and points the journal variable into it, so a Prefs opened there leaves both files
// side by side. Read replays the journal into the last committed values plus, if a commit has no
// end, the values it would have led to. killloop::Check then judges a file against that replay,
// and ExpectSame reuses it as a plain comparison.
Prefs::Value Int(int32_t i) {
    Prefs::Value v;
    // No tag is set here, unlike in Float and Text, so this relies on a fresh Value already being
    // an int.
    v.i = i;
    return v;
}
Prefs::Value Float(float f) {
    Prefs::Value v;
    // The tag has to change together with the field, or the number in f would be taken for an int.
    v.type = Prefs::Value::Type::Float;
    v.f = f;
    return v;
}
Prefs::Value Text(std::string s) {
    Prefs::Value v;
    v.type = Prefs::Value::Type::String;
    v.s = std::move(s);
    return v;
}

class StoreJournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal_ = dir_ / "journal.jsonl";
        store_ = dir_ / "prefs.db";
        // The variable belongs to the process, and the final 1 replaces a value inherited from
        // outside. Tests open their Prefs after this point.
        setenv(StoreJournal::kEnvironment, journal_.c_str(), 1);
    }
    // Left set, the variable would leak into later tests of the same process.
    void TearDown() override { unsetenv(StoreJournal::kEnvironment); }
    // Replays the journal on top of `start`, the values the store held before its first line. A
    // refused journal fails the test and yields an empty Replay, so a following at() throws
    // instead of reading a missing result.
    StoreJournal::Replay Read(const StoreJournal::Values& start = {}) {
        std::string error;
        auto replay = StoreJournal::Read(journal_, start, error);
        EXPECT_TRUE(replay) << error;
        return replay ? *replay : StoreJournal::Replay{};
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // Read. Opening it truncates the file, which lets a loop write one case after another.
    void WriteJournal(const std::string& text) { std::ofstream(journal_, std::ios::binary) << text; }

    test::ScratchDir dir_{"hf_journal"};
    fs::path journal_, store_;
};

// Copies the store's contents into the map type the journal uses, so both can go through the same
// check.
StoreJournal::Values AllOf(const Prefs& p) {
    StoreJournal::Values out;
    for (const auto& [k, v] : p.All()) out.insert_or_assign(k, v);
    return out;
}

// Poses `a` as an intact file and `b` as the last commit. With no commit in flight and no counters
// named, `a` passes by matching `b`, and a failure message tells what differs.
void ExpectSame(const StoreJournal::Values& a, const StoreJournal::Values& b) {
    killloop::StoreFile file;
    file.exists = true;
    file.integrity = "ok";
    file.values = a;
    StoreJournal::Replay r;
    r.committed = b;
    const auto verdict = killloop::Check(file, r, {});
    EXPECT_TRUE(verdict.ok) << verdict.problem;
}

TEST_F(StoreJournalTest, ReplayingTheJournalGivesWhatTheStoreHolds) {
    {
        auto prefs = Prefs::Open(store_);
        prefs->SetInt("coins", 12);
        prefs->SetFloat("Score", -0.0f);  // bit-exact: not the same as 0
        // The journal holds one JSON object per line, so an unescaped quote or newline here would
        // break the replay.
        prefs->SetString("CheckEvolve", "work \"quoted\"\n");
        prefs->Commit();
        prefs->SetInt("coins", 13);
        prefs->DeleteKey("CheckEvolve");
        prefs->Commit();
        prefs->Commit();  // nothing changed: no commit, no line
        // The clear and the new key fall into one commit: a replay that cleared after setting
        // would lose gems.
        prefs->DeleteAll();
        prefs->SetInt("gems", 4);
        prefs->Commit();
        prefs->SetFloat("Score", 0.25f);
    }  // the destructor commits the last change
    const StoreJournal::Replay replay = Read();
    // Two commits with changes, the one after DeleteAll and the destructor's make 4. What remains
    // is gems from the third and Score from the fourth, hence two keys.
    EXPECT_EQ(replay.commits, 4u);
    EXPECT_FALSE(replay.open);
    const auto reopened = Prefs::Open(store_);
    ExpectSame(replay.committed, AllOf(*reopened));
    ASSERT_EQ(replay.committed.size(), 2u);
    EXPECT_EQ(replay.committed.at("gems").i, 4);
    // Comparing bits is stricter than ==, which takes -0 and 0 for equal.
    EXPECT_EQ(std::bit_cast<uint32_t>(replay.committed.at("Score").f), std::bit_cast<uint32_t>(0.25f));
}

TEST_F(StoreJournalTest, ReplayStartsFromTheValuesTheStoreOpenedWith) {
    auto prefs = Prefs::Open(store_);
    prefs->SetInt("gems", 9);
    prefs->Commit();
    // The journal mentions gems but not coins: 40 comes through from the start values, while the
    // committed 9 replaces 2.
    const StoreJournal::Replay replay = Read({{"coins", Int(40)}, {"gems", Int(2)}});
    EXPECT_EQ(replay.committed.at("coins").i, 40);
    EXPECT_EQ(replay.committed.at("gems").i, 9);
}

TEST_F(StoreJournalTest, ARolledBackCommitIsNotReplayedAndItsRetryIs) {
    auto prefs = Prefs::Open(store_);
    prefs->SetInt("coins", 1);
    prefs->Commit();
    // Another connection holds the write lock: the next commit gives up.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(store_.c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once, without needing a write of its own.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    prefs->SetInt("coins", 2);
    prefs->Commit();
    EXPECT_TRUE(prefs->HasPendingWrites());
    // The failed attempt shows up in `failed`, and coins stays at 1 although the store still holds
    // 2 as pending.
    EXPECT_EQ(Read().committed.at("coins").i, 1);
    EXPECT_EQ(Read().failed, 1u);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The lock is free again, so the pending 2 goes through without another SetInt. The failed
    // attempt is not counted, which leaves 2 commits.
    prefs->Commit();
    const StoreJournal::Replay replay = Read();
    EXPECT_EQ(replay.commits, 2u);
    EXPECT_EQ(replay.committed.at("coins").i, 2);
}

TEST_F(StoreJournalTest, ACommitWithoutItsEndIsTheOneInFlightAndATornTailIsSkipped) {
    // Floats are journaled as their bit pattern: 1056964608 is 0x3F000000, which is 0.5f.
    WriteJournal(
        "{\"begin\":1,\"clear\":false,\"set\":[[\"coins\",\"int\",5]],\"del\":[]}\n{\"done\":1}\n"
        "{\"begin\":2,\"clear\":false,\"set\":[[\"coins\",\"int\",6],[\"Score\",\"float\",1056964608]],"
        "\"del\":[]}\n"
        "{\"done\":2");  // killed inside the write of this line
    StoreJournal::Replay replay = Read();
    EXPECT_EQ(replay.commits, 1u);
    EXPECT_EQ(replay.committed.at("coins").i, 5);
    // Fatal on purpose, because the next lines dereference the optional.
    ASSERT_TRUE(replay.open);
    EXPECT_EQ(replay.open->at("coins").i, 6);
    EXPECT_EQ(replay.open->at("Score").f, 0.5f);
}

TEST_F(StoreJournalTest, AJournalThatIsNotOneTheStoreWroteIsRefused) {
    const char* begin1 = "{\"begin\":1,\"clear\":false,\"set\":[],\"del\":[]}\n";
    // Each text ends in a newline, so none can pass for a torn tail. 4294967296 is 2^32, which
    // would wrap to 0 if it were cut to 32 bits.
    const std::pair<const char*, std::string> cases[] = {
        {"not JSON", "coins=5\n"},
        {"an end without a begin", "{\"done\":1}\n"},
        {"the end of another commit", std::string(begin1) + "{\"done\":2}\n"},
        {"two begins in a row", std::string(begin1) + begin1},
        {"an unknown value type",
         "{\"begin\":1,\"clear\":false,\"set\":[[\"k\",\"double\",1]],\"del\":[]}\n"},
        {"an int out of range",
         "{\"begin\":1,\"clear\":false,\"set\":[[\"k\",\"int\",4294967296]],\"del\":[]}\n"},
        {"a missing field", "{\"begin\":1,\"set\":[],\"del\":[]}\n"},
    };
    for (const auto& [what, text] : cases) {
        WriteJournal(text);
        std::string error;
        EXPECT_FALSE(StoreJournal::Read(journal_, {}, error)) << what;
        // The message has to name the journal file, followed by a colon.
        EXPECT_NE(error.find(journal_.string() + ":"), std::string::npos) << what << ": " << error;
    }
}

TEST_F(StoreJournalTest, NoJournalWithoutTheVariable) {
    unsetenv(StoreJournal::kEnvironment);
    auto prefs = Prefs::Open(store_);
    prefs->SetInt("coins", 1);
    prefs->Commit();
    EXPECT_FALSE(fs::exists(journal_));
}

// The verdicts of the kill loop, one row per kind of damage.
TEST(StoreCheck, AcceptsOnlyAWholeCommittedFrame) {
    StoreJournal::Replay journal;
    journal.committed = {{"coins", Int(10)}, {"gems", Int(3)}, {"Score", Float(0.5f)}};
    // Holds the whole store as it would be after the commit, not just the changes: gems is listed
    // although it stays 3.
    journal.open = StoreJournal::Values{{"coins", Int(11)}, {"gems", Int(3)}, {"Score", Float(0.75f)}};
    struct Case {
        const char* what;
        StoreJournal::Values file;
        std::string integrity;
        bool ok;
        bool openLanded;
        const char* mentions;
    };
    // A file must equal one of the two states as a whole. The half-landed row takes coins 11 from
    // the commit in flight and Score 0.5 from the one before, so it matches neither.
    const Case cases[] = {
        {"the last commit", journal.committed, "ok", true, false, ""},
        {"the commit in flight", *journal.open, "ok", true, true, ""},
        {"half of the commit in flight",
         {{"coins", Int(11)}, {"gems", Int(3)}, {"Score", Float(0.5f)}},
         "ok",
         false,
         false,
         "Score is 0.500000f"},
        {"a value no commit wrote",
         {{"coins", Int(10)}, {"gems", Int(3)}, {"Score", Float(0.6f)}},
         "ok",
         false,
         false,
         "Score"},
        {"a missing counter",
         {{"coins", Int(10)}, {"Score", Float(0.5f)}},
         "ok",
         false,
         false,
         "gems went back"},
        {"coins gone back",
         {{"coins", Int(9)}, {"gems", Int(3)}, {"Score", Float(0.5f)}},
         "ok",
         false,
         false,
         "coins went back from 10 to 9"},
        {"a counter of another type",
         {{"coins", Text("10")}, {"gems", Int(3)}, {"Score", Float(0.5f)}},
         "ok",
         false,
         false,
         "coins"},
        {"an extra key",
         {{"coins", Int(10)}, {"gems", Int(3)}, {"Score", Float(0.5f)}, {"x", Int(1)}},
         "ok",
         false,
         false,
         "x is 1"},
        {"a damaged file", journal.committed, "*** in database main ***", false, false, "integrity_check"},
    };
    for (const Case& c : cases) {
        killloop::StoreFile file;
        file.exists = true;
        file.integrity = c.integrity;
        file.values = c.file;
        // The named counters may not drop or vanish: coins at 9 after a committed 10 is reported
        // as gone back.
        const killloop::Verdict v = killloop::Check(file, journal, {"coins", "gems"});
        EXPECT_EQ(v.ok, c.ok) << c.what << ": " << v.problem;
        EXPECT_EQ(v.openLanded, c.openLanded) << c.what;
        EXPECT_NE(v.problem.find(c.mentions), std::string::npos) << c.what << ": " << v.problem;
    }
}

TEST(StoreCheck, AFileThatIsGoneIsFineOnlyBeforeAnythingWasSaved) {
    killloop::StoreFile none;
    EXPECT_TRUE(killloop::Check(none, StoreJournal::Replay{}, {}).ok);
    // With coins committed, the same absent file means lost data.
    StoreJournal::Replay saved;
    saved.committed = {{"coins", Int(1)}};
    EXPECT_FALSE(killloop::Check(none, saved, {}).ok);
}

TEST_F(StoreJournalTest, TheFileIsReadFromItsWriteAheadLogWhichStaysForTheGameToRecover) {
    // A child commits and dies without closing, as a killed game does.
    const pid_t child = fork();
    if (child == 0) {
        auto prefs = Prefs::Open(store_);
        prefs->SetInt("coins", 77);
        prefs->SetString("CheckEvolve", "work");
        prefs->Commit();
        _exit(0);  // no destructors: the WAL is left as it is
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A clean close of the last connection would normally remove the log, so its presence shows
    // that the child left it behind.
    ASSERT_TRUE(fs::exists(dir_ / "prefs.db-wal"));
    const killloop::StoreFile file = killloop::ReadStoreFile(store_);
    EXPECT_TRUE(file.error.empty()) << file.error;
    EXPECT_EQ(file.integrity, "ok");
    EXPECT_EQ(file.values.at("coins").i, 77);
    EXPECT_EQ(file.values.at("CheckEvolve").s, "work");
    // The reader must not fold the log into the main file, which its own closing could otherwise
    // do.
    EXPECT_GT(fs::file_size(dir_ / "prefs.db-wal"), 0u);
    ExpectSame(file.values, Read().committed);
}

TEST_F(StoreJournalTest, AFileThatIsNoStoreIsReported) {
    std::ofstream(store_, std::ios::binary) << std::string(4096, 'x');
    const killloop::StoreFile file = killloop::ReadStoreFile(store_);
    // The file counts as present, so it can't pass as the missing file that an empty journal
    // accepts.
    EXPECT_TRUE(file.exists);
    EXPECT_FALSE(killloop::Check(file, StoreJournal::Replay{}, {}).ok);
}

}  // namespace

// Module store (floor 2): the player's persistent key-value store and its
// journal. It includes core only.
// Who may include whom: CONVENTIONS.md; tools/check_includes.py checks it.
//
// The persistent key-value store (settings, progress), kept in an SQLite file.
//
// Every key is read into memory at open, so reads never touch the disk. Sets
// only mark keys dirty; the engine calls Commit() once at the end of every
// frame, which writes that frame's changes in one transaction. With WAL
// journaling that makes a crash or kill at any moment leave the last
// committed frame intact.
//
// Bad input never crashes and never destroys the player's data: a damaged
// file is renamed aside and replaced by a fresh store; a store that cannot be
// opened or written falls back to memory (logged) so the game goes on.
//
// One game per save: a store file is held with an OS lock on "<file>.lock"
// while it is open (the OS lets go when the process ends, even killed). A
// second copy of the game on the same save reads it but plays from memory,
// so it can never write over the first one's progress.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class StoreJournal;

class Prefs {
public:
    struct Value {
        enum class Type { Int, Float, String } type = Type::Int;
        int32_t i = 0;
        float f = 0.0f;
        std::string s;
    };

    // The store's layout, kept in PRAGMA user_version and bumped when it
    // changes. Older stores are upgraded at open, in one transaction, keeping
    // every value; a store from a newer version is read but never written.
    //   0  the `prefs` table without a recorded version
    //   1  the same table, version recorded
    //   2  plus a `meta` table naming the game version that last opened it
    static constexpr int kSchemaVersion = 2;

    // Opens or creates the store file, creating missing parent directories.
    // An empty path opens an in-memory store. Never returns null.
    static std::unique_ptr<Prefs> Open(const std::filesystem::path& path);

    // Where the store lives: `cliOverride` (--store PATH) when non-empty, else
    // $HORDEFALL_STORE, else $XDG_DATA_HOME/hordefall/prefs.db (an absolute
    // XDG_DATA_HOME only), else ~/.local/share/hordefall/prefs.db, else
    // prefs.db in the working directory when there is no home either.
    // `app` and `envPrefix` name the folder and the variable ($<envPrefix>STORE).
    static std::filesystem::path DefaultPath(const char* cliOverride, std::string_view app = "hordefall",
                                             std::string_view envPrefix = "HORDEFALL_");

    ~Prefs();  // commits pending writes, so a clean exit loses nothing
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    // A missing key, or one holding another type, reads as 0 / 0.0f / "".
    int32_t GetInt(std::string_view key) const;
    float GetFloat(std::string_view key) const;
    std::string GetString(std::string_view key) const;

    bool HasKey(std::string_view key) const;

    // What the game expects of one of its keys.
    struct KeyRule {
        std::string_view key;
        Value::Type type = Value::Type::Int;
        bool counter = false;  // an integer that cannot be negative
    };
    // Mends stored values that cannot be right, once after Open: a value
    // stored as another type that converts exactly ("500" as text, 500.0 for
    // an integer) takes the expected type, and a negative counter is reset to
    // 0, and so is a NaN or infinite float. Every repair is logged naming its
    // key and saved with the next Commit; a value that cannot be converted is
    // left alone (and logged). Keys without a rule keep what they hold.
    void Repair(const std::vector<KeyRule>& rules);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Setting a key to the value it holds (same type, same bits) is a no-op.
    // A key takes the type of the last Set.
    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    // Writes every change since the last successful Commit in one
    // transaction; does nothing when nothing changed. On failure the values
    // stay in memory and the next Commit retries; the error is logged once
    // per run of failures.
    void Commit();

    // Folds the WAL into the store file and empties it, so that a copy of the
    // folder is the store file alone and stays its size (the WAL otherwise
    // grows to megabytes before SQLite reuses it). False when it could not;
    // the WAL then stays as it was and nothing is lost. True in memory.
    bool Checkpoint();

    // Every key, sorted, for state dumps.
    std::vector<std::pair<std::string, Value>> All() const;

    // True when nothing reaches a file: opened with an empty path, or the
    // file could not be used (then Path() still names the file asked for).
    bool InMemory() const { return inMemory_; }
    // For the player, one short line when the save has a problem (not kept,
    // read-only, in use by another copy, moved aside, disk full); else empty.
    // Changes as commits fail and succeed again.
    std::string Notice() const;
    const std::filesystem::path& Path() const { return path_; }

    // Rows inserted, replaced or deleted in SQLite by successful Commits.
    uint64_t RowsWritten() const { return rowsWritten_; }
    // Changes not yet committed (keys set or deleted, or a DeleteAll).
    bool HasPendingWrites() const { return deleteAll_ || !dirty_.empty(); }

private:
    Prefs(std::filesystem::path path, bool inMemory);

    const Value* Find(std::string_view key) const;
    void Put(std::string_view key, Value value);
    bool TryCommit(std::string& error);
    void CloseDb();

    friend class PrefsOpener;

    std::filesystem::path path_;
    bool inMemory_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    std::map<std::string, Value, std::less<>> values_;
    std::set<std::string, std::less<>> dirty_;
    bool deleteAll_ = false;
    bool commitFailing_ = false;
    uint64_t rowsWritten_ = 0;
    // $HORDEFALL_STORE_JOURNAL: a record of every commit, for the kill loop.
    std::unique_ptr<StoreJournal> journal_;
    uint64_t commits_ = 0;
    int lockFd_ = -1;     // holds "<file>.lock" while the store is ours
    std::string notice_;  // the open's problem, for the player
};

}  // namespace engine

#include "platform/store/prefs.h"

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <limits>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/store/store_journal.h"

namespace engine {

namespace {
// A scene given no store keeps its values in memory of its own (tests, tools).
const bool kFallbackStoreRegistered = [] {
    Scene::SetFallbackStoreMaker([]() -> std::shared_ptr<Prefs> { return Prefs::Open({}); });
    return true;
}();
}  // namespace

namespace {

// Values of the `type` column.
constexpr int kTypeInt = 0;
constexpr int kTypeFloat = 1;
constexpr int kTypeString = 2;

// Opening may wait for another writer; a frame's Commit must not stall the
// frame, so it gives up quickly and retries next frame.
constexpr int kOpenBusyTimeoutMs = 250;
constexpr int kCommitBusyTimeoutMs = 5;

// WITHOUT ROWID: the key is the only lookup, so the table is the index.
// A float is kept as its 32-bit pattern in ival: SQLite turns a REAL -0.0
// into 0 and a NaN into NULL. fval holds the same float for people reading
// the file with the sqlite3 shell; it is never read back unless ival is gone.
constexpr const char* kCreateTable =
    "CREATE TABLE prefs("
    "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ival INTEGER, fval REAL, sval TEXT"
    ") WITHOUT ROWID";
constexpr const char* kSelectAll = "SELECT key, type, ival, fval, sval FROM prefs";
constexpr const char* kUpsert =
    "INSERT OR REPLACE INTO prefs(key, type, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5)";
constexpr const char* kRemove = "DELETE FROM prefs WHERE key = ?1";
// Since version 2: which game last opened the store, so that an older game
// that finds a newer store can say which one wrote it.
// IF NOT EXISTS: a store of this version that lost its meta table gets it back.
constexpr const char* kCreateMeta =
    "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY NOT NULL, value TEXT) WITHOUT ROWID";
constexpr const char* kSelectGameVersion = "SELECT value FROM meta WHERE key = 'game_version'";
constexpr const char* kUpsertGameVersion =
    "INSERT OR REPLACE INTO meta(key, value) VALUES('game_version', '" HF_VERSION "')";

bool IsCorruptCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string ErrorText(sqlite3* db, int rc) {
    if (db != nullptr && sqlite3_errcode(db) == rc) return sqlite3_errmsg(db);
    return sqlite3_errstr(rc);
}

// Finalizes on scope exit.
class Statement {
public:
    Statement() = default;
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int Prepare(sqlite3* db, const char* sql) { return sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    sqlite3_stmt* get() const { return stmt_; }
    sqlite3_stmt* release() { return std::exchange(stmt_, nullptr); }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Runs SQL that returns no rows we need.
int Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Runs SQL returning one integer (PRAGMA user_version, counts).
int QueryInt(sqlite3* db, const char* sql, int64_t& out) {
    Statement st;
    int rc = st.Prepare(db, sql);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(st.get());
    if (rc == SQLITE_ROW) {
        out = sqlite3_column_int64(st.get(), 0);
        return SQLITE_OK;
    }
    return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
}

int QueryText(sqlite3* db, const char* sql, std::string& out) {
    Statement st;
    int rc = st.Prepare(db, sql);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(st.get());
    if (rc == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
        out.assign(text != nullptr ? text : "", static_cast<size_t>(sqlite3_column_bytes(st.get(), 0)));
        return SQLITE_OK;
    }
    return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
}

// Brings a store to the current layout in one transaction: a fresh file
// (`from` < 0) gets every table; an older store keeps every row and gains
// what later versions added. On failure the file is left as it was.
int WriteLayout(sqlite3* db, int64_t from) {
    int rc = Exec(db, "BEGIN IMMEDIATE");
    if (rc == SQLITE_OK && from < 0) rc = Exec(db, kCreateTable);
    // 0 -> 1: the table was already the same; only the version was missing.
    if (rc == SQLITE_OK) rc = Exec(db, kCreateMeta);
    if (rc == SQLITE_OK) rc = Exec(db, kUpsertGameVersion);
    if (rc == SQLITE_OK) {
        const std::string setVersion = "PRAGMA user_version = " + std::to_string(Prefs::kSchemaVersion);
        rc = Exec(db, setVersion.c_str());
    }
    if (rc == SQLITE_OK) rc = Exec(db, "COMMIT");
    if (rc != SQLITE_OK && sqlite3_get_autocommit(db) == 0) Exec(db, "ROLLBACK");
    return rc;
}

bool SameValue(const Prefs::Value& a, const Prefs::Value& b) {
    if (a.type != b.type) return false;
    switch (a.type) {
        case Prefs::Value::Type::Int:
            return a.i == b.i;
        case Prefs::Value::Type::Float:
            return std::bit_cast<uint32_t>(a.f) == std::bit_cast<uint32_t>(b.f);
        case Prefs::Value::Type::String:
            return a.s == b.s;
    }
    return false;
}

std::string LocalStamp(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char out[32];
    std::strftime(out, sizeof out, format, &local);
    return out;
}

std::filesystem::path WithSuffix(const std::filesystem::path& p, std::string_view suffix) {
    std::filesystem::path out = p;
    out += std::string(suffix);
    return out;
}

bool Exists(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::symlink_status(p, ec).type() != std::filesystem::file_type::not_found && !ec;
}

// Past a file-size limit (ulimit -f) writes fail with EFBIG, which SQLite
// reports as a plain I/O error (and whose errno it may have lost by then).
// For the player it is a full disk and it is handled as one; the log says
// which limit it was.
std::string FileSizeLimitNote(int rc) {
    rlimit limit{};
    if ((rc & 0xff) != SQLITE_IOERR || getrlimit(RLIMIT_FSIZE, &limit) != 0 ||
        limit.rlim_cur == RLIM_INFINITY)
        return {};
    return " (a file size limit of " + std::to_string(limit.rlim_cur / 1024) +
           " KiB is in force: handled as a full disk)";
}

// A key as shown in a warning: control bytes escaped, long keys cut.
std::string ShownKey(std::string_view key) {
    static const char kHex[] = "0123456789abcdef";
    constexpr size_t kMax = 40;
    std::string out = "\"";
    for (size_t i = 0; i < key.size() && i < kMax; ++i) {
        const auto u = static_cast<unsigned char>(key[i]);
        if (u < 0x20 || u == 0x7f || u == '"' || u == '\\')
            out += std::string("\\x") + kHex[u >> 4] + kHex[u & 15];
        else
            out += key[i];
    }
    if (key.size() > kMax) out += "...";
    return out + "\"";
}

// Takes the lock that makes a store file one game's. Returns the held
// descriptor, -1 when there is no lock to take (the folder cannot hold the
// lock file, or its file system has no locks: the other checks decide), or
// -2 when another process holds it.
int LockStore(const std::filesystem::path& file) {
#ifdef __EMSCRIPTEN__
    (void)file;
    return -1;  // one page, one game
#else
    const std::string lockFile = file.string() + ".lock";
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? -2 : -1;
    }
    return fd;
#endif
}

// What the player is told when the save cannot be used, unless more is known.
constexpr const char* kNotSaved = "Progress is not saved this time: the save cannot be used.";

// Renames a damaged store and its WAL and shared-memory files to
// "<name>.corrupt-<stamp>[.<n>]" (+ "-wal", "-shm", so SQLite finds them
// together if someone wants to salvage it).
bool MoveAside(const std::filesystem::path& file, std::filesystem::path& aside, std::string& error) {
    const std::filesystem::path base = WithSuffix(file, ".corrupt-" + LocalStamp("%Y%m%d-%H%M%S"));
    aside = base;
    for (int n = 1; Exists(aside) || Exists(WithSuffix(aside, "-wal")) || Exists(WithSuffix(aside, "-shm"));
         ++n) {
        aside = WithSuffix(WithSuffix(base, "."), std::to_string(n));
    }
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    for (const char* extra : {"-wal", "-shm"}) {
        const auto from = WithSuffix(file, extra);
        if (!Exists(from)) continue;
        std::filesystem::rename(from, WithSuffix(aside, extra), ec);
        // A WAL left behind would be replayed into the fresh store.
        if (ec) {
            error = "moved the store but not " + from.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

}  // namespace

// Open's steps, kept out of the header. One attempt opens one SQLite file.
class PrefsOpener {
public:
    enum class Status { Ok, Corrupt, Failed };

    struct Attempt {
        Status status = Status::Ok;
        std::string why;
        sqlite3* db = nullptr;
        sqlite3_stmt* upsert = nullptr;
        sqlite3_stmt* remove = nullptr;
        std::map<std::string, Prefs::Value, std::less<>> values;
        bool unreadable = false;  // SQLite could not even read it (no lock or shared memory possible)

        Attempt() = default;
        Attempt(const Attempt&) = delete;
        Attempt& operator=(const Attempt&) = delete;
        ~Attempt() {
            sqlite3_finalize(upsert);
            sqlite3_finalize(remove);
            if (db != nullptr) sqlite3_close_v2(db);
        }
    };

    static std::unique_ptr<Prefs> Open(const std::filesystem::path& path);

private:
    static void Try(const std::filesystem::path& path, Attempt& a);
    static bool Fail(Attempt& a, int rc, std::string_view doing);
    static bool Load(Attempt& a);
    static void ReadAsItStands(const std::filesystem::path& path, Attempt& a);
    static void ReadInUse(const std::filesystem::path& path, Attempt& a);
    static std::unique_ptr<Prefs> InMemory(const std::filesystem::path& path, std::string_view why,
                                           std::map<std::string, Prefs::Value, std::less<>> values,
                                           std::string notice = kNotSaved);
};

// Records why an attempt stopped; true so callers can `return Fail(...)`.
bool PrefsOpener::Fail(Attempt& a, int rc, std::string_view doing) {
    a.status = IsCorruptCode(rc) ? Status::Corrupt : Status::Failed;
    a.why = std::string(doing) + ": " + ErrorText(a.db, rc);
    a.why += FileSizeLimitNote(rc);
    return true;
}

bool PrefsOpener::Load(Attempt& a) {
    Statement st;
    int rc = st.Prepare(a.db, kSelectAll);
    if (rc != SQLITE_OK) {
        // A table by our name without our columns is someone else's.
        a.status = IsCorruptCode(rc) ? Status::Corrupt : Status::Failed;
        a.why = "not a Hordefall store (" + ErrorText(a.db, rc) + ")";
        return false;
    }
    int skipped = 0;
    std::string skippedKeys;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        sqlite3_stmt* s = st.get();
        // Asked before the text: reading a blob as text changes its type.
        const bool textKey = sqlite3_column_type(s, 0) == SQLITE_TEXT;
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        std::string key(keyText != nullptr ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(s, 0)));
        auto skip = [&](std::string_view why) {
            constexpr int kNamed = 8;  // a file full of junk needs no list of it all
            if (++skipped <= kNamed)
                skippedKeys += (skipped > 1 ? ", " : ": ") + ShownKey(key) + " (" + std::string(why) + ")";
            else if (skipped == kNamed + 1)
                skippedKeys += ", ...";
        };
        // We only write text keys. A blob or number that reads as the same
        // text is another row to SQLite, and would shadow what we save.
        if (!textKey) {
            skip("a key that is not text");
            continue;
        }
        Prefs::Value v;
        const int64_t ival = sqlite3_column_int64(s, 2);
        const bool hasIval = sqlite3_column_type(s, 2) == SQLITE_INTEGER;
        switch (sqlite3_column_int(s, 1)) {
            case kTypeInt:
                if (!hasIval || ival < std::numeric_limits<int32_t>::min() ||
                    ival > std::numeric_limits<int32_t>::max()) {
                    skip(hasIval ? "an integer out of range" : "an integer without its value");
                    continue;
                }
                v.type = Prefs::Value::Type::Int;
                v.i = static_cast<int32_t>(ival);
                break;
            case kTypeFloat:
                v.type = Prefs::Value::Type::Float;
                if (hasIval && ival >= 0 && ival <= std::numeric_limits<uint32_t>::max()) {
                    v.f = std::bit_cast<float>(static_cast<uint32_t>(ival));
                } else if (sqlite3_column_type(s, 3) == SQLITE_FLOAT) {
                    v.f = static_cast<float>(sqlite3_column_double(s, 3));
                } else {
                    skip("a float without its value");
                    continue;
                }
                break;
            case kTypeString: {
                v.type = Prefs::Value::Type::String;
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 4));
                if (text != nullptr) v.s.assign(text, static_cast<size_t>(sqlite3_column_bytes(s, 4)));
                break;
            }
            default:
                skip("an unknown type");
                continue;
        }
        a.values.insert_or_assign(std::move(key), std::move(v));
    }
    if (rc != SQLITE_DONE) {
        Fail(a, rc, "reading the keys");
        a.values.clear();
        return false;
    }
    if (skipped > 0) {
        Log::Warning("prefs: ignored " + std::to_string(skipped) + " unreadable row(s) in " +
                     sqlite3_db_filename(a.db, "main") + skippedKeys);
    }
    return true;
}

void PrefsOpener::Try(const std::filesystem::path& path, Attempt& a) {
    int rc = sqlite3_open_v2(path.c_str(), &a.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        Fail(a, rc, "opening");
        return;
    }
    sqlite3_extended_result_codes(a.db, 1);
    sqlite3_busy_timeout(a.db, kOpenBusyTimeoutMs);
    // Closing the last connection normally checkpoints the WAL into the file
    // and deletes it. For a file we end up not using (damaged, foreign) that
    // would alter or destroy what we mean to keep, so only a healthy store
    // turns it back on when it closes.
    sqlite3_db_config(a.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // Read everything first, so that a store we may not write is still shown.
    int64_t version = 0;
    rc = QueryInt(a.db, "PRAGMA user_version", version);
    if (rc != SQLITE_OK) {
        Fail(a, rc, "reading the schema version");
        a.unreadable = a.status == Status::Failed;
        return;
    }
    std::string check;
    // The full check: quick_check misses keys out of order, and a key we
    // cannot find again would be saved twice and come back stale.
    rc = QueryText(a.db, "PRAGMA integrity_check", check);
    if (rc != SQLITE_OK) {
        Fail(a, rc, "checking integrity");
        return;
    }
    if (check != "ok") {
        a.status = Status::Corrupt;
        a.why = "integrity check failed: " + check;
        return;
    }
    int64_t ourTable = 0;
    int64_t objects = 0;
    rc = QueryInt(a.db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'",
                  ourTable);
    if (rc == SQLITE_OK) {
        rc = QueryInt(a.db, "SELECT count(*) FROM sqlite_schema WHERE name NOT LIKE 'sqlite_%'", objects);
    }
    if (rc != SQLITE_OK) {
        Fail(a, rc, "reading the schema");
        return;
    }
    const bool fresh = version == 0 && objects == 0;
    if (!fresh) {
        // Version 0 is our table from before versions were recorded; it
        // counts as ours only when it is alone in its file.
        if (ourTable == 0 || version < 0 || (version == 0 && objects != 1)) {
            // Valid SQLite, but another program's file: leave it alone.
            a.status = Status::Failed;
            a.why = "it is an SQLite database but not a Hordefall store";
            return;
        }
        if (version > Prefs::kSchemaVersion) {
            // Show what we can read, but never write a layout we do not know.
            Load(a);
            std::string writer;
            if (QueryText(a.db, kSelectGameVersion, writer) != SQLITE_OK || writer.empty())
                writer = "a newer version";
            else
                writer = "Hordefall " + writer + ", a newer version";
            a.status = Status::Failed;
            a.why = "it was written by " + writer + " of the game (store version " + std::to_string(version) +
                    ", this game reads up to " + std::to_string(Prefs::kSchemaVersion) +
                    "); it is read but left untouched";
            return;
        }
        if (!Load(a)) return;
    }

    if (sqlite3_db_readonly(a.db, "main") == 1) {
        a.status = Status::Failed;
        a.why = "the file is read-only";
        return;
    }
    std::string mode;
    rc = QueryText(a.db, "PRAGMA journal_mode=WAL", mode);
    if (rc != SQLITE_OK) {
        Fail(a, rc, "switching to WAL");
        return;
    }
    if (mode != "wal") {
        a.status = Status::Failed;
        a.why = "the file system does not support WAL journaling (journal mode " + mode + ")";
        return;
    }
    rc = Exec(a.db, "PRAGMA synchronous=NORMAL");
    if (rc != SQLITE_OK) {
        Fail(a, rc, "setting synchronous mode");
        return;
    }
    std::string lastGame;
    if (!fresh && version == Prefs::kSchemaVersion) QueryText(a.db, kSelectGameVersion, lastGame);
    if (fresh || version < Prefs::kSchemaVersion || lastGame != HF_VERSION) {
        rc = WriteLayout(a.db, fresh ? -1 : version);
        if (rc != SQLITE_OK) {
            // An older store we cannot upgrade is still shown, from memory.
            Fail(a, rc, fresh ? "creating the table" : "upgrading the store");
            return;
        }
        if (!fresh && version < Prefs::kSchemaVersion) {
            Log::Info("prefs: upgraded store " + std::string(sqlite3_db_filename(a.db, "main")) +
                      " from version " + std::to_string(version) + " to " +
                      std::to_string(Prefs::kSchemaVersion));
        }
    }
    Statement upsert;
    Statement remove;
    rc = upsert.Prepare(a.db, kUpsert);
    if (rc == SQLITE_OK) rc = remove.Prepare(a.db, kRemove);
    if (rc != SQLITE_OK) {
        Fail(a, rc, "preparing statements");
        return;
    }
    a.upsert = upsert.release();
    a.remove = remove.release();
    sqlite3_busy_timeout(a.db, kCommitBusyTimeoutMs);
    a.status = Status::Ok;
}

// A WAL store in a folder we may not write cannot be opened normally (SQLite
// needs its shared-memory file there). Read the file as it stands, without
// locks, so the player still sees the save while nothing is written.
void PrefsOpener::ReadAsItStands(const std::filesystem::path& path, Attempt& a) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const char c : path.string()) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '?' || c == '#' || c == '%' || u < 0x21 || u >= 0x7f) {
            uri += '%';
            uri += kHex[u >> 4];
            uri += kHex[u & 15];
        } else {
            uri += c;
        }
    }
    uri += "?immutable=1";
    Attempt peek;
    if (sqlite3_open_v2(uri.c_str(), &peek.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK)
        return;
    int64_t version = 0;
    std::string check;
    if (QueryInt(peek.db, "PRAGMA user_version", version) != SQLITE_OK || version <= 0) return;
    if (QueryText(peek.db, "PRAGMA integrity_check", check) != SQLITE_OK || check != "ok") return;
    if (Load(peek)) a.values = std::move(peek.values);
}

// Another copy of the game has the store: read what it has committed so
// far (WAL included) without writing a byte, not even a lock of our own.
void PrefsOpener::ReadInUse(const std::filesystem::path& path, Attempt& a) {
    Attempt peek;
    int64_t version = 0;
    if (sqlite3_open_v2(path.c_str(), &peek.db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(peek.db, kOpenBusyTimeoutMs);
        if (QueryInt(peek.db, "PRAGMA user_version", version) == SQLITE_OK && version > 0 && Load(peek)) {
            a.values = std::move(peek.values);
            return;
        }
    }
    ReadAsItStands(path, a);
}

std::unique_ptr<Prefs> PrefsOpener::InMemory(const std::filesystem::path& path, std::string_view why,
                                             std::map<std::string, Prefs::Value, std::less<>> values,
                                             std::string notice) {
    std::unique_ptr<Prefs> prefs(new Prefs(path, true));
    if (!path.empty()) {
        Log::Warning("prefs: cannot use store " + path.string() + " (" + std::string(why) +
                     "); progress will not be saved this run");
        prefs->notice_ = std::move(notice);
    }
    prefs->values_ = std::move(values);
    return prefs;
}

std::unique_ptr<Prefs> PrefsOpener::Open(const std::filesystem::path& path) {
    if (path.empty()) return InMemory(path, {}, {});

    std::error_code ec;
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec)
            return InMemory(path, "cannot create " + path.parent_path().string() + ": " + ec.message(), {});
    }
    if (std::filesystem::is_directory(path, ec)) return InMemory(path, "the path is a directory", {});

    // Before anything reads or writes: two games on one save would each
    // write back their own progress over the other's.
    const int lock = LockStore(path);
    if (lock == -2) {
        Attempt a;
        ReadInUse(path, a);
        return InMemory(path, "another copy of the game is using it", std::move(a.values),
                        "Another copy of the game is using this save: progress is not saved here.");
    }
    struct LockGuard {
        int fd;
        ~LockGuard() {
            if (fd >= 0) ::close(fd);
        }
    } held{lock};

    std::string movedAside;
    for (int round = 0;; ++round) {
        Attempt a;
        Try(path, a);
        if (a.status == Status::Ok) {
            std::unique_ptr<Prefs> prefs(new Prefs(path, false));
            prefs->db_ = std::exchange(a.db, nullptr);
            prefs->upsert_ = std::exchange(a.upsert, nullptr);
            prefs->remove_ = std::exchange(a.remove, nullptr);
            prefs->values_ = std::move(a.values);
            prefs->journal_ = StoreJournal::FromEnvironment();
            prefs->lockFd_ = std::exchange(held.fd, -1);
            if (!movedAside.empty()) {
                prefs->notice_ =
                    "The save was damaged: it was put aside as " + movedAside + " and a new one started.";
            }
            return prefs;
        }
        if (a.status == Status::Failed && a.unreadable) ReadAsItStands(path, a);
        if (a.status == Status::Failed || round > 0) {
            std::string notice = kNotSaved;
            if (a.why.find("newer version") != std::string::npos)
                notice = "This save is from a newer version of the game: progress is not saved.";
            else if (a.why.find("read-only") != std::string::npos || a.unreadable)
                notice = "The save is read-only: progress is not saved.";
            return InMemory(path, a.why, std::move(a.values), std::move(notice));
        }
        // Damaged: close it, keep it for salvage under another name, start over.
        sqlite3_close_v2(std::exchange(a.db, nullptr));
        std::filesystem::path aside;
        std::string moveError;
        if (!MoveAside(path, aside, moveError)) {
            Log::Error("prefs: store " + path.string() + " is damaged (" + a.why +
                       ") and could not be moved aside (" + moveError + ")");
            return InMemory(path, "it is damaged", {}, "The save is damaged: progress is not saved.");
        }
        Log::Error("prefs: store " + path.string() + " is damaged (" + a.why + "); moved it to " +
                   aside.string() + " and started a fresh store");
        movedAside = aside.filename().string();
    }
}

std::unique_ptr<Prefs> Prefs::Open(const std::filesystem::path& path) {
    return PrefsOpener::Open(path);
}

std::filesystem::path Prefs::DefaultPath(const char* cliOverride, std::string_view app,
                                         std::string_view envPrefix) {
    if (cliOverride != nullptr && cliOverride[0] != '\0') return cliOverride;
    const std::string variable = std::string(envPrefix) + "STORE";
    if (const char* env = std::getenv(variable.c_str()); env != nullptr && env[0] != '\0') return env;
    const std::filesystem::path tail = std::filesystem::path(app) / "prefs.db";
    // The XDG base directory rules say to ignore a relative value.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        return std::filesystem::path(xdg) / tail;
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        return std::filesystem::path(home) / ".local" / "share" / tail;
    }
    return "prefs.db";
}

Prefs::Prefs(std::filesystem::path path, bool inMemory) : path_(std::move(path)), inMemory_(inMemory) {}

Prefs::~Prefs() {
    if (HasPendingWrites()) Commit();
    if (HasPendingWrites()) {
        Log::Error("prefs: " + std::to_string(dirty_.size() + (deleteAll_ ? 1 : 0)) +
                   " unsaved change(s) to " + path_.string() + " are lost");
    }
    CloseDb();
    if (lockFd_ >= 0) ::close(lockFd_);  // only now may another copy have the save
}

void Prefs::CloseDb() {
    sqlite3_finalize(std::exchange(upsert_, nullptr));
    sqlite3_finalize(std::exchange(remove_, nullptr));
    if (db_ == nullptr) return;
    // Fold the WAL back into the file and remove it on a clean exit.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    sqlite3_close_v2(std::exchange(db_, nullptr));
}

const Prefs::Value* Prefs::Find(std::string_view key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

int32_t Prefs::GetInt(std::string_view key) const {
    const Value* v = Find(key);
    return v != nullptr && v->type == Value::Type::Int ? v->i : 0;
}

float Prefs::GetFloat(std::string_view key) const {
    const Value* v = Find(key);
    return v != nullptr && v->type == Value::Type::Float ? v->f : 0.0f;
}

std::string Prefs::GetString(std::string_view key) const {
    const Value* v = Find(key);
    return v != nullptr && v->type == Value::Type::String ? v->s : std::string();
}

bool Prefs::HasKey(std::string_view key) const {
    return Find(key) != nullptr;
}

void Prefs::Put(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (SameValue(it->second, value)) return;
        it->second = std::move(value);
    } else {
        values_.emplace(std::string(key), std::move(value));
    }
    if (dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
}

void Prefs::SetInt(std::string_view key, int32_t value) {
    Value v;
    v.type = Value::Type::Int;
    v.i = value;
    Put(key, std::move(v));
}

void Prefs::SetFloat(std::string_view key, float value) {
    Value v;
    v.type = Value::Type::Float;
    v.f = value;
    Put(key, std::move(v));
}

void Prefs::SetString(std::string_view key, std::string_view value) {
    Value v;
    v.type = Value::Type::String;
    v.s = std::string(value);
    Put(key, std::move(v));
}

void Prefs::DeleteKey(std::string_view key) {
    const auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    if (dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
}

void Prefs::DeleteAll() {
    // Also clears rows that were unreadable at open and so are not in memory.
    values_.clear();
    dirty_.clear();
    deleteAll_ = true;
}

bool Prefs::TryCommit(std::string& error) {
    uint64_t rows = 0;
    auto fail = [&](int rc, std::string_view doing) {
        error = std::string(doing) + ": " + ErrorText(db_, rc);
        error += FileSizeLimitNote(rc);
        if (sqlite3_get_autocommit(db_) == 0) Exec(db_, "ROLLBACK");
        return false;
    };
    int rc = Exec(db_, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return fail(rc, "starting the transaction");
    if (deleteAll_) {
        rc = Exec(db_, "DELETE FROM prefs");
        if (rc != SQLITE_OK) return fail(rc, "deleting all keys");
        rows += static_cast<uint64_t>(sqlite3_changes(db_));
    }
    for (const std::string& key : dirty_) {
        const auto it = values_.find(key);
        sqlite3_stmt* st = it != values_.end() ? upsert_ : remove_;
        // SQLITE_STATIC: the key and string outlive the step; reset follows.
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (it != values_.end()) {
            const Value& v = it->second;
            switch (v.type) {
                case Value::Type::Int:
                    sqlite3_bind_int(st, 2, kTypeInt);
                    sqlite3_bind_int64(st, 3, v.i);
                    sqlite3_bind_null(st, 4);
                    sqlite3_bind_null(st, 5);
                    break;
                case Value::Type::Float:
                    sqlite3_bind_int(st, 2, kTypeFloat);
                    sqlite3_bind_int64(st, 3, std::bit_cast<uint32_t>(v.f));
                    sqlite3_bind_double(st, 4, static_cast<double>(v.f));
                    sqlite3_bind_null(st, 5);
                    break;
                case Value::Type::String:
                    sqlite3_bind_int(st, 2, kTypeString);
                    sqlite3_bind_null(st, 3);
                    sqlite3_bind_null(st, 4);
                    sqlite3_bind_text(st, 5, v.s.data(), static_cast<int>(v.s.size()), SQLITE_STATIC);
                    break;
            }
        }
        rc = sqlite3_step(st);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (rc != SQLITE_DONE) return fail(rc, "writing key " + key);
        rows += static_cast<uint64_t>(sqlite3_changes(db_));
    }
    rc = Exec(db_, "COMMIT");
    if (rc != SQLITE_OK) return fail(rc, "committing");
    rowsWritten_ += rows;
    return true;
}

void Prefs::Commit() {
    if (!HasPendingWrites()) return;
    if (db_ != nullptr) {
        std::string error;
        const uint64_t commit = ++commits_;
        if (journal_) {
            std::vector<StoreJournal::Change> changes;
            for (const std::string& key : dirty_) changes.emplace_back(key, Find(key));
            journal_->Begin(commit, deleteAll_, changes);
        }
        const bool ok = TryCommit(error);
        if (journal_) journal_->End(commit, ok);
        if (!ok) {
            if (!commitFailing_) {
                Log::Error("prefs: could not save to " + path_.string() + " (" + error +
                           "); keeping the values in memory and retrying every frame");
                commitFailing_ = true;
            }
            return;
        }
        if (commitFailing_) {
            Log::Info("prefs: saving to " + path_.string() + " works again");
            commitFailing_ = false;
        }
    }
    dirty_.clear();
    deleteAll_ = false;
}

bool Prefs::Checkpoint() {
    if (db_ == nullptr) return true;
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc == SQLITE_OK) return true;
    Log::Debug("prefs: checkpoint of " + path_.string() + " failed: " + ErrorText(db_, rc));
    return false;
}

std::vector<std::pair<std::string, Prefs::Value>> Prefs::All() const {
    return {values_.begin(), values_.end()};
}

}  // namespace engine

namespace engine {

std::string Prefs::Notice() const {
    if (commitFailing_)
        return "The save cannot be written (disk full?): progress is kept until there is room.";
    return notice_;
}

namespace {

const char* TypeName(Prefs::Value::Type t) {
    switch (t) {
        case Prefs::Value::Type::Int:
            return "an integer";
        case Prefs::Value::Type::Float:
            return "a float";
        case Prefs::Value::Type::String:
            return "a text";
    }
    return "?";
}

std::string Shown(const Prefs::Value& v) {
    switch (v.type) {
        case Prefs::Value::Type::Int:
            return std::to_string(v.i);
        case Prefs::Value::Type::Float: {
            char out[32];
            const auto r = std::to_chars(out, out + sizeof out, v.f);
            return std::string(out, r.ptr);
        }
        case Prefs::Value::Type::String:
            return ShownKey(v.s);
    }
    return {};
}

// `v` as `type` when that loses nothing; else nothing.
std::optional<Prefs::Value> ConvertedExactly(const Prefs::Value& v, Prefs::Value::Type type) {
    using Type = Prefs::Value::Type;
    Prefs::Value out;
    out.type = type;
    const std::string_view text = v.s;
    switch (type) {
        case Type::Int:
            if (v.type == Type::Float) {
                const double d = v.f;
                if (!(d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max()) ||
                    std::trunc(d) != d)
                    return std::nullopt;
                out.i = static_cast<int32_t>(d);
                return out;
            }
            if (v.type == Type::String) {
                const auto r = std::from_chars(text.data(), text.data() + text.size(), out.i);
                if (r.ec != std::errc() || r.ptr != text.data() + text.size() || text.empty())
                    return std::nullopt;
                return out;
            }
            return std::nullopt;
        case Type::Float:
            if (v.type == Type::Int) {
                out.f = static_cast<float>(v.i);
                if (static_cast<double>(out.f) != static_cast<double>(v.i)) return std::nullopt;
                return out;
            }
            if (v.type == Type::String) {
                const auto r = std::from_chars(text.data(), text.data() + text.size(), out.f);
                if (r.ec != std::errc() || r.ptr != text.data() + text.size() || text.empty() ||
                    !std::isfinite(out.f))
                    return std::nullopt;
                return out;
            }
            return std::nullopt;
        case Type::String:
            if (v.type == Type::Int) {
                out.s = std::to_string(v.i);
                return out;
            }
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

void Prefs::Repair(const std::vector<KeyRule>& rules) {
    for (const KeyRule& rule : rules) {
        const auto it = values_.find(rule.key);
        if (it == values_.end()) continue;
        Value& value = it->second;
        const std::string key = ShownKey(rule.key);
        if (value.type != rule.type) {
            const std::optional<Value> converted = ConvertedExactly(value, rule.type);
            if (!converted) {
                Log::Warning("prefs: key " + key + " holds " + TypeName(value.type) + " (" + Shown(value) +
                             "), not " + TypeName(rule.type) + "; it reads as empty until the game sets it");
                continue;
            }
            Log::Warning("prefs: key " + key + " held " + TypeName(value.type) + " (" + Shown(value) +
                         "); converted to " + TypeName(rule.type));
            value = *converted;
            dirty_.insert(std::string(rule.key));
        }
        if (value.type == Value::Type::Float && !std::isfinite(value.f)) {
            Log::Warning("prefs: key " + key + " held " +
                         (std::isnan(value.f) ? "NaN" : "an infinite value") + "; reset to 0");
            value.f = 0.0f;
            dirty_.insert(std::string(rule.key));
        }
        if (rule.counter && value.type == Value::Type::Int && value.i < 0) {
            Log::Warning("prefs: key " + key + " held " + std::to_string(value.i) +
                         ", which a counter cannot; reset to 0");
            value.i = 0;
            dirty_.insert(std::string(rule.key));
        }
    }
}

}  // namespace engine

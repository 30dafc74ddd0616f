/*
 * Loads what a killed game left in its SQLite store and judges it against the replayed journal.
 * ReadStoreFile gathers the integrity text, the decoded rows and the first failure into a
 * StoreFile. Check takes that together with the replay and turns it into a Verdict. An error may
 * leave the rows half read, so Check returns on a missing file, an error or a bad integrity text
 * before it compares a value. The comparison is exact, and the text helpers serve the messages
 * that explain a mismatch.
 */
#include "store_check.h"

#include <bit>
#include <cstdint>
#include <set>

#include <sqlite3.h>

namespace killloop {

namespace {

using Value = engine::Prefs::Value;

bool Same(const Value& a, const Value& b) {
    if (a.type != b.type) return false;
    switch (a.type) {
        case Value::Type::Int: return a.i == b.i;
        // Compares the bits, so a NaN equals the same NaN, while 0.0 and -0.0 count as different.
        // A plain == would give the opposite answer in both cases.
        case Value::Type::Float: return std::bit_cast<uint32_t>(a.f) == std::bit_cast<uint32_t>(b.f);
        case Value::Type::String: return a.s == b.s;
    }
    return false;
}

bool Same(const Values& a, const Values& b) {
    if (a.size() != b.size()) return false;
    // Walking both in step relies on equal key sets iterating in the same order. The size check
    // above keeps j from running past its end.
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i->first != j->first || !Same(i->second, j->second)) return false;
    return true;
}

// The unquoted word cannot be confused with a stored string, because Show puts strings in quotes.
std::string ShowIn(const Values& values, const std::string& key) {
    const auto it = values.find(key);
    return it == values.end() ? "missing" : Show(it->second);
}

std::string Text(sqlite3_stmt* st, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    // The byte count is asked for after the text, so it is the length of the UTF-8 form, and a
    // string with an embedded zero byte keeps its full length. SQL NULL becomes an empty string.
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(st, column))) : std::string();
}

// One row as the store writes it: type 0 int in ival, 1 float as its bits in
// ival, 2 string in sval. Anything else is reported, not skipped.
bool DecodeRow(sqlite3_stmt* st, Value& v, std::string& why) {
    const int type = sqlite3_column_int(st, 1);
    // SQLite turns a NULL or a text into 0 when asked for an integer, so the column's own type is
    // checked first. Otherwise a row without a value would pass for a stored 0.
    const bool hasIval = sqlite3_column_type(st, 2) == SQLITE_INTEGER;
    const int64_t ival = sqlite3_column_int64(st, 2);
    // The range is checked before narrowing: 2147483648 in an int row is refused instead of
    // wrapping to a negative number.
    if (type == 0 && hasIval && ival >= INT32_MIN && ival <= INT32_MAX) {
        v.type = Value::Type::Int;
        v.i = static_cast<int32_t>(ival);
    } else if (type == 1 && hasIval && ival >= 0 && ival <= UINT32_MAX) {
        v.type = Value::Type::Float;
        // The integer is the float's bit pattern, not its value: 1065353216 (0x3F800000) decodes
        // to 1.0.
        v.f = std::bit_cast<float>(static_cast<uint32_t>(ival));
    } else if (type == 2 && sqlite3_column_type(st, 4) == SQLITE_TEXT) {
        v.type = Value::Type::String;
        v.s = Text(st, 4);
    } else {
        why = "a row of type " + std::to_string(type) + " with an unreadable value";
        return false;
    }
    return true;
}

}  // namespace

std::string Show(const Value& v) {
    switch (v.type) {
        case Value::Type::Int: return std::to_string(v.i);
        case Value::Type::Float: return std::to_string(v.f) + "f";
        case Value::Type::String: return "\"" + v.s + "\"";
    }
    return "?";
}

StoreFile ReadStoreFile(const std::filesystem::path& path) {
    StoreFile out;
    std::error_code ec;
    out.exists = std::filesystem::exists(path, ec);
    if (!out.exists) return out;
    sqlite3* db = nullptr;
    // Every return after this point goes through here, so the connection is closed on each path.
    // Callers pass the message as a string of its own, since the text from sqlite3_errmsg belongs
    // to the connection and must be copied before the close.
    auto finish = [&](std::string error) {
        out.error = std::move(error);
        sqlite3_close_v2(db);
        return out;
    };
    // Read-write: reading a write-ahead log needs its shared-memory index.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return finish(std::string("cannot open: ") + sqlite3_errmsg(db));
    // When the last connection closes, SQLite normally copies the write-ahead log into the
    // database and deletes it. This check would then have done the recovery that the game's next
    // start is meant to do.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db, 2000);

    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK)
        return finish(std::string("integrity_check: ") + sqlite3_errmsg(db));
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        // A whole database gives the single row "ok". Several problems come as several rows and
        // are joined, so the text equals "ok" only in the good case.
        if (!out.integrity.empty()) out.integrity += "; ";
        out.integrity += Text(st, 0);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return finish(std::string("integrity_check: ") + sqlite3_errmsg(db));

    // A file without the table: the game died while creating it.
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'prefs'", -1, &st, nullptr) !=
        SQLITE_OK)
        return finish(std::string("schema: ") + sqlite3_errmsg(db));
    rc = sqlite3_step(st);
    const bool hasTable = rc == SQLITE_ROW && sqlite3_column_int(st, 0) == 1;
    sqlite3_finalize(st);
    // A failed query is an error, never "no table": that would pass for an empty store.
    if (rc != SQLITE_ROW) return finish(std::string("schema: ") + sqlite3_errstr(rc));
    // No error and no values: Check accepts this if the journal has no committed values either, or
    // if its open commit is empty.
    if (!hasTable) return finish("");

    // DecodeRow picks the columns by position (type 1, ival 2, sval 4), so this order must change
    // together with it.
    if (sqlite3_prepare_v2(db, "SELECT key, type, ival, fval, sval FROM prefs", -1, &st, nullptr) != SQLITE_OK)
        return finish(std::string("reading: ") + sqlite3_errmsg(db));
    std::string why;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        Value v;
        const std::string key = Text(st, 0);
        if (!DecodeRow(st, v, why)) {
            why = "key " + key + ": " + why;
            break;
        }
        out.values.insert_or_assign(key, std::move(v));
    }
    sqlite3_finalize(st);
    // Tested before rc, because a row that failed to decode leaves the loop with rc still at
    // SQLITE_ROW.
    if (!why.empty()) return finish(why);
    if (rc != SQLITE_DONE) return finish(std::string("reading: ") + sqlite3_errmsg(db));
    return finish("");
}

Verdict Check(const StoreFile& file, const engine::StoreJournal::Replay& journal,
              const std::vector<std::string>& rising) {
    Verdict v;
    if (!file.exists) {
        // A missing file is fine as long as no values were committed; after that it means lost
        // data.
        v.ok = journal.committed.empty();
        if (!v.ok) v.problem = "the store file is gone";
        return v;
    }
    if (!file.error.empty()) {
        v.problem = "the store does not open: " + file.error;
        return v;
    }
    if (file.integrity != "ok") {
        v.problem = "integrity_check says: " + file.integrity;
        return v;
    }
    // Runs before the comparisons, and a problem found here blocks both of them, so a file that
    // matches the open commit still fails if a counter fell. With coins committed at 120 and 110
    // in the file, the text is "coins went back from 120 to 110; ".
    for (const std::string& key : rising) {
        const auto had = journal.committed.find(key);
        const auto has = file.values.find(key);
        if (had == journal.committed.end()) continue;
        if (has == file.values.end() || has->second.type != Value::Type::Int ||
            (had->second.type == Value::Type::Int && has->second.i < had->second.i))
            v.problem += key + " went back from " + Show(had->second) + " to " + ShowIn(file.values, key) + "; ";
    }
    if (v.problem.empty() && Same(file.values, journal.committed)) {
        v.ok = true;
        return v;
    }
    // A commit cut off by the kill may have landed completely or not at all, and both are
    // accepted. A mixture of the two states matches neither and falls through to the report.
    if (v.problem.empty() && journal.open && Same(file.values, *journal.open)) {
        v.ok = v.openLanded = true;
        return v;
    }
    // The union of the keys lets the report also name a key that exists in just one of the states.
    std::set<std::string> keys;
    for (const Values* m : {&file.values, &journal.committed}) for (const auto& [k, _] : *m) keys.insert(k);
    if (journal.open) for (const auto& [k, _] : *journal.open) keys.insert(k);
    v.problem += "the store holds no committed frame:";
    for (const std::string& k : keys) {
        const std::string now = ShowIn(file.values, k);
        const std::string last = ShowIn(journal.committed, k);
        const std::string open = journal.open ? ShowIn(*journal.open, k) : last;
        // A key is left out only if it agrees with both states. With 5 in the file, 5 committed
        // and 7 in flight it is listed, which shows which side of a mixed state each key came
        // from. Without an open commit, `open` equals `last` and the second test changes nothing.
        if (now == last && now == open) continue;
        v.problem += " " + k + " is " + now + " (last commit " + last;
        if (journal.open) v.problem += ", commit in flight " + open;
        v.problem += ");";
    }
    return v;
}

}  // namespace killloop

// Stored values of the wrong type or size: the fuzzer writes rows of any
// SQLite type into a store's table (and any schema version), then the store
// opens it. Nothing may crash, a value read must read back the same after
// a commit and a reopen, and a file we may not write stays byte for byte.
#include <sqlite3.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/log.h"
#include "platform/store/prefs.h"
#include "shared/stored_keys.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Hands out the fuzzer's bytes as small values; zeros once it runs dry.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Empty() const { return at_ >= size_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    int64_t Wide() {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v = v << 8 | Byte();
        return static_cast<int64_t>(v);
    }
    std::string Text() {
        const size_t n = Byte() % 24;
        std::string s;
        for (size_t i = 0; i < n; ++i) s += static_cast<char>(Byte());
        return s;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

void Bind(sqlite3_stmt* st, int column, Bytes& in) {
    switch (in.Byte() % 6) {
        case 0:
            sqlite3_bind_null(st, column);
            break;
        case 1:
            sqlite3_bind_int64(st, column, in.Wide());
            break;
        case 2:
            sqlite3_bind_int64(st, column, static_cast<int8_t>(in.Byte()));
            break;
        case 3:
            sqlite3_bind_double(st, column, std::bit_cast<double>(in.Wide()));
            break;
        case 4: {
            const std::string s = in.Text();
            sqlite3_bind_text(st, column, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const std::string s = in.Text();
            sqlite3_bind_blob(st, column, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            break;
        }
    }
}

std::string Slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

bool Same(const engine::Prefs::Value& a, const engine::Prefs::Value& b) {
    using T = engine::Prefs::Value::Type;
    if (a.type != b.type) return false;
    if (a.type == T::Int) return a.i == b.i;
    if (a.type == T::Float) return std::bit_cast<uint32_t>(a.f) == std::bit_cast<uint32_t>(b.f);
    return a.s == b.s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const test::ScratchDir scratch("hf_fuzz_prefs");
    const fs::path dir = scratch / "store";
    const fs::path file = dir / "prefs.db";
    fs::remove_all(dir);
    fs::create_directories(dir);

    Bytes in(data, size);
    const int version = static_cast<int8_t>(in.Byte()) % 4;
    {
        sqlite3* db = nullptr;
        if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) std::abort();
        // The columns without their types too, so any value can land anywhere.
        const char* create = in.Byte() % 2 == 0 ? "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type "
                                                  "INTEGER NOT NULL, ival INTEGER, fval REAL,"
                                                  " sval TEXT) WITHOUT ROWID"
                                                : "CREATE TABLE prefs(key, type, ival, fval, sval)";
        sqlite3_exec(db, create, nullptr, nullptr, nullptr);
        sqlite3_exec(db, ("PRAGMA user_version = " + std::to_string(version)).c_str(), nullptr, nullptr,
                     nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs VALUES(?1, ?2, ?3, ?4, ?5)", -1, &insert,
                           nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int row = 0; row < 32 && !in.Empty(); ++row) {
            for (int column = 1; column <= 5; ++column) Bind(insert, column, in);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }

    const std::string before = Slurp(file);
    std::vector<std::pair<std::string, engine::Prefs::Value>> seen;
    bool wrote = false;
    {
        auto prefs = engine::Prefs::Open(file);
        seen = prefs->All();
        for (const auto& [key, value] : seen) {
            // Every getter on every key: the wrong type reads as the default.
            const int32_t i = prefs->GetInt(key);
            const float f = prefs->GetFloat(key);
            const std::string s = prefs->GetString(key);
            using T = engine::Prefs::Value::Type;
            if (value.type != T::Int && i != 0) std::abort();
            if (value.type != T::Float && std::bit_cast<uint32_t>(f) != 0) std::abort();
            if (value.type != T::String && !s.empty()) std::abort();
        }
        // The game's own repairs at start: what they leave can be played with.
        game::RepairStoredValues(*prefs);
        for (const char* counter :
             {"coins", "gems", "flash", "currentScore", "CurrentKilled", "CurrentCurrency"})
            if (prefs->GetInt(counter) < 0) std::abort();
        if (!std::isfinite(prefs->GetFloat("Score"))) std::abort();
        wrote = !prefs->InMemory();
        if (wrote) {
            prefs->SetInt("coins", 7);
            prefs->Commit();
            seen = prefs->All();
        }
    }
    // A newer layout, or a version no game of ours wrote: never touched.
    if (version < 0 || version > engine::Prefs::kSchemaVersion) {
        if (wrote || Slurp(file) != before) std::abort();
        return 0;
    }
    if (!wrote) return 0;
    auto again = engine::Prefs::Open(file);
    const auto now = again->All();
    if (now.size() != seen.size()) std::abort();
    for (size_t k = 0; k < now.size(); ++k) {
        if (now[k].first != seen[k].first || !Same(now[k].second, seen[k].second)) std::abort();
    }
    return 0;
}

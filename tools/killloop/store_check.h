// What the kill loop checks after each kill: the store file opens, SQLite
// finds it whole, and it holds exactly the state of a committed frame.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/store/store_journal.h"

namespace killloop {

using Values = engine::StoreJournal::Values;

struct StoreFile {
    bool exists = false;     // false: the game died before it created the file
    std::string integrity;   // PRAGMA integrity_check, "ok" when whole
    Values values;
    std::string error;       // set when the file could not be read at all
};

// Reads the file with SQLite directly and its own decoding of the rows (not
// the game's), and leaves a write-ahead log as it is, so the game's next
// start has to recover it itself.
StoreFile ReadStoreFile(const std::filesystem::path& path);

struct Verdict {
    bool ok = false;
    bool openLanded = false;  // the file holds the commit the game died in
    std::string problem;      // what is wrong, key by key
};

// `rising` are counters the played script only ever raises (coins, gems):
// besides matching a commit, they must not be below the last finished commit.
Verdict Check(const StoreFile& file, const engine::StoreJournal::Replay& journal,
              const std::vector<std::string>& rising);

std::string Show(const engine::Prefs::Value& v);

}  // namespace killloop

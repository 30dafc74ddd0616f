// A side record of every store commit, for checking crash safety from the
// outside: the kill loop (tools/killloop) kills the game at random moments
// and compares what the store file holds with what the game committed.
//
// Off unless HORDEFALL_STORE_JOURNAL names a file. Each commit appends one
// line before its transaction starts and one after it ends:
//   {"begin":7,"clear":false,"set":[["coins","int",12],["Score","float",1056964608]],"del":["x"]}
//   {"done":7}        or   {"failed":7}
// Floats are kept as their bit pattern, so the check is exact. A begin with
// neither end line is the commit the process died in: the file may hold the
// state before it or after it, nothing else. Lines are written with one
// write(2) each; a process that is killed never loses what write returned.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/store/prefs.h"

namespace engine {

class StoreJournal {
public:
    using Values = std::map<std::string, Prefs::Value, std::less<>>;
    // A key with its new value, or with none when the commit deletes it.
    using Change = std::pair<std::string, const Prefs::Value*>;

    static constexpr const char* kEnvironment = "HORDEFALL_STORE_JOURNAL";

    // The journal named by $HORDEFALL_STORE_JOURNAL, or null when unset (or
    // when it cannot be opened: that is logged, the game goes on without).
    static std::unique_ptr<StoreJournal> FromEnvironment();
    // Appends to `path`; Ok() tells whether it could be opened.
    explicit StoreJournal(const std::filesystem::path& path);
    ~StoreJournal();
    StoreJournal(const StoreJournal&) = delete;
    StoreJournal& operator=(const StoreJournal&) = delete;

    bool Ok() const { return fd_ >= 0; }
    void Begin(uint64_t commit, bool clearAll, const std::vector<Change>& changes);
    void End(uint64_t commit, bool committed);

    // What a journal says about the store it was written beside, starting
    // from the values the store held when the game opened it.
    struct Replay {
        Values committed;            // after the last commit that ended well
        std::optional<Values> open;  // after the commit the process died in, if any
        uint64_t commits = 0;        // commits that ended well
        uint64_t failed = 0;         // commits rolled back
    };
    // nullopt and `error` set when the journal is not one this class wrote
    // (a torn last line, from a kill during its write, is not an error).
    static std::optional<Replay> Read(const std::filesystem::path& path, const Values& start,
                                      std::string& error);

private:
    void WriteLine(const std::string& line);

    int fd_ = -1;
    bool warned_ = false;
};

}  // namespace engine

/*
 * Turns store commits into JSON lines appended through one file descriptor, and plays such lines
 * back over a starting set of values. Begin writes a commit's changes, End writes its outcome
 * under the same number, and Read pairs the two by that number. Apply and Decode are the reading
 * side of Begin and Encode, so a change of format on one side needs the same change on the other.
 * Each Begin needs its End before the next Begin, or Read rejects the record.
 */
#include "platform/store/store_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"

namespace engine {

namespace {

using Json = nlohmann::json;

Json Encode(const Prefs::Value& v) {
    switch (v.type) {
        case Prefs::Value::Type::Int:
            return Json::array({"int", v.i});
        case Prefs::Value::Type::Float:
            return Json::array({"float", std::bit_cast<uint32_t>(v.f)});
        case Prefs::Value::Type::String:
            return Json::array({"string", v.s});
    }
    return Json();
}

// ["coins","int",12] -> key and value; false when the entry is not one we write.
bool Decode(const Json& entry, std::string& key, Prefs::Value& v) {
    // The shape is tested before any element is used, because indexing a const array past its end
    // is undefined.
    if (!entry.is_array() || entry.size() != 3 || !entry[0].is_string() || !entry[1].is_string())
        return false;
    key = entry[0].get<std::string>();
    const std::string type = entry[1].get<std::string>();
    const Json& value = entry[2];
    if (type == "int" && value.is_number_integer()) {
        const auto n = value.get<int64_t>();
        // Checked before the cast, so 2147483648 is rejected instead of wrapping to a negative
        // value.
        if (n < INT32_MIN || n > INT32_MAX) return false;
        v.type = Prefs::Value::Type::Int;
        v.i = static_cast<int32_t>(n);
    } else if (type == "float" && value.is_number_unsigned()) {
        const auto bits = value.get<uint64_t>();
        if (bits > UINT32_MAX) return false;
        v.type = Prefs::Value::Type::Float;
        v.f = std::bit_cast<float>(static_cast<uint32_t>(bits));
    } else if (type == "string" && value.is_string()) {
        v.type = Prefs::Value::Type::String;
        v.s = value.get<std::string>();
    } else {
        return false;
    }
    return true;
}

// The begin line waits here until its end line tells whether its changes count.
struct Open {
    uint64_t commit = 0;
    Json line;
};

// Applies one begin line to `values`; false when it is malformed.
bool Apply(const Json& begin, StoreJournal::Values& values) {
    if (!begin.contains("clear") || !begin["clear"].is_boolean() || !begin.contains("set") ||
        !begin["set"].is_array() || !begin.contains("del") || !begin["del"].is_array())
        return false;
    // The clear must run before the sets: with {a:1} stored, a commit that clears and sets b to 2
    // leaves {b:2}, not an empty store.
    if (begin["clear"].get<bool>()) values.clear();
    for (const Json& entry : begin["set"]) {
        std::string key;
        Prefs::Value v;
        // Returning here leaves `values` partly changed, which is why Read tries each line on a
        // copy first.
        if (!Decode(entry, key, v)) return false;
        values.insert_or_assign(std::move(key), std::move(v));
    }
    for (const Json& key : begin["del"]) {
        if (!key.is_string()) return false;
        const auto it = values.find(key.get<std::string>());
        if (it != values.end()) values.erase(it);
    }
    return true;
}

}  // namespace

std::unique_ptr<StoreJournal> StoreJournal::FromEnvironment() {
    const char* path = std::getenv(kEnvironment);
    // A variable set to nothing counts as unset.
    if (path == nullptr || path[0] == '\0') return nullptr;
    auto journal = std::make_unique<StoreJournal>(path);
    if (!journal->Ok()) {
        Log::Warning(std::string("prefs: cannot open the store journal ") + path + ": " +
                     std::strerror(errno));
        return nullptr;
    }
    return journal;
}

// There is no O_TRUNC, so an existing journal is continued rather than emptied.
StoreJournal::StoreJournal(const std::filesystem::path& path)
    : fd_(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644)) {}

StoreJournal::~StoreJournal() {
    if (fd_ >= 0) ::close(fd_);
}

void StoreJournal::WriteLine(const std::string& line) {
    if (fd_ < 0) return;
    const std::string text = line + "\n";
    // O_APPEND and one call: the line lands whole or, if the process dies
    // inside the call, as a torn tail that Read skips.
    const ssize_t n = ::write(fd_, text.data(), text.size());
    if (n != static_cast<ssize_t>(text.size()) && !warned_) {
        warned_ = true;
        Log::Warning("prefs: the store journal could not be written; its record is incomplete");
    }
}

void StoreJournal::Begin(uint64_t commit, bool clearAll, const std::vector<Change>& changes) {
    // Both start as arrays, not null, so a commit without sets or deletions still writes [], which
    // Apply insists on.
    Json set = Json::array();
    Json del = Json::array();
    for (const auto& [key, value] : changes) {
        if (value != nullptr) {
            Json entry = Encode(*value);
            // Turns ["int",12] into ["coins","int",12], the order Decode expects.
            entry.insert(entry.begin(), key);
            set.push_back(std::move(entry));
        } else {
            del.push_back(key);
        }
    }
    Json line = {{"begin", commit}, {"clear", clearAll}, {"set", std::move(set)}, {"del", std::move(del)}};
    // Stored text is any bytes; the record must still be one valid line.
    WriteLine(line.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void StoreJournal::End(uint64_t commit, bool committed) {
    WriteLine(Json{{committed ? "done" : "failed", commit}}.dump());
}

std::optional<StoreJournal::Replay> StoreJournal::Read(const std::filesystem::path& path, const Values& start,
                                                       std::string& error) {
    Replay replay;
    replay.committed = start;
    std::ifstream in(path, std::ios::binary);
    if (!in) return replay;  // killed before the first commit: nothing was written
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();

    std::optional<Open> open;
    size_t at = 0;
    int lineNo = 0;
    while (at < all.size()) {
        const size_t end = all.find('\n', at);
        if (end == std::string::npos) break;  // the torn tail of a killed write
        ++lineNo;
        // With exceptions off, bad JSON yields a discarded value, which the is_object test below
        // turns into an error.
        const Json line = Json::parse(all.begin() + static_cast<long>(at),
                                      all.begin() + static_cast<long>(end), nullptr, false);
        at = end + 1;
        auto fail = [&](const std::string& why) {
            error = path.string() + ":" + std::to_string(lineNo) + ": " + why;
            return std::nullopt;
        };
        if (!line.is_object()) return fail("not a journal line");
        if (line.contains("begin")) {
            if (!line["begin"].is_number_unsigned()) return fail("bad commit number");
            // Only the last commit in a journal may lack an end line.
            if (open) return fail("commit " + std::to_string(open->commit) + " never ended");
            // Whether Apply fails depends on the line alone, so passing on this copy lets the
            // later calls ignore its result.
            Values probe = replay.committed;
            if (!Apply(line, probe)) return fail("malformed commit");
            open = Open{line["begin"].get<uint64_t>(), line};
        } else if (line.contains("done") || line.contains("failed")) {
            const bool done = line.contains("done");
            const Json& n = done ? line["done"] : line["failed"];
            if (!open || !n.is_number_unsigned() || n.get<uint64_t>() != open->commit)
                return fail("end of a commit that did not begin");
            if (done) {
                Apply(open->line, replay.committed);
                ++replay.commits;
            } else {
                // A failed commit leaves `committed` untouched, as if its begin line had not been
                // there.
                ++replay.failed;
            }
            open.reset();
        } else {
            return fail("not a journal line");
        }
    }
    // If `committed` has coins at 12 and the unfinished commit sets 15, the caller gets both
    // states to compare with. A torn end line also leads here, since its commit is still open.
    if (open) {
        replay.open = replay.committed;
        Apply(open->line, *replay.open);
    }
    return replay;
}

}  // namespace engine

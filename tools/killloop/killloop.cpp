// hf_killloop: plays the game headless on a script that battles and collects
// loot (so the store is written nearly every frame), kills it with SIGKILL at
// a seeded random moment, and checks the store file before starting the game
// again on it. See README.md, "Reliability".
//
//   hf_killloop --game build/release/src/hordefall --kills 50 [--jobs 4] [--seed 1] [--dir /tmp/kl]
//
// Exit 0 when every kill left a whole committed frame; 1 on the first that
// did not (its store, journal and game output are kept in the lane folder).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/host/command_line.h"
#include "platform/store/prefs.h"
#include "platform/core/random.h"
#include "store_check.h"

namespace {

namespace fs = std::filesystem;

// What the command line gave. An empty optional means the option was left out; its default is
// filled in with value_or at the place of use. minMs, maxMs and menuWait are read in two places
// each, so a new default has to change in both and in main's help text. The functions below
// dereference game and dir unchecked: main stops without the first and fills in the second before
// calling them.
struct Options {
    std::optional<std::string> game;
    std::optional<uint64_t> kills;
    std::optional<int64_t> jobs;
    std::optional<uint64_t> seed;
    std::optional<std::string> dir;
    std::optional<int64_t> minMs;
    std::optional<int64_t> maxMs;
    std::optional<double> menuWait;
    bool help = false;
};

// Counters the script only ever raises.
const std::vector<std::string> kRising = {"coins", "gems"};

// One battle after another through the game's own screens; the kills written
// by `set` make the store change every frame of the battle.
std::string PlayScript(double menuWait, const std::string& toMenu) {
    std::ostringstream s;
    s << "wait " << menuWait << "\n" << toMenu;
    for (int battle = 0; battle < 300; ++battle) {
        s << "click Canvas/MainMenu/Play\nwait 1.2\n"
          << "pointer down 380 1300\nframes 1\npointer move 600 1300\nwait 1\npointer up\n";
        // The frame after each set lets the game run with that value; ninety sets in a row without
        // it would leave just the last one to be seen.
        for (int k = 1; k <= 90; ++k) s << "set GameManager.GameManager.CurrentKilled " << k << "\nframes 1\n";
        // The card number goes round with the battles: battle 0 clicks Card1, battle 1 Card2,
        // battle 2 Card3 and battle 3 Card1 again.
        s << "wait 4\n"
          << "set GameManager.GameManager.ValureLevel 50\nwait 0.5\nclick Canvas/WeaponOffer/Card" << 1 + battle % 3
          << "\nwait 2\nclick Canvas/GamePlay/PauseButton\nclick Canvas/Pause/Resume\nwait 1\n"
          << "set GameManager.GameManager.Health 0\nframes 1\nclick Canvas/Finish/Back\nwait 1.5\n";
    }
    return s.str();
}

std::string ReadAll(const std::filesystem::path& p);

// The way from the splash screen to the menu's play button: straight there,
// or through the navigation bar's home tab when the menu opens on another tab.
std::optional<std::string> FindWayToMenu(const Options& o, std::string& error) {
    const fs::path dir = fs::path(*o.dir) / "probe";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "probe.txt") << "wait " << o.menuWait.value_or(8.0) << "\ndump " << (dir / "dump.json").string()
                                     << "\n";
    const std::string command = *o.game + " --headless --seed 1 --dt 0.0166667 --store " +
                                (dir / "prefs.db").string() + " --script " + (dir / "probe.txt").string() + " > " +
                                (dir / "game.log").string() + " 2>&1";
    // Blocks until the game has run the probe script to its end, so the dump is read only after
    // the process that writes it is gone.
    if (std::system(command.c_str()) != 0) {
        error = "the game did not reach its menu:\n" + ReadAll(dir / "game.log");
        return std::nullopt;
    }
    // With exceptions off, a missing or broken dump becomes a discarded value. The lambda below
    // then answers false for every path, and the function ends in its error instead of throwing.
    const auto dump = nlohmann::json::parse(ReadAll(dir / "dump.json"), nullptr, false);
    auto active = [&](const std::string& path) {
        if (dump.is_discarded() || !dump.contains("objects")) return false;
        for (const auto& object : dump["objects"])
            if (object.value("path", "") == path) return object.value("activeInHierarchy", false);
        return false;
    };
    // The empty string is a real answer, "no clicks needed", and differs from nullopt, which means
    // no way was found.
    if (active("Canvas/MainMenu/Play")) return std::string();
    if (active("Canvas/NavigationBar/Home")) {
        if (!active("Canvas/MainMenu")) return std::string("click Canvas/NavigationBar/Home\nwait 0.5\n");
    }
    error = "the menu's play button is not on screen after the splash";
    return std::nullopt;
}

// One lane's counts, added up by main. kills counts every run whose store passed the checks,
// including those in finishedEarly, which ended before a signal was sent.
struct Tally {
    uint64_t kills = 0;
    uint64_t inFlight = 0;       // the file held the commit the game died in
    uint64_t beforeStore = 0;    // died before its first commit
    uint64_t commits = 0;        // commits the journals record as finished
    uint64_t finishedEarly = 0;  // the game ended its script before the kill
};

// Looks for fixed phrases in the game's output, letter case included, so they have to stay in step
// with the wording of the game's messages.
bool SaysStoreTrouble(const std::string& log) {
    return log.find("store in memory") != std::string::npos || log.find("is damaged") != std::string::npos ||
           log.find("cannot use store") != std::string::npos;
}

// A file that cannot be opened reads as an empty string; callers get no separate error.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Starts the game; its output goes to `log`.
pid_t Start(const Options& o, const fs::path& lane, const fs::path& journal, uint64_t seed) {
    const pid_t pid = fork();
    // The parent leaves here with the child's id, or with -1 when fork failed, which RunLane
    // checks. Everything below runs in the child.
    if (pid != 0) return pid;
    // Truncated at each start, so the log holds one run only. The close-on-exec flag applies to
    // this descriptor and not to its dup2 copies, so the game inherits just its stdout and stderr.
    const int out = ::open((lane / "game.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
    }
    // Set after the fork, so the journal path reaches this game and leaves the lane's own
    // environment alone.
    setenv(engine::StoreJournal::kEnvironment, journal.c_str(), 1);
    const std::string seedText = std::to_string(seed);
    const std::string store = (lane / "prefs.db").string();
    const std::string script = (lane / "play.txt").string();
    execl(o.game->c_str(), o.game->c_str(), "--headless", "--seed", seedText.c_str(), "--dt", "0.0166667",
          "--store", store.c_str(), "--script", script.c_str(), static_cast<char*>(nullptr));
    // Reached only if execl failed. The message goes to game.log through the redirected stderr,
    // and RunLane reports the exit code 127 as a game that stopped by itself. _exit skips the exit
    // handlers and stdio buffers copied from the parent.
    std::perror("exec");
    _exit(127);
}

// Runs one lane: `kills` kills on one store, one after the other.
int RunLane(const Options& o, int lane, uint64_t kills, const std::string& toMenu, Tally& tally) {
    const fs::path dir = fs::path(*o.dir) / ("lane" + std::to_string(lane));
    // Also wipes what a failed earlier run kept here; copy that away before starting again with
    // the same --dir.
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "play.txt") << PlayScript(o.menuWait.value_or(8.0), toMenu);
    // Gives each lane its own sequence: seed 1 starts lane 0 at 1000003 and lane 1 at 1000004.
    // Delays and game seeds are both drawn from it, in that order, so an added draw shifts all the
    // later ones.
    engine::Random random(o.seed.value_or(1) * 1000003u + static_cast<uint64_t>(lane));
    const int minMs = static_cast<int>(o.minMs.value_or(50));
    const int maxMs = static_cast<int>(o.maxMs.value_or(10000));

    killloop::Values expected;  // what the file held after the previous kill
    for (uint64_t k = 0; k < kills; ++k) {
        const fs::path journal = dir / "journal.jsonl";
        // The store stays from kill to kill but the journal does not: it must describe this run
        // alone, because it is replayed on top of `expected`.
        fs::remove(journal);
        const int delayMs = random.Range(minMs, maxMs + 1);
        const pid_t pid = Start(o, dir, journal, random.NextU32());
        if (pid < 0) {
            std::perror("fork");
            return 1;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs);
        int status = 0;
        bool exited = false;
        while (std::chrono::steady_clock::now() < deadline) {
            // WNOHANG returns 0 while the game still runs. Once its id comes back the process has
            // been reaped, and the id must not be signalled any more.
            if (waitpid(pid, &status, WNOHANG) == pid) {
                exited = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (!exited) {
            kill(pid, SIGKILL);
            // Waits for the process to be gone before its log, journal and store are read, and
            // leaves no zombie behind.
            waitpid(pid, &status, 0);
        }
        const std::string log = ReadAll(dir / "game.log");
        auto fail = [&](const std::string& why) {
            std::fprintf(stderr, "killloop: lane %d, kill %llu after %d ms: %s\n  (kept in %s)\n", lane,
                         static_cast<unsigned long long>(k + 1), delayMs, why.c_str(), dir.c_str());
            return 1;
        };
        // An early end is accepted only with exit code 0, and its store is checked like that of a
        // killed run. The status printed is the raw wait status: on Linux, exit code 127 shows as
        // 32512.
        if (exited) {
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                return fail("the game stopped by itself (status " + std::to_string(status) + "):\n" + log);
            ++tally.finishedEarly;
        }
        if (SaysStoreTrouble(log)) return fail("the game could not use its store:\n" + log);

        std::string error;
        // The journal starts from the values found after the previous kill, so the replay gives
        // what the file should hold now.
        const auto replay = engine::StoreJournal::Read(journal, expected, error);
        if (!replay) return fail("unreadable journal: " + error);
        const killloop::StoreFile file = killloop::ReadStoreFile(dir / "prefs.db");
        const killloop::Verdict verdict = killloop::Check(file, *replay, kRising);
        if (!verdict.ok) return fail(verdict.problem);
        // The lane folder is not emptied between kills, so a store set aside at any start in this
        // lane would be found here.
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
                return fail("the game moved its store aside: " + entry.path().string());

        ++tally.kills;
        tally.commits += replay->commits;
        if (verdict.openLanded) ++tally.inFlight;
        // Without a finished commit the run may still have landed its open one; it then counts as
        // in flight and not here.
        if (replay->commits == 0 && !verdict.openLanded) ++tally.beforeStore;
        // Takes what the file really held, which includes a commit that landed while the game
        // died. The next replay has to build on that.
        expected = file.values;
    }
    // Last, the game's own reader must see the same.
    const auto store = engine::Prefs::Open(dir / "prefs.db");
    // Puts the reader's values into the shape Check expects. They come from Prefs and not from the
    // file inspection, so exists and integrity are filled in by hand, and the replay carries
    // nothing but the expected values.
    killloop::StoreFile last;
    for (const auto& [key, value] : store->All()) last.values.insert_or_assign(key, value);
    last.exists = true;
    last.integrity = "ok";
    engine::StoreJournal::Replay same;
    same.committed = expected;
    if (store->InMemory() || !killloop::Check(last, same, kRising).ok) {
        std::fprintf(stderr, "killloop: lane %d: the game's store reader disagrees with the file\n", lane);
        return 1;
    }
    std::printf("lane %d: coins %d, gems %d, level %d\n", lane, store->GetInt("coins"), store->GetInt("gems"),
                store->GetInt("currentScore"));
    return 0;
}

}  // namespace

// Parses the options, probes the way to the menu, then forks the lanes and adds up their tallies.
// Bad usage exits with 2, which keeps it apart from 1 for a failed probe or lane.
int main(int argc, char** argv) {
    Options o;
    engine::CommandLine cl("hf_killloop");
    cl.Switch("--help", &o.help, "Show this help and exit");
    cl.Text("--game", "PATH", &o.game, "The game binary");
    cl.Unsigned("--kills", "N", &o.kills, "Kills in all (default 50)");
    cl.Integer("--jobs", "N", &o.jobs, "Stores played side by side, each in its own lane (default 1)", 1, 64);
    cl.Unsigned("--seed", "N", &o.seed, "Seed of the kill moments (default 1)");
    cl.Text("--dir", "DIR", &o.dir, "Working folder (default /tmp/hf_killloop)");
    cl.Integer("--min-ms", "MS", &o.minMs, "Earliest kill after the start (default 50)", 0, 600000);
    cl.Integer("--max-ms", "MS", &o.maxMs, "Latest kill after the start (default 10000)", 1, 600000);
    cl.Number("--menu-wait", "S", &o.menuWait, "Game seconds the splash screen takes (default 8)", 0.0, 60.0);
    if (auto error = cl.Parse(argc, argv)) {
        std::fprintf(stderr, "hf_killloop: %s\n", error->c_str());
        return 2;
    }
    // Comes before the check for --game, so --help works alone.
    if (o.help) {
        std::fputs(cl.Help().c_str(), stdout);
        return 0;
    }
    if (!o.game) {
        std::fprintf(stderr, "hf_killloop: --game PATH is required\n");
        return 2;
    }
    // Compares with the defaults filled in: --min-ms 20000 alone is refused, because the latest
    // kill is then still at 10000.
    if (o.minMs.value_or(50) > o.maxMs.value_or(10000)) {
        std::fprintf(stderr, "hf_killloop: --min-ms is above --max-ms\n");
        return 2;
    }
    if (!o.dir) o.dir = "/tmp/hf_killloop";
    const uint64_t kills = o.kills.value_or(50);
    const int jobs = static_cast<int>(o.jobs.value_or(1));
    const auto started = std::chrono::steady_clock::now();

    std::string error;
    // Done once before the fork, so all lanes share the answer.
    const std::optional<std::string> toMenu = FindWayToMenu(o, error);
    if (!toMenu) {
        std::fprintf(stderr, "hf_killloop: %s\n", error.c_str());
        return 1;
    }

    // Lanes are processes; each writes its tally to a file for the parent.
    std::vector<pid_t> lanes;
    for (int lane = 0; lane < jobs; ++lane) {
        // The first lanes take the remainder: 50 kills over 4 jobs make 13, 13, 12 and 12.
        const uint64_t share = kills / static_cast<uint64_t>(jobs) + (static_cast<uint64_t>(lane) < kills % static_cast<uint64_t>(jobs) ? 1 : 0);
        const pid_t pid = fork();
        if (pid == 0) {
            Tally t;
            const int rc = RunLane(o, lane, share, *toMenu, t);
            // Written for a failed lane too, so the kills it passed before that still count. The
            // temporary stream closes at the end of this statement, before _exit.
            std::ofstream(fs::path(*o.dir) / ("lane" + std::to_string(lane)) / "tally")
                << t.kills << " " << t.inFlight << " " << t.beforeStore << " " << t.commits << " " << t.finishedEarly
                << "\n";
            // _exit does not flush stdio, so without this the lane's summary line could be lost
            // when stdout is a pipe or file.
            std::fflush(stdout);
            // The child must end here; going on would have it fork lanes of its own.
            _exit(rc);
        }
        lanes.push_back(pid);
    }
    int failed = 0;
    Tally total;
    for (size_t lane = 0; lane < lanes.size(); ++lane) {
        int status = 0;
        waitpid(lanes[lane], &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
        std::ifstream in(fs::path(*o.dir) / ("lane" + std::to_string(lane)) / "tally");
        // Starts at zero, so a lane that left no tally file adds nothing to the totals; its exit
        // status is what marks it as failed.
        Tally t;
        in >> t.kills >> t.inFlight >> t.beforeStore >> t.commits >> t.finishedEarly;
        total.kills += t.kills;
        total.inFlight += t.inFlight;
        total.beforeStore += t.beforeStore;
        total.commits += t.commits;
        total.finishedEarly += t.finishedEarly;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf(
        "killloop: %llu of %llu kills checked in %.0f s: %llu commits recorded, the commit in flight landed in %llu, "
        "%llu killed before their first commit, %llu runs ended before the kill; %s\n",
        static_cast<unsigned long long>(total.kills), static_cast<unsigned long long>(kills), seconds,
        static_cast<unsigned long long>(total.commits), static_cast<unsigned long long>(total.inFlight),
        static_cast<unsigned long long>(total.beforeStore), static_cast<unsigned long long>(total.finishedEarly),
        failed == 0 ? "every store held a whole committed frame" : "FAILED");
    return failed == 0 ? 0 : 1;
}

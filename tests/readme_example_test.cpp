// The scripted examples of the README and docs/scripts.md, taken from the
// documents themselves and run as written on a fresh store, so they stay right.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/scripted_game.h"

namespace {

namespace fs = std::filesystem;
using DocumentedExamples = test::ScriptedGame;

// The first fenced block after `heading` that opens with `fence`.
std::string BlockAfter(const std::string& text, const std::string& heading, const std::string& fence) {
    // A missing heading, opening fence or closing fence gives an empty string, which the callers'
    // search for an expected word then reports.
    const size_t at = text.find(heading);
    if (at == std::string::npos) return {};
    const size_t open = text.find(fence + "\n", at);
    if (open == std::string::npos) return {};
    // Skips the fence and its newline. The block keeps its own last newline, since it ends right
    // before the closing fence.
    const size_t begin = open + fence.size() + 1;
    const size_t end = text.find("```", begin);
    return end == std::string::npos ? std::string() : text.substr(begin, end - begin);
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
    // The search resumes after the inserted text, so a replacement that contains what is not
    // replaced again. what must not be empty, or the loop would never end.
    for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size())
        text.replace(at, what.size(), with);
}

// An object missing from the dump counts as not shown. The dump must have an "objects" list whose
// entries have a "path", because looking up an absent key in a const json is undefined.
bool MenuShown(const fs::path& dump) {
    const nlohmann::json doc = nlohmann::json::parse(test::ReadFile(dump));
    for (const auto& o : doc["objects"])
        if (o["path"] == "Canvas/MainMenu") return o["active"].get<bool>();
    return false;
}

TEST_F(DocumentedExamples, TheReadmesScriptedSessionRunsOnAFreshStore) {
    std::string shell =
        BlockAfter(test::ReadFile(fs::path(HF_SOURCE_DIR) / "README.md"), "## Scripted sessions", "```sh");
    ASSERT_NE(shell.find("--script"), std::string::npos) << shell;
    // Its own folder and the binary just built, nothing else changed.
    ReplaceAll(shell, "/tmp/hordefall-try", dir_.string());
    // The document's literal paths must match these strings exactly; a path that was reworded
    // there would stay as written.
    ReplaceAll(shell, "build/release/src/hordefall", HF_GAME_BINARY);
    const fs::path file = dir_ / "example.sh";
    // The temporary stream closes at the end of this statement, so the script is on disk before
    // bash reads it. With set -e, a failing command in the middle fails the run, not just the last
    // one.
    std::ofstream(file) << "set -e\n" << shell;
    // popen reads only standard output, so errors are merged in to appear in the failure message.
    FILE* pipe = popen(("bash " + file.string() + " 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    // The output is read to its end first, so the child can't block on a full pipe. The result is
    // a wait status, and the exit code in it is valid only after WIFEXITED.
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    ASSERT_TRUE(fs::exists(dir_ / "after-pause.json")) << output;
    EXPECT_TRUE(MenuShown(dir_ / "after-pause.json"));
}

TEST_F(DocumentedExamples, TheScriptsGuidesExampleRunsOnAFreshStore) {
    std::string script =
        BlockAfter(test::ReadFile(fs::path(HF_SOURCE_DIR) / "docs" / "scripts.md"), "## Example", "```");
    ASSERT_NE(script.find("click"), std::string::npos) << script;
    // Sends the dump into the test's own folder, where MenuShown looks for it.
    ReplaceAll(script, "/tmp/after.json", (dir_ / "after.json").string());
    const fs::path file = dir_ / "example.txt";
    std::ofstream(file) << script;
    const test::GameRun r = test::RunGame("--headless --seed 7 --dt 0.0166667 --store " +
                                          (dir_ / "s" / "prefs.db").string() + " --script " + file.string());
    // Checked before the dump is read, so a failed run reports its output rather than a JSON parse
    // error.
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(MenuShown(dir_ / "after.json"));
}

}  // namespace

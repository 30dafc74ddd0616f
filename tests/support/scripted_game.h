// A fixture for end-to-end tests: runs the real game headless on a script of
// tests/e2e, each run on a fresh store in the test's own folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include <unistd.h>

#include "support/game_process.h"

namespace test {

class ScriptedGame : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per test and process: parallel runs of the suite must not
        // share (or delete) each other's stores and scripts.
        std::string name = std::string(::testing::UnitTest::GetInstance()->current_test_suite()->name()) +
                           "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                           std::to_string(::getpid());
        for (char& c : name)
            if (c == '/') c = '_';  // parameterised tests
        dir_ = std::filesystem::temp_directory_path() / ("hf_e2e_" + name);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Runs tests/e2e/<name> with "$DUMP" standing for `dump`; `run` names the
    // store; `extra` goes on the command line (" --size 1080x2340").
    GameRun RunScript(const std::string& name, const std::filesystem::path& dump,
                      const std::string& run = "a", const std::string& extra = "", uint64_t seed = 11) {
        std::string text = ReadFile(std::filesystem::path(HF_SOURCE_DIR) / "tests" / "e2e" / name);
        for (size_t at; (at = text.find("$DUMP")) != std::string::npos;) text.replace(at, 5, dump.string());
        const std::filesystem::path script = dir_ / (run + "_" + name);
        std::ofstream(script) << text;
        return RunGame("--headless --seed " + std::to_string(seed) + " --dt 0.0166667 --store " +
                       (dir_ / run / "prefs.db").string() + " --script " + script.string() + extra);
    }

    // One object of a dump file by its path; null when it is not there.
    static nlohmann::json ObjectIn(const std::filesystem::path& dump, const std::string& path) {
        const auto doc = nlohmann::json::parse(ReadFile(dump));
        for (const auto& o : doc["objects"])
            if (o["path"] == path) return o;
        return nullptr;
    }
    // The fields of one component of that object; null when missing.
    static nlohmann::json FieldsIn(const std::filesystem::path& dump, const std::string& path,
                                   const std::string& type) {
        const nlohmann::json o = ObjectIn(dump, path);
        if (o.is_null()) return nullptr;
        for (const auto& c : o["components"])
            if (c["type"] == type) return c["fields"];
        return nullptr;
    }
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
        return n;
    }

    std::filesystem::path dir_;
};

}  // namespace test

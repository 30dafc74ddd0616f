// Runs the game's binary as a player or a script would, and reads what it said.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace test {

struct GameRun {
    int code;            // exit code, -1 when it did not exit normally
    std::string output;  // stdout and stderr together
};

// `environment`: assignments put before the command ("HORDEFALL_CONTENT=/tmp/c").
inline GameRun RunGame(const std::string& args, const std::string& environment = "") {
    const std::string command = environment + " " + std::string(HF_GAME_BINARY) + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[512];
    while (pipe && fgets(buffer, sizeof buffer, pipe)) out += buffer;
    const int status = pipe ? pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace test

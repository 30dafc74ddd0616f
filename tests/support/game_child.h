// The game's binary as a process of its own, for what only a process shows:
// signals and kills. Its stdout and stderr go to a log file.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/game_process.h"

namespace test {

class GameChild {
public:
    // `environment`: assignments put before the command ("SDL_VIDEODRIVER=dummy").
    GameChild(const std::string& args, const std::filesystem::path& log, const std::string& environment = "")
        : log_(log) {
        const std::string command = "exec env " + environment + " " + std::string(HF_GAME_BINARY) + " " +
                                    args + " >" + log.string() + " 2>&1";
        pid_ = fork();
        if (pid_ == 0) {
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~GameChild() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    GameChild(const GameChild&) = delete;
    GameChild& operator=(const GameChild&) = delete;

    std::string Output() const { return ReadFile(log_); }

    // Whether `text` shows up in its output within `seconds`.
    bool WaitForOutput(const std::string& text, double seconds) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            if (Output().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    void Signal(int signal) const { kill(pid_, signal); }

    // Its exit code; 128 + the signal when a signal ended it; -1 when it was
    // still running after `seconds` (it is killed then).
    int Wait(double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                exited_ = true;
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    std::filesystem::path log_;
    pid_t pid_ = -1;
    bool exited_ = false;
};

}  // namespace test

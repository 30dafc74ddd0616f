// Checks of file permissions as an ordinary user. Root may write any file,
// and CI runs as root, so there the check runs in a forked child that gives
// root up for "nobody" before it starts.
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

namespace test {

inline constexpr uid_t kNobody = 65534;

// What `AsOrdinaryUser` returns beside the check's own exit code.
inline constexpr int kFolderOutOfReach = 77;  // the ordinary user cannot enter `folder` (a private TMPDIR)
inline constexpr int kCannotDropRoot = 90;
inline constexpr int kChildLost = 91;

// Runs `check` as an ordinary user and returns its exit code. Not as root:
// here and now. As root: in a child that has become nobody.
inline int AsOrdinaryUser(const std::filesystem::path& folder, const std::function<int()>& check) {
    if (geteuid() != 0) return check();
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        // Root's groups first: a supplementary group 0 would still open root's files.
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
            _exit(kCannotDropRoot);
        if (access(folder.c_str(), R_OK | X_OK) != 0) _exit(kFolderOutOfReach);
        const int code = check();
        std::fflush(stdout);
        _exit(code);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return kChildLost;
    return WEXITSTATUS(status);
}

// Runs a test's body, written with EXPECT/ASSERT, as an ordinary user who
// owns `folder` and makes its own files in it. Failures in the child are
// printed there and fail the test here.
inline void RunAsOrdinaryUser(const std::filesystem::path& folder, const std::function<void()>& body) {
    if (geteuid() != 0) return body();
    if (chown(folder.c_str(), kNobody, kNobody) != 0) {
        ADD_FAILURE() << "cannot give " << folder << " to nobody";
        return;
    }
    const int code = AsOrdinaryUser(folder, [&] {
        body();
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
    if (code == kFolderOutOfReach) GTEST_SKIP() << "the temporary folder is private to root";
    EXPECT_EQ(code, 0)
        << "1: a check failed as the ordinary user (see above), 90: root not given up, 91: child lost";
}

}  // namespace test

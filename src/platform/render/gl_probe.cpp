/*
 * Learns the GL renderer's name by forking a child, which opens a hidden GL window and writes the
 * name down a pipe, and tells from such a name whether that GL draws on the CPU. The parent
 * gathers bytes until the pipe ends, then reaps the child. On Emscripten and Windows the probe
 * returns nullopt at once.
 */
#include "platform/render/gl_probe.h"

#include <SDL.h>

#if !defined(__EMSCRIPTEN__) && !defined(_WIN32)
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

namespace engine {

bool IsSoftwareGl(const std::string& what) {
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (what.find(soft) != std::string::npos) return true;
    return false;
}

#if defined(__EMSCRIPTEN__) || defined(_WIN32)
std::optional<std::string> ProbeGlRendererApart() {
    return std::nullopt;
}
#else
namespace {

// The child: a hidden GL window, its renderer's name down the pipe, gone.
[[noreturn]] void AnswerAndExit(int out) {
    std::string name;
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        if (SDL_Window* w = SDL_CreateWindow("gl probe", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN)) {
            if (SDL_GL_CreateContext(w)) {
                using GetString = const unsigned char* (*)(unsigned int);
                auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
                if (const unsigned char* gl = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr)
                    name = reinterpret_cast<const char*>(gl);
            }
        }
    }
    const char* p = name.data();
    size_t left = name.size();
    // A write may take fewer bytes than it was given, so the rest goes in further turns.
    while (left > 0) {
        const ssize_t n = write(out, p, left);
        if (n <= 0) break;
        p += n, left -= static_cast<size_t>(n);
    }
    _exit(name.empty() ? 1 : 0);  // no atexit handlers: they belong to the parent (its store, its log)
}

}  // namespace

std::optional<std::string> ProbeGlRendererApart() {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]), close(fds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        close(fds[0]);
        AnswerAndExit(fds[1]);
    }
    // While the parent held its own copy of the write end, read would never report the end of the
    // pipe.
    close(fds[1]);
    std::string answer;
    bool finished = false;
    pollfd in{fds[0], POLLIN, 0};
    // A GL that hangs on start must not hang the game: three seconds at most.
    while (poll(&in, 1, 3000) > 0) {
        char buffer[256];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            // A read of 0 is the end of the pipe, so the whole answer is in; an error leaves this
            // false.
            finished = n == 0;
            break;
        }
        answer.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    // The kill comes before waitpid, which would otherwise wait on a child that is stuck.
    if (!finished) kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (!finished || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || answer.empty()) return std::nullopt;
    return answer;
}
#endif

}  // namespace engine

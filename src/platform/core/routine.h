// Timed routines: C++20 coroutines started by a component.
//
//   Routine Blink() {
//       co_await WaitSeconds(0.5f);
//       ...
//       StartRoutine("Blink", Blink());   // a loop: a fresh copy at the end
//   }
//
// A routine runs up to its first wait at the moment it is started. A wait for
// seconds resumes in the first later frame whose game time has reached the
// deadline, after that frame's per-frame hooks; a wait for the end of the frame
// resumes after all per-frame and after-frame hooks. The scheduler owns every
// coroutine frame and frees a finished one as soon as it returns, so a routine
// that restarts itself runs forever in constant memory.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace engine {

class Component;
class Scheduler;

class Routine {
public:
    struct promise_type {
        Scheduler* scheduler = nullptr;
        uint32_t slot = 0;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
    Routine& operator=(Routine&&) = delete;
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    // Hands the coroutine frame over to the scheduler.
    Handle Release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

// Identifies a started routine; stale once the routine has finished.
struct RoutineId {
    uint32_t slot = 0;
    uint32_t generation = 0;
    bool operator==(const RoutineId&) const = default;
};

struct WaitSeconds {
    float seconds;  ///< seconds of game time
    explicit WaitSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// What the scheduler tells about a routine, for dumps.
struct RoutineInfo {
    std::string_view name;
    enum class Wait { Running, Seconds, EndOfFrame } wait;
    double wakeTime;  ///< seconds of game time
};

class Scheduler {
public:
    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler();

    // Runs the routine up to its first wait. `owner` is told when it ends.
    RoutineId Start(Component* owner, std::string_view name, Routine routine);
    // Stops a routine for good. A routine stopped while it runs goes on to its
    // next wait and is freed there.
    void Stop(RoutineId id);
    bool IsAlive(RoutineId id) const;
    RoutineInfo Info(RoutineId id) const;
    std::string_view Name(RoutineId id) const;
    size_t AliveCount() const { return alive_; }

    // Frame phases, called by the scene.
    void BeginFrame(uint64_t frame, double time) {
        frame_ = frame;
        time_ = time;
    }
    void ResumeDueSeconds();
    void ResumeEndOfFrame();
    // The game time at which the first wait for seconds ends (infinity: none
    // waits); a loop with nothing to draw may sleep until then.
    double NextWake() const;

    // Used by the awaiters.
    void WaitFor(uint32_t slot, float seconds);
    void WaitForEndOfFrame(uint32_t slot);

private:
    struct Slot {
        Routine::Handle handle;
        Component* owner = nullptr;
        std::string_view name;
        uint32_t generation = 1;
        RoutineInfo::Wait wait = RoutineInfo::Wait::Running;
        double wakeTime = 0.0;
        uint64_t sinceFrame = 0;
        bool running = false;
        bool stopped = false;
    };
    struct Waiting {
        uint32_t slot;
        uint32_t generation;
    };

    void Resume(uint32_t slot);
    void Free(uint32_t slot);
    bool Current(const Waiting& w) const;

    std::vector<Slot> slots_{1};
    std::vector<uint32_t> free_;
    std::vector<Waiting> seconds_, secondsSwap_;
    std::vector<Waiting> endOfFrame_, endOfFrameSwap_;
    std::unordered_set<std::string> names_;  // interned routine names
    size_t alive_ = 0;
    uint64_t frame_ = 0;
    double time_ = 0.0;
};

}  // namespace engine

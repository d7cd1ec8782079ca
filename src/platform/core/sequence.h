// Timed sequences: coroutines owned by a component and resumed by the engine between frames.
//
//   Sequence Settings::DisplayDisclaimer() {
//     ...;
//     co_await WaitSeconds(8);
//     ...;
//   }
//   StartSequence(DisplayDisclaimer());
//
// `StartSequence` runs the body at once up to its first wait. `WaitSeconds(s)` resumes in the
// sequence step of the first frame whose time is at least the start time plus s; `NextFrame()`
// in the sequence step of the next frame; `EndOfFrame()` after this frame is published.
#pragma once

#include <cstdint>
#include <exception>

#include "platform/core/coroutine.h"

namespace hs {

class Engine;
class Component;

enum class WaitKind { None, Seconds, NextFrame, EndOfFrame };

class Sequence {
 public:
  struct promise_type {
    Engine* engine = nullptr;
    Component* owner = nullptr;
    uint64_t id = 0;
    Sequence get_return_object() {
      return Sequence(coro::coroutine_handle<promise_type>::from_promise(*this));
    }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Sequence(Sequence&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  Sequence& operator=(Sequence&&) = delete;
  ~Sequence() {
    if (h_) h_.destroy();
  }
  // Hands the coroutine over (to the engine); the Sequence no longer owns it.
  Handle Release() {
    Handle h = h_;
    h_ = nullptr;
    return h;
  }

 private:
  explicit Sequence(Handle h) : h_(h) {}
  Handle h_;
};

// Identifies a started sequence, for `StopSequence`. 0 is none.
struct SequenceHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

namespace detail {
void ScheduleWait(Sequence::Handle h, WaitKind kind, double seconds);
}

struct WaitAwaiter {
  WaitKind kind;
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const { detail::ScheduleWait(h, kind, seconds); }
  void await_resume() const noexcept {}
};

inline WaitAwaiter WaitSeconds(double s) { return {WaitKind::Seconds, s}; }
inline WaitAwaiter NextFrame() { return {WaitKind::NextFrame, 0}; }
inline WaitAwaiter EndOfFrame() { return {WaitKind::EndOfFrame, 0}; }

}  // namespace hs

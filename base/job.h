#pragma once
// A piece of work owned until it has run: any void() callable, moved in and
// never copied. Unlike std::function it needs no copy of what it holds, so
// each kind of callable costs one small function that runs or frees it, with
// no manager that copies its captures.
#include <cstddef>
#include <type_traits>
#include <utility>

namespace base {

class Job {
 public:
  Job() noexcept = default;
  Job(std::nullptr_t) noexcept {}  // implicit, as std::function's
  template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Job> &&
                                                    std::is_invocable_r_v<void, std::decay_t<F>&>>>
  Job(F&& callable)  // implicit, as std::function's
      : held_(new std::decay_t<F>(std::forward<F>(callable))), act_([](void* held, bool run) {
          auto* callable = static_cast<std::decay_t<F>*>(held);
          if (run)
            (*callable)();
          else
            delete callable;
        }) {}
  Job(Job&& other) noexcept
      : held_(std::exchange(other.held_, nullptr)), act_(std::exchange(other.act_, nullptr)) {}
  Job& operator=(Job&& other) noexcept {
    Job taken(std::move(other));
    std::swap(held_, taken.held_);
    std::swap(act_, taken.act_);
    return *this;
  }
  ~Job() {
    if (held_) act_(held_, false);
  }

  explicit operator bool() const noexcept { return held_ != nullptr; }
  void operator()() const { act_(held_, true); }

 private:
  void* held_ = nullptr;
  void (*act_)(void* held, bool run) = nullptr;
};

}  // namespace base

// Events: listeners run in order, synchronously, when the event is raised.
//
// `ChangeEvent` takes no arguments (an option changed); `Event<T>` hands each listener a value.
#pragma once

#include <functional>
#include <vector>

namespace hs {

template <class... A>
class Event {
 public:
  void AddListener(std::function<void(const A&...)> f) { listeners_.push_back(std::move(f)); }
  // A listener added while the event runs is called from the next time on.
  void Invoke(const A&... args) const {
    const size_t n = listeners_.size();
    for (size_t i = 0; i < n; ++i) listeners_[i](args...);
  }
  size_t ListenerCount() const { return listeners_.size(); }

 private:
  std::vector<std::function<void(const A&...)>> listeners_;
};

using ChangeEvent = Event<>;

}  // namespace hs

// An argument-less change event: listeners run in order, synchronously, when it is raised.
#pragma once

#include <functional>
#include <vector>

namespace hs {

class ChangeEvent {
 public:
  void AddListener(std::function<void()> f) { listeners_.push_back(std::move(f)); }
  void Invoke() const {
    for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i]();
  }
  size_t ListenerCount() const { return listeners_.size(); }

 private:
  std::vector<std::function<void()>> listeners_;
};

}  // namespace hs

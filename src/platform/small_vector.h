// A vector that keeps its first N elements inside itself and goes to the heap only beyond them.
//
// Scene objects hold their children and components in these: most objects have one or two of
// each, and a long tape has thousands of such objects, so the heap block a std::vector takes for
// its first element would cost more than the element.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace hs {

template <class T, size_t N>
class SmallVector {
 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  SmallVector() = default;
  SmallVector(const SmallVector&) = delete;
  SmallVector& operator=(const SmallVector&) = delete;
  ~SmallVector() {
    clear();
    if (data_ != Inline()) ::operator delete(data_);
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }
  T& back() { return data_[size_ - 1]; }

  void push_back(T v) {
    if (size_ == capacity_) Grow();
    ::new (data_ + size_) T(std::move(v));
    ++size_;
  }
  // Removes the element at `pos`, keeping the order of the others.
  T* erase(T* pos) {
    for (T* p = pos; p + 1 < end(); ++p) *p = std::move(p[1]);
    data_[--size_].~T();
    return pos;
  }
  // Destroys the elements from the last to the first.
  void clear() {
    while (size_ > 0) {
      // Moved out first: destroying an element may look at this vector again.
      T gone = std::move(data_[size_ - 1]);
      data_[--size_].~T();
    }
  }

 private:
  T* Inline() { return reinterpret_cast<T*>(inline_); }
  void Grow() {
    const uint32_t cap = capacity_ * 2;
    T* bigger = static_cast<T*>(::operator new(sizeof(T) * cap));
    for (uint32_t i = 0; i < size_; ++i) {
      ::new (bigger + i) T(std::move(data_[i]));
      data_[i].~T();
    }
    if (data_ != Inline()) ::operator delete(data_);
    data_ = bigger;
    capacity_ = cap;
  }

  T* data_ = Inline();
  uint32_t size_ = 0;
  uint32_t capacity_ = N;
  alignas(T) unsigned char inline_[sizeof(T) * N];
};

}  // namespace hs

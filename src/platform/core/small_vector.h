// A vector that keeps its first N elements inside itself and goes to the heap only beyond them.
//
// Scene objects hold their children and components in these: most objects have one or two of
// each, and a long tape has thousands of such objects, so the heap block a std::vector takes for
// its first element would cost more than the element. The inline elements and the heap pointer
// share their place, so the whole vector is N pointers and two counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace hs {

template <class T, size_t N>
class SmallVector {
  static_assert(N >= 1 && sizeof(T) * N >= sizeof(T*));

 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  SmallVector() = default;
  SmallVector(const SmallVector&) = delete;
  SmallVector& operator=(const SmallVector&) = delete;
  ~SmallVector() {
    clear();
    if (OnHeap()) ::operator delete(store_.heap);
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return OnHeap() ? store_.heap : Inline(); }
  const T* data() const { return OnHeap() ? store_.heap : Inline(); }
  T* begin() { return data(); }
  T* end() { return data() + size_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }
  T& operator[](size_t i) { return data()[i]; }
  const T& operator[](size_t i) const { return data()[i]; }
  T& back() { return data()[size_ - 1]; }

  void push_back(T v) {
    if (size_ == capacity_) Grow();
    ::new (data() + size_) T(std::move(v));
    ++size_;
  }
  // Removes the element at `pos`, keeping the order of the others.
  T* erase(T* pos) {
    T* last = end() - 1;
    for (T* p = pos; p < last; ++p) *p = std::move(p[1]);
    last->~T();
    --size_;
    return pos;
  }
  // Destroys the elements from the last to the first.
  void clear() {
    while (size_ > 0) {
      // Moved out first: destroying an element may look at this vector again.
      T gone = std::move(data()[size_ - 1]);
      data()[--size_].~T();
    }
  }

 private:
  bool OnHeap() const { return capacity_ > N; }
  T* Inline() { return reinterpret_cast<T*>(store_.inline_); }
  const T* Inline() const { return reinterpret_cast<const T*>(store_.inline_); }
  void Grow() {
    const uint32_t cap = capacity_ * 2;
    T* bigger = static_cast<T*>(::operator new(sizeof(T) * cap));
    T* old = data();
    for (uint32_t i = 0; i < size_; ++i) {
      ::new (bigger + i) T(std::move(old[i]));
      old[i].~T();
    }
    if (OnHeap()) ::operator delete(store_.heap);
    store_.heap = bigger;
    capacity_ = cap;
  }

  union Store {
    Store() {}
    ~Store() {}
    alignas(T) unsigned char inline_[sizeof(T) * N];
    T* heap;
  } store_;
  uint32_t size_ = 0;
  uint32_t capacity_ = N;
};

}  // namespace hs

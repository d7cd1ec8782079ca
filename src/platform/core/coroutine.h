// Picks whichever coroutine header the standard library has: <coroutine>, or the older
// <experimental/coroutine> of some libc++ builds.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace hs::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace hs::coro
#elif __has_include(<experimental/coroutine>)
#include <experimental/coroutine>
namespace hs::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace hs::coro
#else
#error "no coroutine support"
#endif

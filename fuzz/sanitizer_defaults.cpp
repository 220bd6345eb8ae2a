#include <sanitizer/asan_interface.h>

// AddressSanitizer keeps the call stack of every allocation and free in a
// store it never trims, found by walking frame pointers. Debian builds Qt
// without them, so the frame past a Qt one is whatever its stack slot holds,
// seldom the same twice: the store then grows by kilobytes a run until
// libFuzzer's RSS limit ends a long run on a false out-of-memory. Two frames,
// the allocator and its caller, are always true and few. Every check stays as
// it was; for the full stacks of a crash, run its input again with
// ASAN_OPTIONS=malloc_context_size=30:fast_unwind_on_malloc=0.
extern "C" const char *__asan_default_options()
{
    return "malloc_context_size=2";
}

// A test program that includes this (in one of its files) replaces the global allocation functions so that
// it can see watched blocks freed: ClearWatch, Watch each block, run the code under test, then EXPECT_FREED.
// Frees may come on any thread. Every form that the library may pair with another is replaced together (the
// plain and the nothrow new, every delete), so that no block is allocated by one allocator and freed by
// another, which AddressSanitizer reports as a fault.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

// ThreadSanitizer's runtime, linked in statically by clang, brings its own operator new and delete, which a
// test cannot replace there: in that build the frees are not counted (EXPECT_FREED checks nothing).
#if defined(__SANITIZE_THREAD__)
#define ZR_COUNTS_FREES 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZR_COUNTS_FREES 0
#endif
#endif
#ifndef ZR_COUNTS_FREES
#define ZR_COUNTS_FREES 1
#endif

namespace
{
constexpr int kMaxWatched = 16;
std::atomic<void*> g_watched[kMaxWatched];
std::atomic<bool> g_freed[kMaxWatched];
std::atomic<int> g_nWatched{0};

void Watch(void* p)
{
    const int n = g_nWatched.load();
    if (n >= kMaxWatched)
        std::abort(); // a test watching more blocks than it can count would pass unseen
    g_freed[n] = false;
    g_watched[n] = p;
    g_nWatched = n + 1;
}
void ClearWatch()
{
    g_nWatched = 0;
}
int FreedCount()
{
    int n = 0;
    for (int i = 0; i < g_nWatched.load(); ++i)
        n += g_freed[i].load() ? 1 : 0;
    return n;
}
[[maybe_unused]] void NoteFree(void* p) noexcept
{
    if (p == nullptr)
        return;
    for (int i = 0; i < g_nWatched.load(); ++i)
        if (g_watched[i].load() == p)
            g_freed[i] = true;
}
} // namespace

// The watched blocks freed since ClearWatch are n (where frees are counted).
#define EXPECT_FREED(n)                                                                                      \
    if (!ZR_COUNTS_FREES)                                                                                    \
    {                                                                                                        \
    }                                                                                                        \
    else                                                                                                     \
        EXPECT_EQ(FreedCount(), n)

#if ZR_COUNTS_FREES
void* operator new(std::size_t n)
{
    if (void* p = std::malloc(n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    return std::malloc(n == 0 ? 1 : n);
}
void operator delete(void* p) noexcept
{
    NoteFree(p);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    NoteFree(p);
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    NoteFree(p);
    std::free(p);
}
#endif

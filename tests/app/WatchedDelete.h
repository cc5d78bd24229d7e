// A test program that includes this (in one file) replaces the global allocation functions so that it
// can see one watched address freed: set g_pWatched, clear g_bWatchedFreed, and read it after the code
// under test ran. Every form that the library may pair with another is replaced together (the plain and
// the nothrow new, every delete), so that no block is allocated by one allocator and freed by another
// (AddressSanitizer reports that as a fault).
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<void*> g_pWatched{nullptr};
std::atomic<bool> g_bWatchedFreed{false};

void NoteFree(void* p) noexcept
{
    if (p != nullptr && p == g_pWatched.load())
        g_bWatchedFreed = true;
}
} // namespace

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

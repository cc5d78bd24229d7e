// A test seam's hook: set and cleared by a test on its own thread, called on whichever thread does the work.
// While no hook is set a call costs one atomic load; a call copies the hook first, so that a test may clear
// it while it runs elsewhere.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>

namespace zr
{
template <class... Args> class TestHook
{
public:
    void Set(std::function<void(Args...)> hook)
    {
        std::lock_guard<std::mutex> lk(m_lock);
        m_bSet = static_cast<bool>(hook);
        m_hook = std::move(hook);
    }

    bool IsSet() const { return m_bSet.load(); }

    void operator()(Args... args)
    {
        if (!m_bSet.load())
            return;
        std::function<void(Args...)> hook;
        {
            std::lock_guard<std::mutex> lk(m_lock);
            hook = m_hook;
        }
        if (hook)
            hook(std::forward<Args>(args)...);
    }

private:
    std::mutex m_lock;
    std::function<void(Args...)> m_hook; // under m_lock
    std::atomic<bool> m_bSet{false};
};
} // namespace zr

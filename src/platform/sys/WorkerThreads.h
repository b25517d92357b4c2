#pragma once

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace sys {

// Threads that help with one piece of work, joined when it is done. The
// system may refuse a thread (no memory for its stack, the process's thread
// limit): the work then goes on with the threads that did start, or on the
// calling thread alone. Slower, never an abort. Callers share their work out
// as it goes (each thread takes the next part), so any number of threads
// finishes it; what a body uses must outlive this object.
class WorkerThreads
{
public:
    // Starts up to count threads running body(firstIndex), body(firstIndex + 1), ...
    template <typename Body>
    WorkerThreads(int count, Body body, int firstIndex = 0)
    {
        try {
            m_threads.reserve(std::size_t(count > 0 ? count : 0));
            for (int i = 0; i < count; ++i)
                m_threads.emplace_back(body, firstIndex + i);
        } catch (const std::exception&) {
            // std::system_error from the thread, std::bad_alloc from its state.
        }
    }
    ~WorkerThreads() { join(); }
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // How many threads run (or ran): indices firstIndex .. firstIndex + started() - 1.
    int started() const { return int(m_threads.size()); }

    void join()
    {
        for (std::thread& t : m_threads)
            if (t.joinable())
                t.join();
    }
    // Lets the threads run on past this object, for bodies that own what
    // they use; each then frees its own stack as it ends. Waiting for a
    // sleeping thread, or freeing an ended one's stack, costs the caller
    // more than a short piece of work.
    void release()
    {
        for (std::thread& t : m_threads)
            if (t.joinable())
                t.detach();
    }

private:
    std::vector<std::thread> m_threads;
};

// The first exception a piece of work threw on any of its threads, thrown
// again on the calling thread once they have all stopped: an exception that
// leaves a thread's function aborts the program.
class FirstError
{
public:
    template <typename Work>
    void run(Work&& work) noexcept
    {
        try {
            work();
        } catch (...) {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_error)
                m_error = std::current_exception();
            m_failed = true;
        }
    }
    // Some work failed: the rest is passed over.
    bool failed() const { return m_failed.load(); }
    void rethrow()
    {
        if (m_error)
            std::rethrow_exception(m_error);
    }

private:
    std::mutex m_mutex;
    std::exception_ptr m_error;
    std::atomic<bool> m_failed{false};
};

} // namespace sys

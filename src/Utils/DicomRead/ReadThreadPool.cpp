/*
 * Shares out the items of a pass through one atomic counter, so that faster threads simply take
 * more of them. Run publishes the pass in the Crew under its mutex with a new generation, takes
 * items itself through Step, and clears the pass once all are counted and no thread is busy. Loop
 * sleeps on each thread until the generation changes. Passes must not overlap, as they share the
 * counters and pointers.
 */
#include "Utils/DicomRead/ReadThreadPool.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <sched.h>

namespace solvane::dicomread {

int ReadThreads()
{
    int cores = int(std::thread::hardware_concurrency());
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        cores = CPU_COUNT(&set);
    // hardware_concurrency may return 0 where the count is unknown.
    return std::max(cores, 1);
}

ReadThreadPool::~ReadThreadPool()
{
    if (!m_threads)
        return;
    {
        std::lock_guard<std::mutex> lock(m_crew->mutex);
        m_crew->quit = true;
        // Raised along with quit, since the wait in Loop tests the generation alone.
        ++m_crew->generation;
    }
    m_crew->wake.notify_all();
}

void ReadThreadPool::Run(int count, const std::function<void(int)>& work, const std::function<void(int)>& tick,
                         const std::atomic<bool>* stop, bool last)
{
    if (count <= 0)
        return;
    Crew& c = *m_crew;
    sys::FirstError error;
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        c.count = count;
        c.work = &work;
        c.stop = stop;
        c.error = &error;
        c.next = 0;
        c.done = 0;
        c.last = last;
        ++c.generation;
    }
    c.wake.notify_all();
    if (!m_threads) {
        m_threads.emplace(ReadThreads() - 1, [crew = m_crew](int) { crew->Loop(); });
        m_threads->release();
    }
    const auto tickEvery = std::chrono::milliseconds(30);
    auto ticked = std::chrono::steady_clock::now();
    while (c.Step()) {
        if (tick && (m_threads->started() == 0 || std::chrono::steady_clock::now() - ticked >= tickEvery)) {
            tick(c.done.load());
            ticked = std::chrono::steady_clock::now();
        }
    }
    {
        // No thread is in the pass once this holds: one that wakes later
        // finds no work and sleeps again.
        std::unique_lock<std::mutex> lock(c.mutex);
        // Both tests are needed: with every item done, a thread may still be about to call Step,
        // and a counter reset by the next pass would hand it an item.
        while (c.done.load() < count || c.busy > 0) {
            c.finished.wait_for(lock, tickEvery);
            if (tick) {
                lock.unlock();
                tick(c.done.load());
                lock.lock();
            }
        }
        c.work = nullptr;
        c.stop = nullptr;
        c.error = nullptr;
    }
    error.rethrow();
    // Once more at the end, so that a cancel pressed meanwhile is seen
    // however quickly the work went.
    if (tick)
        tick(count);
}

bool ReadThreadPool::Crew::Step()
{
    const int i = next.fetch_add(1);
    if (i >= count)
        return false;
    // An item passed over is still counted below, or Run would wait for it forever.
    if ((!stop || !stop->load()) && !error->failed())
        error->run([&] { (*work)(i); });
    if (done.fetch_add(1) + 1 == count) {
        // Taken so that the notice cannot fall between Run's test and its sleep, which would cost
        // up to a tick's wait.
        std::lock_guard<std::mutex> lock(mutex);
        finished.notify_all();
    }
    return true;
}

void ReadThreadPool::Crew::Loop()
{
    // The first pass has already made the generation 1, so a new thread joins it without being
    // woken.
    unsigned long long seen = 0;
    bool leave = false;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [&] { return generation != seen; });
            seen = generation;
            if (quit)
                return;
            leave = last;
            if (!work) {
                if (leave)
                    return;
                continue;
            }
            ++busy;
        }
        while (Step()) {
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            --busy;
        }
        finished.notify_all();
        if (leave)
            return;
    }
}

} // namespace solvane::dicomread

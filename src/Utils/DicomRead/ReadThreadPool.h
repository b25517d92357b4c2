#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/sys/WorkerThreads.h"

namespace solvane::dicomread {

// Threads of a read: one for each core the process may run on. The decoding
// of compressed slices wants every core, and the header pass and the copying
// of plain ones gain too (measured on 15 cores, lightly loaded: a JPEG
// lossless study in two thirds of eight threads' time, a plain one in five
// sixths).
int ReadThreads();

// The threads of one read, kept from its header pass to its decoding: each
// pass runs work(i) for i in [0, count) on them and on the calling thread,
// which at the end waits only for the items still on the others. The first
// pass starts the threads once its work is out, so that each goes to it as
// it starts while the calling thread starts the next (measured on 15 cores:
// a plain study's read about a twentieth faster than with every thread
// started before the work). tick(done) runs on the calling thread between
// its items and while it waits, so a modal progress dialog keeps moving.
// Once stop is set, the work left is passed over. Threads the system refuses
// leave the work to the others, or to the calling thread alone. An exception
// of the work passes over the rest and is thrown again on the calling thread.
class ReadThreadPool
{
public:
    ReadThreadPool() : m_crew(std::make_shared<Crew>()) {}
    // Does not wait for the threads: they own what they use and leave on
    // their own, since a sleeping one takes up to a millisecond to wake here
    // and freeing a thread's stack costs the freer too.
    ~ReadThreadPool();
    ReadThreadPool(const ReadThreadPool&) = delete;
    ReadThreadPool& operator=(const ReadThreadPool&) = delete;

    // With last, the threads leave once they are out of the pass: they are
    // awake then, and waking them again to leave would cost the caller the
    // wake-ups. No pass follows a last one.
    void Run(int count, const std::function<void(int)>& work, const std::function<void(int)>& tick,
             const std::atomic<bool>* stop = nullptr, bool last = false);

private:
    // What the threads share; theirs as much as the pool's.
    struct Crew
    {
        // One item; false when none is left.
        bool Step();

        void Loop();

        std::mutex mutex;
        std::condition_variable wake, finished;
        unsigned long long generation = 0;
        bool quit = false;
        bool last = false;  // the pass is the last
        int busy = 0;  // threads in a pass
        // The pass's, on the calling thread's stack: set while it runs.
        int count = 0;
        const std::function<void(int)>* work = nullptr;
        const std::atomic<bool>* stop = nullptr;
        sys::FirstError* error = nullptr;
        std::atomic<int> next{0};
        std::atomic<int> done{0};
    };

    std::shared_ptr<Crew> m_crew;
    // Started by the first pass.
    std::optional<sys::WorkerThreads> m_threads;
};

} // namespace solvane::dicomread

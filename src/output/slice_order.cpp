#include "output/slice_order.h"

#include <tbb/info.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace orv {

int solidOutputThreads(int requested) {
    // More threads than cores only take turns on them.
    const int cores = std::max(1, tbb::info::default_concurrency());
    return requested > 0 ? std::min(requested, cores) : cores;
}

namespace detail {

size_t sliceSlots(int threads) {
    // Enough that a thread finishing early finds work while the writer catches up.
    return static_cast<size_t>(std::max(1, threads)) * 4;
}

bool runSlicesOrdered(int count, int threads, size_t slots,
                      const std::function<std::unique_ptr<SliceWorker>()>& makeWorker,
                      const std::function<bool(int, size_t)>& consume) {
    if (count <= 0) return true;
    threads = std::clamp(threads, 1, count);
    // Every worker is made here, on the calling thread, before anything is computed.
    std::vector<std::unique_ptr<SliceWorker>> workers;
    for (int t = 0; t < threads; ++t) workers.push_back(makeWorker());
    if (threads == 1) {
        for (int s = 0; s < count; ++s) {
            const size_t slot = static_cast<size_t>(s) % slots;
            workers[0]->compute(s, slot);
            if (!consume(s, slot)) return false;
        }
        return true;
    }

    // Slices are handed out in increasing order from `next`; a slice may be taken only while
    // its slot is free, i.e. fewer than `slots` slices lie between it and the one consume
    // waits for.
    std::mutex mutex;
    std::condition_variable changed;
    int next = 0, consumed = 0;
    bool stop = false;
    std::vector<char> ready(slots, 0);
    // A slice that throws (out of memory) stops the run; the exception reaches the caller on
    // its own thread, as it would from a one-thread run, instead of leaving consume waiting
    // for a result that never comes.
    std::exception_ptr failure;
    auto takeable = [&] { return next < count && next < consumed + static_cast<int>(slots); };
    auto helper = [&](SliceWorker& worker) {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return stop || next >= count || takeable(); });
            if (stop || next >= count) return;
            const int s = next++;
            lock.unlock();
            try {
                worker.compute(s, static_cast<size_t>(s) % slots);
            } catch (...) {
                lock.lock();
                if (!failure) failure = std::current_exception();
                stop = true;
                changed.notify_all();
                return;
            }
            lock.lock();
            ready[static_cast<size_t>(s) % slots] = 1;
            changed.notify_all();
        }
    };

    bool completed = true;
    tbb::task_arena arena(threads);
    arena.execute([&] {
        tbb::task_group group;
        for (int t = 1; t < threads; ++t) {
            SliceWorker* w = workers[static_cast<size_t>(t)].get();
            group.run([&helper, w] { helper(*w); });
        }
        // The calling thread takes every result in order and, while the next one is not
        // ready, computes slices itself; it sleeps only when no slice can be taken.
        std::unique_lock lock(mutex);
        while (consumed < count && !failure) {
            const size_t slot = static_cast<size_t>(consumed) % slots;
            if (ready[slot]) {
                ready[slot] = 0;
                lock.unlock();
                const bool go = consume(consumed, slot);
                lock.lock();
                ++consumed;
                changed.notify_all();
                if (!go) {
                    completed = false;
                    break;
                }
            } else if (takeable()) {
                const int s = next++;
                lock.unlock();
                try {
                    workers[0]->compute(s, static_cast<size_t>(s) % slots);
                } catch (...) {
                    lock.lock();
                    if (!failure) failure = std::current_exception();
                    break;
                }
                lock.lock();
                ready[static_cast<size_t>(s) % slots] = 1;
            } else {
                changed.wait(lock);
            }
        }
        stop = true;
        changed.notify_all();
        lock.unlock();
        group.wait();
    });
    if (failure) std::rethrow_exception(failure);
    return completed;
}

}  // namespace detail
}  // namespace orv

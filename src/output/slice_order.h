#pragma once
// Independent slices of a solid output computed on several threads, their results taken in
// slice order on the calling thread. Every output that walks the solid slice by slice (slice
// files, estimates, NC height maps, renders) runs through this one pattern:
//
//     forEachSliceOrdered<Partial>(count, threads,
//         [&] { return makeEvaluatorState(); },                      // once per thread
//         [&](State& s, int slice, Partial& out) { ... },            // any thread
//         [&](int slice, Partial& in) { write(in); return !cancelled; });  // calling thread
//
// Contract:
// - makeWorker() makes the per-thread state (typically a built SolidEvaluator). It is called
//   only on the calling thread, before any slice is computed: whatever the objects or shared
//   libraries load lazily is settled before other threads read them, and the objects are no
//   longer read once the first result is taken (the desktop's progress window lets the user
//   work while the output runs).
// - compute(worker, slice, result) runs on any thread, at most one call per worker at a time,
//   and each worker is given strictly increasing slices (an evaluator only moves forward).
//   The result object is reused: compute overwrites all of it.
// - consume(slice, result) runs on the calling thread only, for slices 0 .. count - 1 in
//   order, never concurrently with itself. Progress and cancel belong here; returning false
//   stops the run (slices already being computed are finished and dropped).
// So whatever consume writes or sums comes out the same, bit for bit, for any thread count.
// Returns false when consume stopped the run.
//
// At most a few results per thread wait for consume at any time, so memory stays bounded by
// the threads, not by the slices.
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace orv {

// The threads a solid output uses when `requested` are asked for: all cores for 0 or less,
// and never more than there are cores.
int solidOutputThreads(int requested);

namespace detail {

class SliceWorker {
  public:
    virtual ~SliceWorker() = default;
    virtual void compute(int slice, size_t slot) = 0;
};

// Results kept in flight for `threads` threads.
size_t sliceSlots(int threads);

bool runSlicesOrdered(int count, int threads, size_t slots,
                      const std::function<std::unique_ptr<SliceWorker>()>& makeWorker,
                      const std::function<bool(int slice, size_t slot)>& consume);

}  // namespace detail

template <class Result, class MakeWorker, class Compute, class Consume>
bool forEachSliceOrdered(int count, int threads, MakeWorker&& makeWorker, Compute&& compute,
                         Consume&& consume) {
    using Worker = std::invoke_result_t<MakeWorker&>;
    using ComputeFn = std::remove_reference_t<Compute>;
    const int used = solidOutputThreads(threads);
    const size_t slots = detail::sliceSlots(used);
    std::vector<Result> results(slots);

    class Adapter final : public detail::SliceWorker {
      public:
        Adapter(Worker w, ComputeFn& c, std::vector<Result>& r)
            : worker_(std::move(w)), compute_(c), results_(r) {}
        void compute(int slice, size_t slot) override { compute_(worker_, slice, results_[slot]); }

      private:
        Worker worker_;
        ComputeFn& compute_;
        std::vector<Result>& results_;
    };

    return detail::runSlicesOrdered(
        count, used, slots,
        [&]() -> std::unique_ptr<detail::SliceWorker> {
            return std::make_unique<Adapter>(makeWorker(), compute, results);
        },
        [&](int slice, size_t slot) { return consume(slice, results[slot]); });
}

}  // namespace orv

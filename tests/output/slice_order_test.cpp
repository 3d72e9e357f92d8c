// Slices computed on several threads and taken in order: what comes out must not depend on
// the thread count, and the calling thread alone sees results, progress and cancel.
#include "output/slice_order.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <sstream>
#include <thread>

#include "model/design_file.h"
#include "output/estimate.h"
#include "output/slicer.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// The pattern's promises, checked from inside: consume in order on the calling thread, each
// worker fed increasing slices, workers made before anything runs, stop honoured.
TEST(ForEachSliceOrdered, ConsumesInOrderOnTheCallingThread) {
    // The cases cover an empty run, one slice, a single thread, fewer slices than threads (3 on
    // 8), and a consumer that stops at slice 37.
    struct Case {
        int count, threads, stopAt;  // stopAt < 0: run to the end
    } cases[] = {{0, 2, -1},   {1, 2, -1},   {500, 1, -1}, {500, 2, -1},
                 {500, 3, -1}, {500, 2, 37}, {3, 8, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.count << " slices, " << c.threads << " threads, stop at " << c.stopAt);
        const std::thread::id caller = std::this_thread::get_id();
        std::atomic<int> made = 0, computed = 0;
        std::atomic<bool> madeAfterStart = false, notIncreasing = false;
        std::vector<int> seen;
        bool offThread = false;
        // Per-worker state: last holds the previous slice this worker computed, so that a slice
        // fed out of order is caught.
        struct Worker {
            int last = -1;
        };
        const bool finished = forEachSliceOrdered<long>(
            c.count, c.threads,
            [&] {
                // Any worker made after computing began, or made off the calling thread, sets the
                // flag. All workers must be made up front on the caller.
                if (computed > 0) madeAfterStart = true;
                if (std::this_thread::get_id() != caller) madeAfterStart = true;
                ++made;
                return Worker{};
            },
            [&](Worker& w, int slice, long& out) {
                if (slice <= w.last) notIncreasing = true;
                w.last = slice;
                ++computed;
                long sum = 0;  // some work, so that threads overlap
                for (int i = 0; i < 20000; ++i) sum += (i ^ slice) % 7;
                // Since sum is below 20000 × 7 = 140000, less than 1000003, each slice's value is
                // distinct, and the consumer can recompute it to check that it got that slice's
                // own result.
                out = slice * 1000003L + sum;
            },
            [&](int slice, long& in) {
                if (std::this_thread::get_id() != caller) offThread = true;
                long sum = 0;
                for (int i = 0; i < 20000; ++i) sum += (i ^ slice) % 7;
                EXPECT_EQ(in, slice * 1000003L + sum) << "result of slice " << slice;
                seen.push_back(slice);
                // Returning false stops the run after this slice is consumed. So stopping at 37
                // still sees 38 slices, as want counts below.
                return slice != c.stopAt;
            });
        EXPECT_EQ(finished, c.stopAt < 0);
        const int want = c.stopAt < 0 ? c.count : c.stopAt + 1;
        ASSERT_EQ(static_cast<int>(seen.size()), want);
        for (int i = 0; i < want; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], i);
        EXPECT_FALSE(offThread);
        EXPECT_FALSE(madeAfterStart);
        EXPECT_FALSE(notIncreasing);
        // At most one worker per thread, and at least one is allowed even when count is 0.
        EXPECT_LE(made.load(), std::max(1, c.threads));
    }
}

// A slice that throws (out of memory) must end the run with that exception on the calling
// thread, whichever thread computed it, instead of leaving the run waiting for its result.
TEST(ForEachSliceOrdered, AThrowingSliceReachesTheCaller) {
    for (int threads : {1, 2, 3}) {
        for (int bad : {0, 1, 250}) {
            SCOPED_TRACE(::testing::Message() << threads << " threads, slice " << bad << " throws");
            int consumed = 0;
            EXPECT_THROW(forEachSliceOrdered<int>(
                             300, threads, [] { return 0; },
                             [&](int&, int slice, int& out) {
                                 if (slice == bad) throw std::bad_alloc();
                                 out = slice;
                             },
                             [&](int, int&) {
                                 ++consumed;
                                 return true;
                             }),
                         std::bad_alloc);
            // No slice at or after the throwing one may be consumed; with slice 0 throwing,
            // nothing is consumed.
            EXPECT_LE(consumed, bad);
        }
    }
}

// Counts update calls and flags any call made on a thread other than the one that built it.
// Because calls is incremented first, the cancelAt-th call (counting from 1) returns false; the
// default of -1 never cancels.
class CountingProgress final : public Progress {
  public:
    explicit CountingProgress(int cancelAt = -1) : cancelAt_(cancelAt) {}
    bool update(double) override {
        if (std::this_thread::get_id() != caller_) offThread = true;
        return ++calls != cancelAt_;
    }
    int calls = 0;
    bool offThread = false;

  private:
    int cancelAt_;
    std::thread::id caller_ = std::this_thread::get_id();
};

class SamplesOnThreads : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        // Each parameter names a design file under the source tree's examples directory.
        ASSERT_EQ(openDesignFile(doc, fs::path(ORV_SOURCE_DIR) / "examples" / GetParam()),
                  StatusCode::Ok);
    }
    Document doc;
};

TEST_P(SamplesOnThreads, SliceFilesAreTheSameBytesForAnyThreadCount) {
    std::string reference;
    for (int threads : {1, 2, 3}) {
        SCOPED_TRACE(::testing::Message() << threads << " threads");
        SliceJob job;
        job.thickness = 0.0254;
        job.threads = threads;
        std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
        CountingProgress progress;
        const SliceReport r = sliceObjects(doc.objects(), job, out, &progress);
        ASSERT_EQ(r.status, StatusCode::Ok);
        // The progress sink must get exactly one update per slice reported.
        EXPECT_EQ(progress.calls, r.slices) << "one step per slice";
        EXPECT_FALSE(progress.offThread);
        // The one-thread run comes first and gives the reference bytes; the runs with two and
        // three threads must match it exactly.
        if (threads == 1)
            reference = out.str();
        else
            EXPECT_TRUE(out.str() == reference) << "bytes differ from the one-thread file";
    }
    // A cancel on any thread count stops the run where the user pressed it.
    SliceJob job;
    job.thickness = 0.0254;
    job.threads = 2;
    std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
    CountingProgress cancel(10);
    EXPECT_EQ(sliceObjects(doc.objects(), job, out, &cancel).status, StatusCode::Cancelled);
    // Cancelling on the tenth update must end the run with no further updates, so calls stays at
    // 10.
    EXPECT_EQ(cancel.calls, 10);
}

TEST_P(SamplesOnThreads, EstimatesAreTheSameNumbersForAnyThreadCount) {
    SolidEstimate reference;
    for (int threads : {1, 2, 3}) {
        SCOPED_TRACE(::testing::Message() << threads << " threads");
        EstimateOptions options;
        options.centre = true;
        options.threads = threads;
        CountingProgress progress;
        const SolidEstimate e = estimateSolid(doc.objects(), options, &progress);
        ASSERT_TRUE(e.ok());
        EXPECT_FALSE(progress.offThread);
        if (threads == 1) {
            reference = e;
            continue;
        }
        // These are exact comparisons, not tolerances: the thread count must not change a single
        // bit of the results.
        EXPECT_EQ(e.volume, reference.volume);
        EXPECT_EQ(e.length, reference.length);
        EXPECT_EQ(e.centre, reference.centre);
    }
    EstimateOptions options;
    options.threads = 2;
    CountingProgress cancel(5);
    EXPECT_EQ(estimateSolid(doc.objects(), options, &cancel).status, StatusCode::Cancelled);
    EXPECT_EQ(cancel.calls, 5);
}

// Both test bodies run once for each of the two example designs.
INSTANTIATE_TEST_SUITE_P(Examples, SamplesOnThreads, ::testing::Values("ring.ovd", "pendant.ovd"));

}  // namespace
}  // namespace orv

// Stamps and release sinks of the data a back end uploads: a stamp is never seen twice, and the
// one sink holding a resource hears of its death exactly once.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <new>
#include <set>
#include <utility>
#include <vector>

#include "core/gpu_resource.h"

using core::GpuReleaseSink;
using core::GpuResource;

namespace {

// One row of the stamp table. The lambda builds its own objects and returns the stamps it read;
// the test compares them only for being distinct, so their order is free and a new case needs just
// a new row.
struct StampCase {
  const char* name;
  // Stamps taken along the way; every one must differ from the others.
  std::function<std::vector<std::uint64_t>()> stamps;
};

const StampCase kStampCases[] = {
    {"two new objects",
     [] {
       GpuResource a, b;
       return std::vector{a.Stamp(), b.Stamp()};
     }},
    {"a copy and its original",
     [] {
       GpuResource a;
       GpuResource copy(a);
       return std::vector{a.Stamp(), copy.Stamp()};
     }},
    {"before and after a change",
     [] {
       GpuResource a;
       // Held by value, so it keeps the old stamp once the object has moved on to a new one.
       const auto before = a.Stamp();
       a.MarkChanged();
       return std::vector{before, a.Stamp()};
     }},
    {"assigned to: target before and after, source",
     [] {
       GpuResource a, b;
       const auto before = a.Stamp();
       // Assignment has to give a third stamp: keeping the target's old one would hide the new
       // contents, and taking over the source's would let two objects share one.
       a = b;
       return std::vector{before, a.Stamp(), b.Stamp()};
     }},
    // The source's contents went with the move, so it changed too.
    {"moved: source before and after, target",
     [] {
       GpuResource a;
       const auto before = a.Stamp();
       GpuResource b(std::move(a));
       return std::vector{before, a.Stamp(), b.Stamp()};
     }},
    {"move-assigned: both before and after",
     [] {
       GpuResource a, b;
       const auto a0 = a.Stamp(), b0 = b.Stamp();
       a = std::move(b);
       return std::vector{a0, b0, a.Stamp(), b.Stamp()};
     }},
    // The case a cache keyed by address must not mistake for the dead object.
    {"a new object built where a dead one lay",
     [] {
       // Raw storage with placement new makes both objects share one address for sure, which two
       // heap allocations would not promise. Nothing destroys them automatically, hence the
       // explicit destructor calls.
       alignas(GpuResource) unsigned char slot[sizeof(GpuResource)];
       auto* first = new (slot) GpuResource;
       const auto dead = first->Stamp();
       first->~GpuResource();
       auto* second = new (slot) GpuResource;
       const auto fresh = second->Stamp();
       second->~GpuResource();
       return std::vector{dead, fresh};
     }},
};

}  // namespace

TEST(GpuResource, StampsAreNeverSeenTwice) {
  for (const StampCase& c : kStampCases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint64_t> stamps = c.stamps();
    // The set drops repeats, so equal sizes mean no stamp came twice: 5, 7, 5 would leave two of
    // three and fail.
    const std::set<std::uint64_t> distinct(stamps.begin(), stamps.end());
    EXPECT_EQ(distinct.size(), stamps.size());
    EXPECT_EQ(distinct.count(0), 0u) << "0 is kept for \"nothing uploaded\"";
  }
}

namespace {

// Keeps the bare pointers for counting and comparing addresses. They may outlive their resources,
// so they must not be dereferenced.
struct RecordingSink : GpuReleaseSink {
  std::vector<const GpuResource*> released;
  void GpuResourceReleased(const GpuResource* resource) override { released.push_back(resource); }
};

struct SinkCase {
  const char* name;
  std::function<void(RecordingSink& a, RecordingSink& b)> run;
  // Notices expected in each sink once run has returned, when the resources local to it are
  // already destroyed.
  std::size_t toldA, toldB;
};

const SinkCase kSinkCases[] = {
    {"never uploaded: nobody is told", [](RecordingSink&, RecordingSink&) { GpuResource r; }, 0, 0},
    {"death tells the sink",
     [](RecordingSink& a, RecordingSink&) {
       GpuResource r;
       r.AttachReleaseSink(&a);
     },
     1, 0},
    {"attached twice by the same sink: told once",
     [](RecordingSink& a, RecordingSink&) {
       GpuResource r;
       r.AttachReleaseSink(&a);
       r.AttachReleaseSink(&a);
     },
     1, 0},
    {"detached by its sink: not told",
     [](RecordingSink& a, RecordingSink&) {
       GpuResource r;
       r.AttachReleaseSink(&a);
       r.DetachReleaseSink(&a);
     },
     0, 0},
    {"another sink cannot detach it",
     [](RecordingSink& a, RecordingSink& b) {
       GpuResource r;
       r.AttachReleaseSink(&a);
       r.DetachReleaseSink(&b);
     },
     1, 0},
    // The first drops its copy when the second takes over, so neither is left holding one.
    {"a second sink takes over",
     [](RecordingSink& a, RecordingSink& b) {
       GpuResource r;
       r.AttachReleaseSink(&a);
       // The takeover accounts for a's single notice and r's death for b's; telling a again at the
       // death would make its count 2.
       r.AttachReleaseSink(&b);
       EXPECT_EQ(a.released.size(), 1u) << "told when b attached, before the death";
     },
     1, 1},
    {"a copy of an uploaded object is not uploaded",
     [](RecordingSink& a, RecordingSink&) {
       GpuResource r;
       r.AttachReleaseSink(&a);
       GpuResource copy(r);
       // Three objects die at the end of this lambda but one notice is expected, so the sink may
       // not end up attached to more than one of them.
       GpuResource moved(std::move(r));
     },
     1, 0},
    {"an uploaded object assigned to keeps its sink",
     [](RecordingSink& a, RecordingSink&) {
       GpuResource r, other;
       r.AttachReleaseSink(&a);
       r = other;
       // Covers move assignment after the copy above. The temporary dies with this statement,
       // without a notice; the one expected comes from r itself.
       r = GpuResource();
     },
     1, 0},
};

}  // namespace

TEST(GpuResource, TheSinkHoldingAResourceIsToldOfItsDeathOnce) {
  for (const SinkCase& c : kSinkCases) {
    SCOPED_TRACE(c.name);
    // Fresh sinks for each case, declared outside run so that they outlive the resources that
    // report to them.
    RecordingSink a, b;
    c.run(a, b);
    EXPECT_EQ(a.released.size(), c.toldA);
    EXPECT_EQ(b.released.size(), c.toldB);
  }
}

TEST(GpuResource, TheSinkIsToldTheAddressItWasGiven) {
  RecordingSink sink;
  alignas(GpuResource) unsigned char slot[sizeof(GpuResource)];
  auto* r = new (slot) GpuResource;
  r->AttachReleaseSink(&sink);
  EXPECT_EQ(r->ReleaseSink(), &sink);
  r->~GpuResource();
  // Stops the test here on a wrong count, so the index below never reads an empty vector.
  ASSERT_EQ(sink.released.size(), 1u);
  EXPECT_EQ(static_cast<const void*>(sink.released[0]), static_cast<const void*>(slot));
}

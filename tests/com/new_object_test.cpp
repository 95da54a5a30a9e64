// SPDX-License-Identifier: MIT
#include "com/new_object.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>

#include "com/CUnknown.h"

namespace {

using tessaly::com::ComPtr;
using tessaly::com::NewObject;
using tessaly::com::NewOwned;

// What a test object's constructor does.
enum class Construction { kSucceeds, kReportsFailure, kCannotBeAllocated };

// A reference-counted object whose constructor reports `E_UNEXPECTED` when
// told to, and whose allocation fails when told to.
class CCountedObject final : public CUnknown, public IUnknown {
 public:
  CCountedObject(Construction construction, int* alive, HRESULT* phr)
      : CUnknown(NAME("counted object"), nullptr), alive_(alive) {
    ++*alive_;
    if (construction == Construction::kReportsFailure) *phr = E_UNEXPECTED;
  }
  ~CCountedObject() override { --*alive_; }
  DECLARE_IUNKNOWN

  static void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept {
    return failNextAllocation ? nullptr : ::operator new(size, tag);
  }
  static void operator delete(void* object) noexcept { ::operator delete(object); }

  static inline bool failNextAllocation = false;

 private:
  int* alive_;
};

// A part owned outright, with a constructor that takes no result parameter.
struct Part {
  explicit Part(int* alive) : alive(alive) { ++*alive; }
  ~Part() { --*alive; }
  int* alive;
};

// A part whose constructor can report a failure.
struct FailingPart {
  FailingPart(int* alive, HRESULT* phr) : alive(alive) {
    ++*alive;
    *phr = E_FAIL;
  }
  ~FailingPart() { --*alive; }
  int* alive;
};

class NewObjectTest : public ::testing::TestWithParam<Construction> {};

TEST_P(NewObjectTest, HandsOutOneReferenceOrNothingAndLeaksNothing) {
  const Construction construction = GetParam();
  int alive = 0;
  CCountedObject::failNextAllocation = construction == Construction::kCannotBeAllocated;
  ComPtr<CCountedObject> object;
  const HRESULT hr = NewObject(object, construction, &alive);
  CCountedObject::failNextAllocation = false;
  switch (construction) {
    case Construction::kSucceeds:
      EXPECT_EQ(hr, S_OK);
      ASSERT_TRUE(object);
      EXPECT_EQ(alive, 1);
      // The only reference is the one handed out: releasing it deletes the object.
      EXPECT_EQ(object->AddRef(), 2u);
      EXPECT_EQ(object->Release(), 1u);
      object.Reset();
      EXPECT_EQ(alive, 0);
      break;
    case Construction::kReportsFailure:
      EXPECT_EQ(hr, E_UNEXPECTED);
      EXPECT_FALSE(object);
      EXPECT_EQ(alive, 0);
      break;
    case Construction::kCannotBeAllocated:
      EXPECT_EQ(hr, E_OUTOFMEMORY);
      EXPECT_FALSE(object);
      EXPECT_EQ(alive, 0);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Constructions, NewObjectTest,
                         ::testing::Values(Construction::kSucceeds, Construction::kReportsFailure,
                                           Construction::kCannotBeAllocated),
                         [](const ::testing::TestParamInfo<Construction>& info) {
                           switch (info.param) {
                             case Construction::kSucceeds:
                               return "Succeeds";
                             case Construction::kReportsFailure:
                               return "ReportsFailure";
                             case Construction::kCannotBeAllocated:
                               return "CannotBeAllocated";
                           }
                           return "Unknown";
                         });

TEST(NewObject, AFailureLeavesWhatTheTargetHeldAlone) {
  int alive = 0;
  ComPtr<CCountedObject> object;
  ASSERT_EQ(NewObject(object, Construction::kSucceeds, &alive), S_OK);
  CCountedObject* const first = object.Get();
  EXPECT_EQ(NewObject(object, Construction::kReportsFailure, &alive), E_UNEXPECTED);
  EXPECT_EQ(object.Get(), first);
  EXPECT_EQ(alive, 1);
}

TEST(NewOwned, OwnsThePartOrDeletesItOnAReportedFailure) {
  int alive = 0;
  std::unique_ptr<Part> part;
  EXPECT_EQ(NewOwned(part, &alive), S_OK);
  ASSERT_TRUE(part);
  EXPECT_EQ(alive, 1);

  std::unique_ptr<FailingPart> failing;
  EXPECT_EQ(NewOwned(failing, &alive), E_FAIL);
  EXPECT_FALSE(failing);
  EXPECT_EQ(alive, 1);
  part.reset();
  EXPECT_EQ(alive, 0);
}

}  // namespace

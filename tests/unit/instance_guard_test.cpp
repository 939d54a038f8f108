#include "app/instance_guard.h"

#include <gtest/gtest.h>

namespace selvix {
namespace {

TEST(InstanceGuardTest, AnExistingMutexAndADeniedOneMeanAnotherCopyAnyOtherFailureTheFirst) {
  const struct {
    MutexCreation creation;
    bool anotherCopy;
  } cases[] = {
      {MutexCreation::Created, false},
      {MutexCreation::AlreadyExisted, true},
      {MutexCreation::AccessDenied, true},
      {MutexCreation::Failed, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AnotherCopyRuns(c.creation), c.anotherCopy) << static_cast<int>(c.creation);
  }
}

}  // namespace
}  // namespace selvix

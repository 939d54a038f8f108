/*
 * Checks how a run learns whether it is the first copy, and in what order it takes and lets go of
 * two mutexes. ClaimInstance turns the outcomes of the start lock and the instance mutex into
 * First, AnotherCopy or Busy. A command that takes both goes on holding them until EndLoneRun.
 */
#include "app/instance_guard.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace selvix::testing {
namespace {

// A mutex must exist before access to it can be refused, so AccessDenied proves another copy as
// HeldElsewhere does; Failed proves nothing.
TEST(InstanceGuardTest, AHeldMutexAndADeniedOneMeanAnotherCopyAnyOtherFailureTheFirst) {
  const struct {
    MutexTaking taking;
    bool anotherCopy;
  } cases[] = {
      {MutexTaking::Taken, false},
      {MutexTaking::HeldElsewhere, true},
      {MutexTaking::AccessDenied, true},
      {MutexTaking::Failed, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AnotherCopyRuns(c.taking), c.anotherCopy) << static_cast<int>(c.taking);
  }
}

// The start lock is waited for first; the instance mutex, taken at once only
// then, decides. Only a command that comes first keeps the lock.
TEST(InstanceGuardTest, TheStartLockIsWaitedForAndTheInstanceMutexDecides) {
  struct Case {
    const char* name;
    // What the fake system answers for each mutex. The Busy rows set the instance to Taken, which
    // would give First if it were asked for.
    MutexTaking lock, instance;
    Claimant claimant;
    Claim claim;
    Log log;
  };
  // Only HeldElsewhere on the lock means Busy; a denied or failed lock lets the claim go on. A
  // release is logged only where the lock was taken, since a mutex not owned cannot be let go.
  const Case cases[] = {
      {"a start, first", MutexTaking::Taken, MutexTaking::Taken, Claimant::Start, Claim::First,
       {kTakeLock, kTakeInstance, kReleaseLock}},
      {"a command, first: works alone and keeps the lock", MutexTaking::Taken, MutexTaking::Taken,
       Claimant::Command, Claim::First, {kTakeLock, kTakeInstance}},
      {"a start beside a copy", MutexTaking::Taken, MutexTaking::HeldElsewhere, Claimant::Start,
       Claim::AnotherCopy, {kTakeLock, kTakeInstance, kReleaseLock}},
      {"a command beside a copy", MutexTaking::Taken, MutexTaking::HeldElsewhere,
       Claimant::Command, Claim::AnotherCopy, {kTakeLock, kTakeInstance, kReleaseLock}},
      {"a command beside a copy under another token", MutexTaking::Taken,
       MutexTaking::AccessDenied, Claimant::Command, Claim::AnotherCopy,
       {kTakeLock, kTakeInstance, kReleaseLock}},
      {"an instance mutex that fails counts as first", MutexTaking::Taken, MutexTaking::Failed,
       Claimant::Command, Claim::First, {kTakeLock, kTakeInstance}},
      // The instance mutex is not even asked for.
      {"a start while a command works alone past the wait", MutexTaking::HeldElsewhere,
       MutexTaking::Taken, Claimant::Start, Claim::Busy, {kTakeLock}},
      {"a command while a command works alone past the wait", MutexTaking::HeldElsewhere,
       MutexTaking::Taken, Claimant::Command, Claim::Busy, {kTakeLock}},
      // Without the lock, the instance mutex alone decides; nothing to let go.
      {"a lock denied, a copy runs", MutexTaking::AccessDenied, MutexTaking::HeldElsewhere,
       Claimant::Command, Claim::AnotherCopy, {kTakeLock, kTakeInstance}},
      {"a lock denied, first", MutexTaking::AccessDenied, MutexTaking::Taken, Claimant::Start,
       Claim::First, {kTakeLock, kTakeInstance}},
      {"a lock that fails, first", MutexTaking::Failed, MutexTaking::Taken, Claimant::Command,
       Claim::First, {kTakeLock, kTakeInstance}},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.system.startLock = c.lock;
    rig.system.mutex = c.instance;
    EXPECT_EQ(ClaimInstance(rig.system, c.claimant), c.claim) << c.name;
    EXPECT_EQ(rig.log, c.log) << c.name;
  }
}

// In the other order, a start waiting for the lock could get it while the instance mutex is still
// held, and take the ending run for another copy.
TEST(InstanceGuardTest, ALoneRunLetsGoOfTheInstanceMutexBeforeTheLock) {
  Rig rig;
  // Asserted, because EndLoneRun has a meaning only after a claim that came first.
  ASSERT_EQ(ClaimInstance(rig.system, Claimant::Command), Claim::First);
  EndLoneRun(rig.system);
  EXPECT_EQ(rig.log, (Log{kTakeLock, kTakeInstance, kReleaseInstance, kReleaseLock}));
}

}  // namespace
}  // namespace selvix::testing

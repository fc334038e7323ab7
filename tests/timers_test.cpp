// Timer1 and the frame timer on a virtual clock; the fixed random generator.
#include <gtest/gtest.h>

#include <set>

#include "platform/random.h"
#include "platform/timers.h"

namespace frothwick {
namespace {

TEST(WindowTimerTest, EnablingOrChangingTheIntervalStartsAFullWaitButRepeatingItDoesNot) {
  VirtualClock clock;
  WindowTimer t(clock, 2000, false);
  EXPECT_FALSE(t.DueAt());
  clock.Set(100);
  t.SetEnabled(true);
  EXPECT_EQ(*t.DueAt(), 2100);
  clock.Set(1500);
  t.SetEnabled(true);  // already on: nothing changes
  t.SetInterval(2000);
  EXPECT_EQ(*t.DueAt(), 2100);
  t.SetInterval(5000);  // a new interval: a new full wait
  EXPECT_EQ(*t.DueAt(), 6500);
  clock.Set(6500);
  t.Delivered();  // fires once per interval while enabled
  EXPECT_EQ(*t.DueAt(), 11500);
  t.SetEnabled(false);
  EXPECT_FALSE(t.DueAt());
  t.SetInterval(300);  // changed while stopped: takes effect when enabled
  clock.Set(7000);
  t.SetEnabled(true);
  EXPECT_EQ(*t.DueAt(), 7300);
}

TEST(FrameTimerTest, AdvancesADeadlineWithoutRunningABacklog) {
  VirtualClock clock;
  FrameTimer t(clock);
  EXPECT_EQ(*t.DueAt(), 30);
  clock.Set(31);  // a late tick does not push the schedule
  t.Delivered();
  EXPECT_EQ(*t.DueAt(), 60);
  clock.Set(500);  // a stall: start again from now
  t.Delivered();
  EXPECT_EQ(*t.DueAt(), 530);
  t.SetEnabled(false);
  EXPECT_FALSE(t.DueAt());
  clock.Set(900);
  t.SetEnabled(true);
  EXPECT_EQ(*t.DueAt(), 900);
}

TEST(RandomTest, IsFixedPerSeedAndStaysInRange) {
  Pcg32 a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const int32_t va = a.Random(120);
    EXPECT_EQ(va, b.Random(120));
    differs |= va != c.Random(120);
    EXPECT_GE(va, 0);
    EXPECT_LT(va, 120);
  }
  EXPECT_TRUE(differs);
  // The algorithm is fixed in the code: these values must never change.
  Pcg32 fixed(1);
  EXPECT_EQ(fixed.Random(1000), 939);
  EXPECT_EQ(fixed.Random(4), 2);
  EXPECT_EQ(a.Random(0), 0);
  EXPECT_EQ(a.Random(-5), 0);
  std::set<int32_t> seen;
  for (int i = 0; i < 200; ++i) seen.insert(a.Random(4));
  EXPECT_EQ(seen, (std::set<int32_t>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace frothwick

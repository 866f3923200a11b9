/*
 * Checks that RaiseDescriptorLimit lifts the soft limit on open files to the hard one, returns it,
 * and gives the same result when called again.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "DescriptorLimit.h"

namespace {
TEST(DescriptorLimit, SoftLimitIsRaisedToTheHardOne) {
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    if (saved.rlim_max <= 256) GTEST_SKIP() << "hard limit too low to lower the soft one";
    // The hard limit stays as it is: an unprivileged process could not raise it back.
    rlimit low = saved;
    low.rlim_cur = 256;  // a desktop session's usual 1,024, or lower
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);

    EXPECT_EQ(RaiseDescriptorLimit(), static_cast<unsigned long>(saved.rlim_max));
    rlimit now{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &now), 0);
    EXPECT_EQ(now.rlim_cur, saved.rlim_max);
    EXPECT_EQ(RaiseDescriptorLimit(), static_cast<unsigned long>(saved.rlim_max));
    ::setrlimit(RLIMIT_NOFILE, &saved);
}
}  // namespace

/*
 * Checks that Normalize rescales its argument in place and that Cross returns a right-handed
 * product.
 */
#include <gtest/gtest.h>

#include "math/Vec3.h"

TEST(Normalize, ZeroVectorStaysZero) {
    Vec3 v{0, 0, 0};
    Normalize(v);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
}

TEST(Normalize, ScalesToUnitLength) {
    Vec3 v{3, 0, 4};
    Normalize(v);
    // The length is 5, leaving 3/5 and 4/5, neither exact in binary.
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.0f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
}

TEST(Cross, FollowsTheRightHandRule) {
    const Vec3 c = Cross({1, 0, 0}, {0, 1, 0});
    EXPECT_EQ(c.x, 0.0f);
    EXPECT_EQ(c.y, 0.0f);
    EXPECT_EQ(c.z, 1.0f);
}

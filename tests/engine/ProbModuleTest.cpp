#include "ProbModule.h"

#include <gtest/gtest.h>

#include <boost/math/special_functions/gamma.hpp>
#include <cmath>
#include <limits>

namespace {

using nestry::ProbModule::x2prob;

// Where the true tail lies between the floor and the cap the series must agree with it well
// below the fourth decimal shown. The stopping rule (next term below 1e-6 of the sum) leaves
// a remainder of a few 1e-6, growing slowly with df.
TEST(X2Prob, AgreesWithTheRegularizedUpperGamma) {
    for (long df : {1, 2, 3, 4, 5, 7, 10, 15, 20, 30, 50, 100, 200, 1000}) {
        for (double x = 0.05; x < 3000; x *= 1.02) {
            const double exact = boost::math::gamma_q(0.5 * df, 0.5 * x);
            if (exact < 1e-4 || exact > 0.9999) {
                continue;
            }
            EXPECT_NEAR(x2prob(x, df), exact, 1e-5) << "x=" << x << " df=" << df;
        }
    }
}

TEST(X2Prob, KnownPoints) {
    struct Case {
        double x;
        long df;
        double p;
    };
    const Case cases[] = {
        {3.84, 1, 0.0500435},
        {5.99, 2, 0.0500367},
        {1.0, 1, 0.3173105},
        {10.0, 2, std::exp(-5.0)},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(x2prob(c.x, c.df), c.p, 2e-6) << "x=" << c.x << " df=" << c.df;
    }
}

TEST(X2Prob, IsCappedNearOne) {
    for (long df : {1, 2, 50}) {
        EXPECT_EQ(x2prob(0.0, df), .9999) << "df=" << df;
    }
    EXPECT_EQ(x2prob(1.0, 20), .9999);
    // Far in the lower tail the front factor underflows with the statistic below the mean:
    // the tail is all but 1, so the cap holds.
    EXPECT_EQ(x2prob(1.0, 5000), .9999);
}

TEST(X2Prob, LargeStatisticsGiveTheSeriesTruncationOrZero) {
    // The stopping rule leaves a remainder of order 1e-6 instead of the true tail.
    const double p100 = x2prob(100.0, 1);
    EXPECT_GT(p100, 1e-7);
    EXPECT_LT(p100, 1e-5);

    // Around 1450 the series sum overflows while the front factor is still subnormal.
    EXPECT_EQ(x2prob(1450.0, 1), -std::numeric_limits<double>::infinity());

    // Beyond that the front factor underflows: the tail is practically 0, never the cap.
    for (double x : {1500.0, 2000.0, 1e6, 1e300}) {
        EXPECT_EQ(x2prob(x, 1), 0.0) << "x=" << x;
    }
    EXPECT_EQ(x2prob(1600.0, 10), 0.0);
}

TEST(X2Prob, DegenerateArguments) {
    EXPECT_TRUE(std::isnan(x2prob(-1.0, 3)));
    EXPECT_TRUE(std::isnan(x2prob(std::numeric_limits<double>::infinity(), 2)));
    EXPECT_TRUE(std::isnan(x2prob(std::nan(""), 2)));
    EXPECT_TRUE(std::isnan(x2prob(0.0, 0)));
    const double noDf = x2prob(5.0, 0);
    EXPECT_GE(noDf, 0.0);
    EXPECT_LT(noDf, 1e-6);
}

}  // namespace

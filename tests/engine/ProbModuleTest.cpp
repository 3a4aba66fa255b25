#include "ProbModule.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

#include "Reference.h"

namespace {

using nestry::ProbModule::x2prob;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::int64_t kMaxDf = std::numeric_limits<std::int64_t>::max();

// Q(df/2, x/2) from mpmath at 40 to 60 digits for about 2,500 statistics over df 1 to 2^63-1,
// from 1e-300 to far past the underflow of the tail (reference/make_reference.py). Where the tail
// is a normal double, x2prob must agree to 1e-12 of it; below, to 1e-12 of the smallest normal
// double. Above .9999 it must give the cap exactly.
TEST(X2Prob, AgreesWithTheExactTail) {
    int rows = 0;
    int capped = 0;
    int underflowing = 0;
    double worst = 0.0;
    for (const std::string& line : referenceLines("values.txt")) {
        std::istringstream fields(line);
        std::int64_t df = 0;
        std::string xText, qText;
        ASSERT_TRUE(fields >> df >> xText >> qText) << line;
        const double x = std::stod(xText);
        const double exact = std::strtod(qText.c_str(), nullptr);  // may underflow to 0
        const double p = x2prob(x, df);
        ++rows;
        if (exact > .9999) {
            ++capped;
            EXPECT_EQ(p, .9999) << line;
            continue;
        }
        underflowing += exact < DBL_MIN;
        const double error = std::fabs(p - exact) / std::max(exact, DBL_MIN);
        worst = std::max(worst, error);
        EXPECT_LE(error, 1e-12) << line << " gives " << p;
    }
    EXPECT_GE(rows, 2400);
    EXPECT_GE(capped, 300);
    EXPECT_GE(underflowing, 50);
    std::ostringstream worstText;
    worstText << worst;
    RecordProperty("worst_relative_error", worstText.str());
}

// Critical values as chi-square tables print them: to three decimals as in the NIST/SEMATECH
// e-Handbook of Statistical Methods (1.3.6.7.4, upper tail), and the six-decimal textbook values.
TEST(X2Prob, PrintedCriticalValues) {
    struct Case {
        double x;
        std::int64_t df;
        double p;     // the table's probability
        double step;  // half a unit of the last printed digit times the density there
    };
    const Case cases[] = {
        {3.841459, 1, .05, 1e-7},  {5.991465, 2, .05, 1e-7},  {18.307038, 10, .05, 1e-7},
        {6.634897, 1, .01, 1e-7},  {2.706, 1, .10, 4e-5},     {10.828, 1, .001, 2e-6},
        {11.070, 5, .05, 1e-5},    {15.086, 5, .01, 5e-6},    {23.209, 10, .01, 3e-6},
        {31.410, 20, .05, 1e-5},   {37.566, 20, .01, 3e-6},   {43.773, 30, .05, 1e-5},
        {124.342, 100, .05, 1e-5}, {135.807, 100, .01, 2e-6}, {149.449, 100, .001, 2e-6},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(x2prob(c.x, c.df), c.p, c.step) << c.x << " on " << c.df << " df";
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
    // On 2 df the tail is exactly e^(-x/2).
    for (double x : {0.5, 10.0, 100.0, 1000.0}) {
        EXPECT_NEAR(x2prob(x, 2), std::exp(-0.5 * x), 1e-14 * std::exp(-0.5 * x)) << x;
    }
}

TEST(X2Prob, IsCappedNearOne) {
    for (std::int64_t df : {std::int64_t{1}, std::int64_t{2}, std::int64_t{50}, kMaxDf}) {
        EXPECT_EQ(x2prob(0.0, df), .9999) << "df=" << df;
        EXPECT_EQ(x2prob(-0.0, df), .9999) << "df=" << df;
        EXPECT_EQ(x2prob(5e-324, df), .9999) << "df=" << df;
    }
    EXPECT_EQ(x2prob(1.0, 20), .9999);
    EXPECT_EQ(x2prob(1.0, 5000), .9999);
    EXPECT_EQ(x2prob(1e18, kMaxDf), .9999);
}

// Far beyond the mean the tail is 0 in doubles, never the cap or a negative number.
TEST(X2Prob, FarTailsAreZero) {
    for (double x : {1500.0, 2000.0, 1e6, 1e300, DBL_MAX}) {
        EXPECT_EQ(x2prob(x, 1), 0.0) << "x=" << x;
    }
    EXPECT_EQ(x2prob(1600.0, 10), 0.0);
    EXPECT_EQ(x2prob(2.4e6, 1000000), 0.0);
    EXPECT_EQ(x2prob(1e300, kMaxDf), 0.0);
    EXPECT_EQ(x2prob(DBL_MAX, kMaxDf), 0.0);
    // Just short of the underflow the tail is a subnormal number, not 0.
    EXPECT_GT(x2prob(1450.0, 1), 0.0);
    EXPECT_LT(x2prob(1450.0, 1), DBL_MIN);
}

TEST(X2Prob, DegenerateArguments) {
    const double nan = std::nan("");
    for (std::int64_t df : {std::int64_t{1}, std::int64_t{3}, std::int64_t{100000}, kMaxDf}) {
        for (double x : {-1.0, -5e-324, -1e300, -kInf, kInf, nan}) {
            EXPECT_TRUE(std::isnan(x2prob(x, df))) << x << " on " << df << " df";
        }
    }
    // No distribution has a negative number of degrees of freedom.
    for (std::int64_t df : {std::int64_t{-1}, std::numeric_limits<std::int64_t>::min()}) {
        for (double x : {0.0, 1.0, 1e300}) {
            EXPECT_TRUE(std::isnan(x2prob(x, df))) << x << " on " << df << " df";
        }
    }
    // On 0 df all the mass sits at 0: nothing lies beyond a positive statistic, and at 0 itself
    // the tail is undefined.
    EXPECT_TRUE(std::isnan(x2prob(0.0, 0)));
    EXPECT_TRUE(std::isnan(x2prob(-0.0, 0)));
    for (double x : {5e-324, 1e-300, 5.0, 1e300}) {
        EXPECT_EQ(x2prob(x, 0), 0.0) << x;
    }
}

// Beyond 2^53 a double cannot hold df; the tail is that of the exact integer df. Rounding df to
// a double would move these tails by 1e-10 to 1e-7 of themselves.
TEST(X2Prob, DegreesOfFreedomBeyondTheDoubles) {
    const double mean = 0x1p63;
    const double sd = std::sqrt(2.0 * mean);
    // df = 2^63 - 1 and 2^63 - 513 round to different doubles, 2^63 and 2^63 - 1024, that are
    // 1024 apart, where the df themselves are 512 apart: the tail must move by 512 df.
    const double high = x2prob(mean, kMaxDf);
    const double low = x2prob(mean, kMaxDf - 512);
    EXPECT_LT(low, high);
    EXPECT_NEAR(high - low, 512 / (sd * std::sqrt(2.0 * std::acos(-1.0))), 1e-3 * (high - low));
    // 2^63 - 2 rounds to 2^63 as 2^63 - 1 does, yet lies one df lower.
    EXPECT_LT(x2prob(mean + 8 * sd, kMaxDf - 1), x2prob(mean + 8 * sd, kMaxDf));
}

}  // namespace

#include "DiffResults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>
#include <tuple>
#include <vector>

#include "ProbModule.h"

namespace {

using nestry::computeResults;
using nestry::DiffResults;
using nestry::DiffValues;
using nestry::SemProgram;
using nestry::TestType;

DiffValues values(double bchi, std::int64_t bdf, double nchi, std::int64_t ndf, double bsb = 0,
                  double nsb = 0, double bntwls = 0, double nntwls = 0) {
    return DiffValues{bchi, nchi, bdf, ndf, bsb, nsb, bntwls, nntwls};
}

struct Texts {
    std::string RCHI, RDF, BS, NS, RSBCHI, RP;
    bool warn;
    std::string M10S = "";
};

void expectTexts(const DiffResults& r, const Texts& t, const char* name) {
    EXPECT_EQ(r.RCHIText, t.RCHI) << name;
    EXPECT_EQ(r.RDFText, t.RDF) << name;
    EXPECT_EQ(r.BSText, t.BS) << name;
    EXPECT_EQ(r.NSText, t.NS) << name;
    EXPECT_EQ(r.M10SText, t.M10S) << name;
    EXPECT_EQ(r.RSBCHIText, t.RSBCHI) << name;
    EXPECT_EQ(r.RPText, t.RP) << name;
    EXPECT_EQ(r.Warn, t.warn) << name;
}

// A request's values and the texts their results must show.
struct Case {
    const char* name;
    DiffValues in;
    Texts texts;
};

// The values of a 2010 request: those of an SB request, and M10's ML (or for LISREL NTWLS)
// and SB chi-squares. The baseline's SB values count as given when its SB chi-square is not 0.
DiffValues values2010(DiffValues v, double m10Unscaled, double m10Sb, SemProgram program) {
    (program == SemProgram::LISREL ? v.M10NTWLS : v.M10CHI) = m10Unscaled;
    v.M10SBCHI = m10Sb;
    v.baselineScaled = v.BSBCHI != 0;
    return v;
}

TEST(ComputeResults, MaximumLikelihoodDifference) {
    const Case cases[] = {
        {"difference 10 on 2 df",
         values(100, 50, 110, 52),
         {"10.000", "2", "", "", "", ".0067", false}},
        {"equal chi-squares hit the cap",
         values(100, 50, 100, 51),
         {".000", "1", "", "", "", ".9999", false}},
        {"tiny p is floored",
         values(100, 50, 145, 53),
         {"45.000", "3", "", "", "", ".0001", false}},
        // Large ML chi-squares from big samples: practically 0, floored, never "no difference".
        {"huge difference",
         values(1000, 10, 3000, 11),
         {"2000.000", "1", "", "", "", ".0001", false}},
        {"subnormal tail", values(0, 1, 1450, 2), {"1450.000", "1", "", "", "", ".0001", false}},
    };
    for (const Case& c : cases) {
        const DiffResults r = computeResults(TestType::ML, SemProgram::EQS, c.in);
        expectTexts(r, c.texts, c.name);
        EXPECT_EQ(r.BS, 0.0) << c.name;
        EXPECT_EQ(r.RSBCHI, 0.0) << c.name;
    }

    const DiffResults r = computeResults(TestType::ML, SemProgram::None, values(100, 50, 110, 52));
    EXPECT_EQ(r.RCHI, 10.0);
    EXPECT_EQ(r.RDF, 2);
    EXPECT_EQ(r.RP, nestry::ProbModule::x2prob(10.0, 2));
}

TEST(ComputeResults, ScaledDifferenceOfEachProgram) {
    const DiffValues example = values(100, 50, 130, 55, 80, 100, 105, 138);
    const Texts eqs{"30.000", "5", "1.25000", "1.30000", "16.667", ".0052", false};
    expectTexts(computeResults(TestType::SB, SemProgram::EQS, example), eqs, "EQS");
    expectTexts(computeResults(TestType::SB, SemProgram::Mplus, example), eqs, "Mplus");

    const DiffResults eqsResult = computeResults(TestType::SB, SemProgram::EQS, example);
    EXPECT_EQ(eqsResult.BS, 1.25);
    EXPECT_EQ(eqsResult.NS, 1.3);
    EXPECT_DOUBLE_EQ(eqsResult.RSBCHI, 30.0 / 1.8);

    // LISREL scales with the NTWLS values, but the numerator stays the ML difference.
    const DiffResults lisrel = computeResults(TestType::SB, SemProgram::LISREL, example);
    expectTexts(lisrel, {"30.000", "5", "1.31250", "1.38000", "14.599", ".0122", false}, "LISREL");
    const double cd = (55 * (138.0 / 100.0) - 50 * (105.0 / 80.0)) / 5;
    EXPECT_EQ(lisrel.RSBCHI, 30.0 / cd);
}

TEST(ComputeResults, NegativeAndDegenerateScaledDifferences) {
    // A negative scaled difference warns; its probability is not a number.
    const DiffResults negative =
        computeResults(TestType::SB, SemProgram::EQS, values(100, 50, 101, 51, 50, 101));
    expectTexts(negative, {"1.000", "1", "2.00000", "1.00000", "-.020", "NaN", true}, "negative");
    EXPECT_EQ(negative.RSBCHI, 1.0 / -49.0);
    EXPECT_TRUE(std::isnan(negative.RP));

    // An SB chi-square of 0 makes its factor infinite; the scaled difference becomes -0,
    // which does not warn.
    const DiffResults zeroSb =
        computeResults(TestType::SB, SemProgram::EQS, values(100, 50, 130, 55, 0, 100));
    expectTexts(zeroSb, {"30.000", "5", "Inf", "1.30000", ".000", ".9999", false}, "SB of 0");

    // 0 over 0 is not a number all the way through.
    const DiffResults nan =
        computeResults(TestType::SB, SemProgram::EQS, values(0, 50, 130, 55, 0, 100));
    expectTexts(nan, {"130.000", "5", "NaN", "1.30000", "NaN", "NaN", false}, "0 over 0");
}

// A scaling correction whose numerator is rounding noise of its two terms is taken as 0: the
// scaled difference is then no number to test, however large it came out.
TEST(ComputeResults, ScalingCorrectionOfRoundingNoiseIsZero) {
    const Case cases[] = {
        // 2 x 1.0000000000000091 against 1 x 2: the nested ML chi-square differs from its SB
        // chi-square in the 15th digit; 41 units of the last place of 2 apart.
        {"15th digit",
         values(100, 1, 110.000000000001, 2, 50, 110),
         {"10.000", "1", "2.00000", "1.00000", "Inf", "NaN", false}},
        // 50 x 1.1 against 44 x 1.25: both 55, but 50 x 1.1 rounds to one unit above it.
        {"equal terms in the window",
         values(100, 44, 110, 50, 80, 100),
         {"10.000", "6", "1.25000", "1.10000", "Inf", "NaN", false}},
        {"no ML difference either",
         values(100, 44, 100, 50, 80, 90.909090909090907),
         {".000", "6", "1.25000", "1.10000", "NaN", "NaN", false}},
    };
    for (const Case& c : cases) {
        expectTexts(computeResults(TestType::SB, SemProgram::EQS, c.in), c.texts, c.name);
    }

    // A numerator a thousand times that of the first case is no noise.
    const DiffResults small =
        computeResults(TestType::SB, SemProgram::EQS, values(100, 1, 110.000000001, 2, 50, 110));
    EXPECT_GT(small.RSBCHI, 1e11);
    EXPECT_LT(small.RSBCHI, 1e12);
    EXPECT_EQ(small.RPText, ".0001");

    // An infinite term is no rounding noise: a nested SB chi-square of 0 still gives a scaled 0.
    const DiffResults infinite =
        computeResults(TestType::SB, SemProgram::EQS, values(100, 50, 130, 55, 80, 0));
    EXPECT_EQ(infinite.RSBCHIText, ".000");
    EXPECT_EQ(infinite.RPText, ".9999");
}

// The 2010 test scales the baseline's part of the correction with M10's factor instead of the
// baseline model's: cd = (d0 c0 - d1 c10) / (d0 - d1), the numerator still T0 - T1. Expected
// values from R.
TEST(ComputeResults, StrictlyPositiveScaledDifference) {
    const DiffValues example = values(100, 50, 130, 55, 80, 100, 105, 138);
    // c10 = 128 / 100: cd = (55 x 1.3 - 50 x 1.28) / 5 = 1.5, so 30 / 1.5 = 20 on 5 df.
    const DiffResults eqs = computeResults(TestType::SB2010, SemProgram::EQS,
                                           values2010(example, 128, 100, SemProgram::EQS));
    expectTexts(eqs, {"30.000", "5", "1.25000", "1.30000", "20.000", ".0012", false, "1.28000"},
                "EQS");
    EXPECT_DOUBLE_EQ(eqs.RSBCHI, 20.0);
    EXPECT_EQ(eqs.M10S, 1.28);
    expectTexts(computeResults(TestType::SB2010, SemProgram::Mplus,
                               values2010(example, 128, 100, SemProgram::Mplus)),
                {"30.000", "5", "1.25000", "1.30000", "20.000", ".0012", false, "1.28000"},
                "Mplus");

    // LISREL scales with the NTWLS values, M10's too; its ML chi-square is not used.
    DiffValues lisrel = values2010(example, 134.4, 100, SemProgram::LISREL);
    lisrel.M10CHI = 999;
    expectTexts(computeResults(TestType::SB2010, SemProgram::LISREL, lisrel),
                {"30.000", "5", "1.31250", "1.38000", "17.241", ".0041", false, "1.34400"},
                "LISREL");

    // Without the baseline's SB chi-square its factor is neither computed nor shown; the test
    // does not need it.
    const DiffResults bare =
        computeResults(TestType::SB2010, SemProgram::EQS,
                       values2010(values(100, 50, 130, 55, 0, 100), 128, 100, SemProgram::EQS));
    expectTexts(bare, {"30.000", "5", "", "1.30000", "20.000", ".0012", false, "1.28000"},
                "no baseline SB");
    EXPECT_EQ(bare.BS, 0.0);
}

// The rules of the 2001 test hold for the 2010 test: a correction of 0, of rounding noise or
// not a number leaves no tail; a negative result (M10 not the baseline model at the nested
// model's estimates) warns.
TEST(ComputeResults, DegenerateStrictlyPositiveScaledDifferences) {
    const auto eqs = [](DiffValues v, double m10, double m10Sb) {
        return values2010(v, m10, m10Sb, SemProgram::EQS);
    };
    const Case cases[] = {
        // 50 x 2 against 40 x 2.5: exactly 0.
        {"a correction of 0",
         eqs(values(100, 40, 200, 50, 80, 100), 250, 100),
         {"100.000", "10", "1.25000", "2.00000", "Inf", "NaN", false, "2.50000"}},
        // 50 x 1.1 against 44 x 1.25: both 55, but 50 x 1.1 rounds to one unit above it.
        {"a correction of rounding noise",
         eqs(values(100, 44, 110, 50, 80, 100), 125, 100),
         {"10.000", "6", "1.25000", "1.10000", "Inf", "NaN", false, "1.25000"}},
        {"M10's factor 0 over 0",
         eqs(values(100, 50, 130, 55, 80, 100), 0, 0),
         {"30.000", "5", "1.25000", "1.30000", "NaN", "NaN", false, "NaN"}},
        // c10 = 2: cd = (55 x 1.3 - 50 x 2) / 5 = -5.7.
        {"negative",
         eqs(values(100, 50, 130, 55, 80, 100), 200, 100),
         {"30.000", "5", "1.25000", "1.30000", "-5.263", "NaN", true, "2.00000"}},
    };
    for (const Case& c : cases) {
        expectTexts(computeResults(TestType::SB2010, SemProgram::EQS, c.in), c.texts, c.name);
    }
}

// With a saturated baseline (0 df) M10 has no df: its factor, whatever the program printed,
// does not enter the correction, which is the nested model's factor alone. The statistic is
// then T0sb (T1 = 0); the 2001 test of the same values, with the baseline's 0 / 0, is NaN.
TEST(ComputeResults, SaturatedBaselineIn2010Test) {
    const DiffValues saturated = values(0, 0, 80.887, 2, 0, 67.160);
    const Texts texts{"80.887", "2", "NaN", "1.20439", "67.160", ".0001", false};
    for (const auto& [m10, m10Sb, m10Text] :
         {std::tuple{80.887, 80.887, "1.00000"}, {80.887, 0.0, "Inf"}, {0.0, 0.0, "NaN"}}) {
        DiffValues v = values2010(saturated, m10, m10Sb, SemProgram::EQS);
        v.baselineScaled = true;  // the baseline's SB chi-square 0 was given
        Texts expected = texts;
        expected.M10S = m10Text;
        const DiffResults r = computeResults(TestType::SB2010, SemProgram::EQS, v);
        expectTexts(r, expected, m10Text);
        EXPECT_DOUBLE_EQ(r.RSBCHI, 67.160) << m10Text;
    }
    EXPECT_EQ(computeResults(TestType::SB, SemProgram::EQS, saturated).RSBCHIText, "NaN");
}

TEST(ComputeResults, DfDifferenceTextIsExact) {
    const DiffResults r =
        computeResults(TestType::ML, SemProgram::None, values(0, 0, 10, 9007199254740993));
    EXPECT_EQ(r.RDF, 9007199254740993);
    EXPECT_EQ(r.RDFText, "9007199254740993");
    const DiffResults max = computeResults(
        TestType::ML, SemProgram::None, values(0, 0, 10, std::numeric_limits<std::int64_t>::max()));
    EXPECT_EQ(max.RDFText, "9223372036854775807");
}

// The captions the window and the command line show the results under, in their order.
TEST(ShownResults, CaptionsOfEachTest) {
    const auto captions = [](TestType test) {
        std::vector<std::string_view> list;
        for (const nestry::ShownResult& result : nestry::shownResults(test)) {
            list.push_back(result.caption);
        }
        return list;
    };
    EXPECT_EQ(captions(TestType::ML),
              (std::vector<std::string_view>{"ML Diff", "df Diff", "Probability"}));
    EXPECT_EQ(captions(TestType::SB),
              (std::vector<std::string_view>{"ML Diff", "df Diff", "Baseline ML Scale factor",
                                             "Nested ML Scale factor", "SB Diff", "Probability"}));
    EXPECT_EQ(captions(TestType::SB2010),
              (std::vector<std::string_view>{"ML Diff", "df Diff", "Baseline ML Scale factor",
                                             "Nested ML Scale factor", "M10 ML Scale factor",
                                             "SB Diff", "Probability"}));
    EXPECT_TRUE(captions(TestType::None).empty());
}

}  // namespace

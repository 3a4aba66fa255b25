// The strictly positive scaled difference test against lavaan, pair by pair: nested model pairs
// fitted in R (reference/make_sb2010.R), with the texts lavaan's own statistic and p give under
// the result masks. Expected texts come from R, never from the code under test.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "DiffResults.h"
#include "Reference.h"

namespace {

using nestry::DiffInputs;
using nestry::DiffResults;
using nestry::SemProgram;
using nestry::TestType;

// One line of sb2010.txt; the columns are described in its header.
struct Pair {
    std::string name, program;
    std::string d1, d0;
    std::string printed[6];  // T1 T1sb T0 T0sb T10 T10sb with three decimals
    std::string printedStatistic, printedP;
    std::string full[6];  // the same with ten decimals
    std::string statistic, p;
    std::string statisticText, pText;  // lavaan's, under the masks
    std::string source;
    double sb2001 = 0.0;  // the 2001 scaled difference of the full values, from R
};

std::vector<Pair> readPairs() {
    std::vector<Pair> pairs;
    for (const std::string& line : referenceLines("sb2010.txt")) {
        std::istringstream in(line);
        Pair pair;
        std::string n;  // the sample size, which the printed values already hold
        in >> pair.name >> pair.program >> n >> pair.d1 >> pair.d0;
        for (std::string& value : pair.printed) {
            in >> value;
        }
        in >> pair.printedStatistic >> pair.printedP;
        for (std::string& value : pair.full) {
            in >> value;
        }
        std::string sb2001;
        in >> pair.statistic >> pair.p >> pair.statisticText >> pair.pText >> pair.source >> sb2001;
        pair.sb2001 = sb2001 == "NaN" ? std::nan("") : std::stod(sb2001);
        if (in) {
            pairs.push_back(pair);
        }
    }
    return pairs;
}

// A request of the test for the pair, from its values T1 T1sb T0 T0sb T10 T10sb.
DiffInputs request(TestType test, const Pair& pair, const std::string (&values)[6]) {
    DiffInputs in;
    in.test = test;
    in.program = pair.program == "eqs" ? SemProgram::EQS : SemProgram::Mplus;
    in.BCHI = values[0];
    in.BSBCHI = values[1];
    in.NCHI = values[2];
    in.NSBCHI = values[3];
    in.M10CHI = values[4];
    in.M10SBCHI = values[5];
    in.BDF = pair.d1;
    in.NDF = pair.d0;
    return in;
}

DiffResults results(const DiffInputs& in) {
    const nestry::StrictCheck check = nestry::checkInputsStrictly(in);
    EXPECT_TRUE(check.check.accepted) << check.check.message;
    return nestry::computeResults(in.test, in.program, check.check.values);
}

const std::vector<Pair>& pairs() {
    static const std::vector<Pair> all = readPairs();
    return all;
}

TEST(Sb2010Reference, TheFileHoldsEveryPair) {
    ASSERT_EQ(pairs().size(), 38u) << "missing or cut sb2010.txt";
    int negative2001 = 0;
    int saturated = 0;
    for (const Pair& pair : pairs()) {
        negative2001 += pair.sb2001 < 0;
        saturated += pair.d1 == "0";
    }
    EXPECT_EQ(negative2001, 5);
    EXPECT_EQ(saturated, 6);
}

// Agreement with lavaan to the digits shown: the statistic to three decimals, p to four.
TEST(Sb2010Reference, AgreesWithLavaan) {
    for (const Pair& pair : pairs()) {
        const std::string id = pair.name + "/" + pair.program;
        DiffInputs in = request(TestType::SB2010, pair, pair.full);
        const DiffResults r = results(in);
        EXPECT_EQ(r.RSBCHIText, pair.statisticText) << id;
        EXPECT_EQ(r.RPText, pair.pText) << id;
        EXPECT_FALSE(r.Warn) << id;
        EXPECT_NEAR(r.RSBCHI, std::stod(pair.statistic), 1e-6) << id;
        EXPECT_FALSE(r.BSText.empty()) << id;

        // The baseline's SB chi-square only adds its scale factor.
        in.BSBCHI.clear();
        const DiffResults bare = results(in);
        EXPECT_EQ(bare.RSBCHIText, pair.statisticText) << id;
        EXPECT_EQ(bare.RPText, pair.pText) << id;
        EXPECT_EQ(bare.BSText, "") << id;
        EXPECT_EQ(bare.M10SText, r.M10SText) << id;
    }
}

// What a user typing the three-decimal printout gets, as R computes it from the same texts.
TEST(Sb2010Reference, FromThePrintedValues) {
    for (const Pair& pair : pairs()) {
        const DiffResults r = results(request(TestType::SB2010, pair, pair.printed));
        EXPECT_EQ(r.RSBCHIText, pair.printedStatistic) << pair.name << "/" << pair.program;
        EXPECT_EQ(r.RPText, pair.printedP) << pair.name << "/" << pair.program;
    }
}

// Where the 2001 test is negative (its correction below 0) or no number (a saturated baseline,
// whose factor is 0 / 0), the 2010 test of the same values is sound.
TEST(Sb2010Reference, SoundWhereThe2001TestIsNot) {
    int unsound = 0;
    for (const Pair& pair : pairs()) {
        const std::string id = pair.name + "/" + pair.program;
        const DiffResults old = results(request(TestType::SB, pair, pair.full));
        const DiffResults sound = results(request(TestType::SB2010, pair, pair.full));
        if (std::isnan(pair.sb2001)) {
            EXPECT_TRUE(std::isnan(old.RSBCHI)) << id;
        } else {
            EXPECT_NEAR(old.RSBCHI, pair.sb2001, 1e-6 * std::fabs(pair.sb2001)) << id;
            EXPECT_EQ(old.Warn, pair.sb2001 < 0) << id;
        }
        if (std::isnan(pair.sb2001) || pair.sb2001 < 0) {
            ++unsound;
            EXPECT_EQ(old.RPText, "NaN") << id;
            EXPECT_GE(sound.RSBCHI, 0.0) << id;
            EXPECT_NE(sound.RPText, "NaN") << id;
        }
    }
    EXPECT_EQ(unsound, 11);
}

}  // namespace

// The probability text of the results against the exact upper tail, correctly rounded to four
// decimals and held between .0001 and .9999. Expected texts come from mpmath
// (reference/make_reference.py), never from the code under test.

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "DiffResults.h"
#include "Reference.h"

namespace {

using nestry::computeResults;
using nestry::DiffValues;
using nestry::SemProgram;
using nestry::TestType;

// The text shown for an ML difference of x on df degrees of freedom.
std::string shownProbability(double x, std::int64_t df) {
    DiffValues values;
    values.NCHI = x;
    values.NDF = df;
    return computeResults(TestType::ML, SemProgram::None, values).RPText;
}

double readDouble(const std::string& text) {
    return std::stod(text);
}

struct Row {
    std::int64_t df;
    std::string x;
    std::string text;
};

// Rows "df x text" of a reference file.
std::vector<Row> readRows(const std::string& name) {
    std::vector<Row> rows;
    for (const std::string& line : referenceLines(name)) {
        std::istringstream fields(line);
        Row row;
        if (fields >> row.df >> row.x >> row.text) {
            rows.push_back(row);
        }
    }
    return rows;
}

void expectShown(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        EXPECT_EQ(shownProbability(readDouble(row.x), row.df), row.text)
            << row.x << " on " << row.df << " df";
    }
}

TEST(ProbabilityText, ChiSquareQuantiles) {
    // Textbook critical values.
    expectShown({{1, "3.841459", ".05"},
                 {2, "5.991465", ".05"},
                 {10, "18.307038", ".05"},
                 {1, "6.634897", ".01"},
                 {1, "10.828", ".001"},
                 {100, "124.342", ".05"},
                 {100, "135.807", ".01"},
                 {100, "149.449", ".001"}});
    // Quantiles to six decimals for p from .5 to .001 and df from 1 to 99999.
    const std::vector<Row> rows = readRows("quantiles.txt");
    expectShown(rows);
    EXPECT_EQ(rows.size(), 77u);
}

// Tails 1e-9 of themselves above and below the points where the fourth decimal changes (.0499
// and .05, .0099 and .01, .5 and .5001, .0001 and .0002, .9998 and .9999) at df 1, 10, 100, 1000
// and 99999.
TEST(ProbabilityText, RoundingEdgesOfTheFourthDecimal) {
    const std::vector<Row> rows = readRows("edges.txt");
    expectShown(rows);
    EXPECT_EQ(rows.size(), 50u);
}

TEST(ProbabilityText, LargeDegreesOfFreedom) {
    expectShown({{1000000000000, "1e12", ".5"},
                 {100000000000000, "1e14", ".5"},
                 {19999900000000, "19999991009999", ".0001"},  // 2.99e-47
                 {20000000, "2e7", ".5"},
                 {20000000, "20009000", ".0774"},
                 {2000000000000000, "2e15", ".5"},
                 {2000000000000000, "2000000200000000", ".0008"},
                 {1000000, "1e7", ".0001"}});
}

// 100,000 statistics spread over the distributions of 2,500 df from 1 to 99999 (all of 1 to 200,
// then evenly on a log scale), most with tails uniform between .0001 and .9999, a tenth beyond.
TEST(ProbabilityText, SweepOverDegreesOfFreedom) {
    const std::vector<std::string> lines = referenceLines("sweep.txt");
    ASSERT_EQ(lines.size(), 2500u) << "reference sweep missing";
    int statistics = 0;
    int mismatches = 0;
    std::int64_t lastDf = 0;
    for (const std::string& line : lines) {
        std::istringstream fields(line);
        std::int64_t df = 0;
        char colon = 0;
        ASSERT_TRUE(fields >> df >> colon && colon == ':') << line;
        EXPECT_GT(df, lastDf);
        lastDf = df;
        std::string x, text;
        while (fields >> x >> text) {
            ++statistics;
            const std::string shown = shownProbability(readDouble(x), df);
            if (shown != text && ++mismatches <= 20) {
                ADD_FAILURE() << x << " on " << df << " df shows " << shown << ", exact " << text;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GE(statistics, 100000);
    EXPECT_EQ(lastDf, 99999);
}

}  // namespace

// The commands that read SEM programs' outputs: --read lists each model's test, --outputs tests
// two files' models as the single request does, --chain tests each model against the one
// before as a batch writes its rows. Checked against what R and lavaan computed for the lavaan
// outputs (outputs/lavaan_tests.txt), against Mplus's own hand procedure for Mplus's, and against
// the single request itself.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "OutputFiles.h"
#include "RunCli.h"
#include "Text.h"

namespace {

using nestry::cli::test::lines;
using nestry::cli::test::Outcome;
using nestry::cli::test::run;
using nestry::cli::test::utf16;
using Json = nlohmann::json;

// The outputs kept for the tests, by name.
constexpr auto& at = nestry::testing::outputPath;
constexpr auto& textOf = nestry::testing::outputText;

std::vector<Json> parsed(const std::string& out) {
    std::vector<Json> objects;
    for (const std::string& line : lines(out)) {
        objects.push_back(Json::parse(line));
    }
    return objects;
}

// A row of lavaan_tests.txt: lavaan's test and how far the printed rounding may move it.
struct LavaanTest {
    std::string test, baseline, nested;
    double statistic = 0, p = 0, statisticReach = 0, pReach = 0;
    long df = 0;
};

std::vector<LavaanTest> lavaanTests() {
    std::ifstream in(at("lavaan_tests.txt"));
    std::vector<LavaanTest> tests;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        LavaanTest t;
        if (line.starts_with("#") || line.starts_with("test ") ||
            !(fields >> t.test >> t.baseline >> t.nested >> t.statistic >> t.df >> t.p >>
              t.statisticReach >> t.pReach)) {
            continue;
        }
        tests.push_back(t);
    }
    return tests;
}

void expectWithinReach(const Json& result, const LavaanTest& lavaan, const char* tested) {
    const std::string what = lavaan.baseline + " against " + lavaan.nested;
    EXPECT_EQ(result["RDF"].get<long>(), lavaan.df) << what;
    EXPECT_LE(std::fabs(result[tested].get<double>() - lavaan.statistic),
              lavaan.statisticReach + 1e-9)
        << what;
    // The probability is held at .0001 and below: a smaller p of lavaan's shows as that floor.
    const double p = std::max(lavaan.p, 1e-4);
    EXPECT_LE(std::fabs(result["RP"].get<double>() - p), lavaan.pReach + 1e-9) << what;
}

TEST(Outputs, ChainAgainstLavTestLRT) {
    const std::vector<LavaanTest> tests = lavaanTests();
    ASSERT_EQ(tests.size(), 5U);
    // The invariance chain, one output per model: each against the one before.
    const Outcome chain =
        run({"--chain", at("lavaan_mlr_configural.txt"), at("lavaan_mlr_metric.txt"),
             at("lavaan_mlr_scalar.txt"), at("lavaan_mlr_strict.txt"), "--json"});
    ASSERT_EQ(chain.status, 0) << chain.err;
    const std::vector<Json> rows = parsed(chain.out);
    ASSERT_EQ(rows.size(), 3U);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(tests[i].test, "sb");
        EXPECT_EQ(rows[i]["kept"]["baseline_file"], at(tests[i].baseline));
        EXPECT_EQ(rows[i]["kept"]["nested_file"], at(tests[i].nested));
        EXPECT_EQ(rows[i]["test"], "SB");
        expectWithinReach(rows[i], tests[i], "RSBCHI");
    }
    // The ML pair, and the 2010 test with M10's output, as the single request prints them.
    for (const LavaanTest& t : {tests[3], tests[4]}) {
        std::vector<std::string> args = {"--outputs", at(t.nested), at(t.baseline), "--json"};
        if (t.test == "sb2010") {
            args.insert(args.begin() + 3, {at("lavaan_mlm_m10.txt"), "--test", "sb2010"});
        }
        const Outcome r = run(args);
        ASSERT_EQ(r.status, 0) << t.test << ": " << r.err;
        const Json result = Json::parse(r.out);
        EXPECT_EQ(result["test"], t.test == "ml" ? "ML" : "SB2010");
        expectWithinReach(result, t, t.test == "ml" ? "RCHI" : "RSBCHI");
    }
}

// Mplus's own procedure from its printed numbers: c the printed factors, T the Values.
std::string mplusHandTest(double t0, double c0, double d0, double t1, double c1, double d1) {
    const double cd = (d0 * c0 - d1 * c1) / (d0 - d1);
    const double trd = (t0 * c0 - t1 * c1) / cd;
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", trd);
    return text;
}

TEST(Outputs, MplusPairAsMplusHandProcedureAndAsTheSingleRequest) {
    // Given in either order: the model with fewer df is the baseline.
    const Outcome forward =
        run({"--outputs", at("mplus8_mlr_configural.out"), at("mplus8_mlr_metric.out")});
    const Outcome backward =
        run({"--outputs", at("mplus8_mlr_metric.out"), at("mplus8_mlr_configural.out")});
    ASSERT_EQ(forward.status, 0) << forward.err;
    EXPECT_EQ(backward.out, forward.out);
    EXPECT_NE(forward.out.find("SB Diff                   " +
                               mplusHandTest(125.997, 0.9845, 54, 121.741, 0.9516, 48) + "\n"),
              std::string::npos)
        << forward.out;
    // The same request typed, with the ML chi-squares multiplied out by hand.
    const Outcome typed =
        run({"--test", "sb", "--program", "mplus", "--baseline-chisq", "115.8487356",
             "--baseline-sb", "121.741", "--baseline-df", "48", "--nested-chisq", "124.0440465",
             "--nested-sb", "125.997", "--nested-df", "54"});
    EXPECT_EQ(forward.out, typed.out);
    // Mplus 6's factors of three decimals, and an ML pair of Mplus 7.
    const Outcome mlm =
        run({"--outputs", at("mplus6_mlm_three.out"), at("mplus6_mlm_equal.out"), "--json"});
    ASSERT_EQ(mlm.status, 0) << mlm.err;
    EXPECT_EQ(Json::parse(mlm.out)["RSBCHIText"],
              mplusHandTest(85.311, 1.031, 25, 81.908, 1.042, 24));
    EXPECT_EQ(Json::parse(mlm.out)["program"], "Mplus");
    const Outcome ml = run({"--outputs", at("mplus7_ml_three.out"), at("mplus7_ml_equal.out")});
    EXPECT_EQ(ml.out, run({"--test", "ml", "--baseline-chisq", "85.306", "--baseline-df", "24",
                           "--nested-chisq", "87.971", "--nested-df", "25"})
                          .out);
}

TEST(Outputs, ChainOfAnInvarianceRunAsABatchWritesIt) {
    const Outcome r = run({"--chain", at("mplus8_invariance.out")});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> out = lines(r.out);
    ASSERT_EQ(out.size(), 3U);
    EXPECT_EQ(out[0],
              "baseline_file,baseline_model,baseline_line,nested_file,nested_model,nested_line,"
              "test,program,BCHI,BDF,NCHI,NDF,BSBCHI,NSBCHI,NTWLSB,NTWLSN,M10CHI,M10SBCHI,"
              "M10NTWLS,RCHIText,RDFText,RPText,BSText,NSText,M10SText,RSBCHIText,Warn,message");
    const std::string file = at("mplus8_invariance.out");
    EXPECT_EQ(out[1], file + ",CONFIGURAL,110," + file +
                          ",METRIC,166,sb,mplus,115.8487356,48,124.0440465,54,121.741,125.997,,,"
                          ",,,8.195,6,.3626,.95160,.98450,," +
                          mplusHandTest(125.997, 0.9845, 54, 121.741, 0.9516, 48) + ",false,");
    EXPECT_TRUE(out[2].starts_with(file + ",METRIC,166," + file + ",SCALAR,222,sb,mplus,"))
        << out[2];
    EXPECT_TRUE(
        out[2].ends_with("," + mplusHandTest(166.748, 0.9841, 60, 125.997, 0.9845, 54) + ",false,"))
        << out[2];
    // A row out of order is the batch's refused row, with the batch's summary.
    const Outcome reversed =
        run({"--chain", at("mplus8_mlr_metric.out"), at("mplus8_mlr_configural.out")});
    EXPECT_EQ(reversed.status, 1);
    EXPECT_TRUE(lines(reversed.out)[1].ends_with(
        ",false,line 2: NCHI 115.8487356 is below BCHI 124.0440465"))
        << reversed.out;
    EXPECT_EQ(reversed.err, "nestry-cli: 1 of 1 row refused (line 2)\n");
}

TEST(Outputs, ReadListsEachModel) {
    const Outcome r = run({"--read", at("mplus8_invariance.out"), at("lavaan_ml_three.txt")});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string invariance = at("mplus8_invariance.out");
    EXPECT_EQ(r.out, "file,model,program,estimator,observations,CHI,DF,SBCHI,factor,line\n" +
                         invariance +
                         ",CONFIGURAL,Mplus,MLR,301,115.8487356,48,121.741,0.9516,110\n" +
                         invariance + ",METRIC,Mplus,MLR,301,124.0440465,54,125.997,0.9845,166\n" +
                         invariance + ",SCALAR,Mplus,MLR,301,164.0967068,60,166.748,0.9841,222\n" +
                         at("lavaan_ml_three.txt") + ",,lavaan,ML,301,85.306,24,,,11\n");
    // JSON Lines: numbers as numbers, null where the output has none; a refused file says why
    // on standard error, and the others are listed.
    const Outcome json = run({"--read", at("lavaan_fitmeasures_comma.txt"),
                              at("mplus8_not_normal.out"), at("mplus6_mlm_three.out"), "--json"});
    EXPECT_EQ(json.status, 1);
    const std::vector<Json> rows = parsed(json.out);
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0], Json::parse(R"({"file": ")" + at("lavaan_fitmeasures_comma.txt") +
                                   R"(", "model": "", "program": "lavaan", "estimator": null,
                                   "observations": null, "CHI": 87.971, "DF": 25,
                                   "SBCHI": 84.576, "factor": null, "line": 2})"));
    EXPECT_EQ(rows[1]["CHI"], 85.348136);
    EXPECT_EQ(rows[1]["factor"], 1.042);
    EXPECT_EQ(json.err, at("mplus8_not_normal.out") +
                            ": Mplus says: THE MODEL ESTIMATION DID NOT TERMINATE NORMALLY DUE TO "
                            "A NON-POSITIVE DEFINITE FISHER INFORMATION MATRIX.  CHANGE YOUR "
                            "MODEL AND/OR STARTING VALUES. (line 65)\n");
    // Standard input, and a file's name that needs quotes in a CSV cell.
    const Outcome in = run({"--read", "-"}, textOf("mplus7_ml_three.out"));
    EXPECT_EQ(lines(in.out).at(1), "-,,Mplus,ML,301,85.306,24,,,77");

    // R's printout as PowerShell 5 redirects it, in UTF-16 with its mark, reads alike.
    EXPECT_EQ(lines(run({"--read", "-"}, utf16(textOf("lavaan_mlm_three.txt"))).out).at(1),
              lines(run({"--read", "-"}, textOf("lavaan_mlm_three.txt")).out).at(1));
}

// A copy of a fixture with one line changed, as a second model of other data would print it.
std::string changed(const std::string& file, const std::string& from, const std::string& to) {
    std::string text = textOf(file);
    text.replace(text.find(from), from.size(), to);
    return text;
}

TEST(Outputs, RefusedInOneLineNamingTheFiles) {
    const std::string configural = at("mplus8_mlr_configural.out");
    const std::string metric = at("mplus8_mlr_metric.out");
    const std::string wlsmv = at("mplus8_wlsmv_three.out");
    const std::string difftest = at("mplus8_wlsmv_equal.out");
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string in;
        std::string err;
    } cases[] = {
        {"each file's own faults first, every one",
         {"--outputs", wlsmv, difftest},
         "",
         wlsmv +
             ": Mplus's WLSMV chi-square has no hand difference test: Mplus tests nested WLSMV "
             "models with its DIFFTEST option (line 76)\n" +
             difftest +
             ": Mplus's WLSMV chi-square has no hand difference test: Mplus tests nested WLSMV "
             "models with its DIFFTEST option (line 76); Mplus's own DIFFTEST here: chi-square "
             "0.138 on 1 df, p 0.7106 (line 82)\n"},
        {"a file's fault before the comparison of the files",
         {"--outputs", at("lavaan_unfinished.txt"), at("mplus6_mlm_three.out")},
         "",
         at("lavaan_unfinished.txt") +
             ": lavaan says: lavaan 0.6.14 did NOT end normally after 3 iterations (line 1)\n"},
        {"nothing to read",
         {"--chain", metric, at("README.md")},
         "",
         at("README.md") +
             ": no model test found: looked for Mplus's \"Chi-Square Test of Model Fit\", "
             "lavaan's \"Model Test User Model:\" (\"Model Fit Test Statistic\", \"Minimum "
             "Function Test Statistic\" before 0.6-5) and fitMeasures' chisq and df\n"},
        {"estimators",
         {"--outputs", at("mplus6_mlm_three.out"), metric},
         "",
         "estimators differ: MLM in " + at("mplus6_mlm_three.out") + ", MLR in " + metric + "\n"},
        {"numbers of observations",
         {"--outputs", configural, "-"},
         changed("mplus8_mlr_metric.out",
                 "Total sample size                                           301",
                 "Total sample size                                           300"),
         "numbers of observations differ: 301 in " + configural +
             ", 300 in standard input (nested models are fit to the same data)\n"},
        {"programs",
         {"--chain", configural, at("lavaan_mlr_metric.txt")},
         "",
         "programs differ: Mplus in " + configural + ", lavaan in " + at("lavaan_mlr_metric.txt") +
             "\n"},
        {"a file of several models",
         {"--outputs", at("mplus8_invariance.out"), metric},
         "",
         at("mplus8_invariance.out") +
             ": holds 3 model tests (CONFIGURAL, METRIC, SCALAR): --outputs takes one model from "
             "each file, --chain tests them one after another\n"},
        {"equal df: the rule of the window",
         {"--outputs", metric, metric},
         "",
         metric + ", " + metric + ": NDF 54 is not above BDF 54\n"},
    };
    for (const auto& c : cases) {
        const Outcome r = run(c.args, c.in);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
    }
}

TEST(Outputs, WhatDoesNotGoWithTheCommands) {
    const std::string file = at("mplus8_mlr_metric.out");
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--read"}, "--read needs a file"},
        {{"--outputs", file}, "--outputs takes two files: BASELINE and NESTED"},
        {{"--outputs", file, file, "--test", "sb2010"},
         "--outputs with --test sb2010 takes three files: BASELINE, NESTED and M10"},
        {{"--outputs", file, file, "--test", "ml"},
         "--outputs reads the values from the files: only --test sb2010 goes with it"},
        {{"--chain", file, "--program", "mplus"}, "--chain reads the values from the files"},
        {{"--read", file, "--csv", file}, "--read and --csv do not go together"},
        {{"--read", "-", "-"}, "standard input (-) can be read once"},
        {{"--read", file, "--chain", file}, "--read, --outputs and --chain go one at a time"},
        {{"--read", file, "--separator", "comma"}, "--separator goes with --csv"},
        // Files may follow other options; what is no option is a file, "-x" too.
        {{"--read", "--json", "-x"}, "cannot open '-x': No such file or directory"},
    };
    for (const auto& c : cases) {
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_TRUE(r.err.starts_with(std::string("nestry-cli: ") + c.message + "\n"))
            << c.message << ": " << r.err;
    }
    // Every file is opened before anything is written: a usage error comes without output.
    const Outcome missing = run({"--read", at("lavaan_ml_three.txt"), at("no such file.out")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "nestry-cli: cannot open '" +
                               nestry::cli::echoed(at("no such file.out")) +
                               "': No such file or directory\nTry 'nestry-cli --help' for more "
                               "information.\n");
}

}  // namespace

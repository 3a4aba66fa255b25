#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "DiffRequest.h"
#include "RunCli.h"
#include "Version.h"

namespace {

using nestry::cli::test::kOutputHeader;
using nestry::cli::test::Outcome;
using nestry::cli::test::run;

const std::vector<std::string> kEqsExample = {"--test",           "sb",  "--program",      "eqs",
                                              "--baseline-chisq", "100", "--baseline-sb",  "80",
                                              "--baseline-df",    "50",  "--nested-chisq", "130",
                                              "--nested-sb",      "100", "--nested-df",    "55"};

std::vector<std::string> plus(std::vector<std::string> args,
                              std::initializer_list<std::string> more) {
    args.insert(args.end(), more);
    return args;
}

TEST(Cli, PrintsTheScaledResultsAsTheWindowLabelsThem) {
    const Outcome r = run(kEqsExample);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "ML Diff                   30.000\n"
              "df Diff                   5\n"
              "Baseline ML Scale factor  1.25000\n"
              "Nested ML Scale factor    1.30000\n"
              "SB Diff                   16.667\n"
              "Probability               .0052\n");
    EXPECT_EQ(r.err, "");
}

TEST(Cli, PlainMlResultsAndTheWarningLine) {
    const Outcome ml = run({"--test", "ML", "--baseline-chisq", "100", "--baseline-df", "50",
                            "--nested-chisq=110", "--nested-df=52"});
    EXPECT_EQ(ml.status, 0);
    EXPECT_EQ(ml.out, "ML Diff      10.000\ndf Diff      2\nProbability  .0067\n");

    const Outcome negative = run({"--test", "Sb", "--program", "MPLUS", "--baseline-chisq", "100",
                                  "--baseline-sb", "50", "--baseline-df", "50", "--nested-chisq",
                                  "101", "--nested-sb", "101", "--nested-df", "51"});
    EXPECT_EQ(negative.status, 0);
    EXPECT_NE(negative.out.find("SB Diff                   -.020\n"), std::string::npos);
    EXPECT_NE(negative.out.find("Probability               NaN\n"
                                "Warning: Negative chi-square difference\n"),
              std::string::npos);
}

TEST(Cli, RefusalGoesToStandardErrorWithStatusOne) {
    // A left-out option is an empty text, so the window's own rule applies.
    const Outcome r = run({"--test", "sb", "--program", "lisrel", "--baseline-chisq", "100",
                           "--baseline-df", "50", "--nested-chisq", "130", "--nested-df", "55"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "--baseline-sb is missing: Please enter the SB chi-square value of the baseline "
              "model\n");

    const Outcome noTest = run({"--baseline-chisq", "1"});
    EXPECT_EQ(noTest.status, 1);
    EXPECT_EQ(noTest.err,
              "--test is missing: Select either ML difference or SB difference test.\n");
}

TEST(Cli, JsonCarriesEveryResult) {
    const Outcome r = run(plus(kEqsExample, {"--json"}));
    EXPECT_EQ(r.status, 0);
    for (const char* member :
         {"{\"accepted\": true, \"test\": \"SB\", \"program\": \"EQS\", \"RCHI\": 30, \"RDF\": 5, "
          "\"BS\": 1.25, \"NS\": 1.3, \"M10S\": 0, \"RSBCHI\": 16.666666666666668, \"RP\": 0.0051",
          "\"Warn\": false, \"RCHIText\": \"30.000\", \"RDFText\": \"5\", \"BSText\": "
          "\"1.25000\", \"NSText\": \"1.30000\", \"M10SText\": \"\", \"RSBCHIText\": \"16.667\", "
          "\"RPText\": "
          "\".0052\"}\n"}) {
        EXPECT_NE(r.out.find(member), std::string::npos) << member << "\nin " << r.out;
    }

    const Outcome nan = run({"--json", "--test", "sb", "--program", "eqs", "--baseline-chisq", "0",
                             "--baseline-sb", "0", "--baseline-df", "50", "--nested-chisq", "130",
                             "--nested-sb", "100", "--nested-df", "55"});
    EXPECT_NE(
        nan.out.find("\"BS\": null, \"NS\": 1.3, \"M10S\": 0, \"RSBCHI\": null, \"RP\": null"),
        std::string::npos)
        << nan.out;

    const Outcome refused =
        run({"--json", "--test", "ml", "--baseline-chisq", "100", "--baseline-df", "50",
             "--nested-chisq", "90", "--nested-df", "55"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out,
              "{\"accepted\": false, \"message\": \"--nested-chisq 90 is below --baseline-chisq "
              "100\", \"focus\": \"BCHI\"}\n");

    const Outcome unfocused = run({"--json", "--test", "sb"});
    EXPECT_EQ(unfocused.out,
              "{\"accepted\": false, \"message\": \"--program is missing: Select the SEM program "
              "used to compute chi-square values.\", \"focus\": null}\n");
}

// The strictly positive test of Satorra and Bentler (2010) on a pair whose 2001 test is negative
// (the printed values of a simulated pair, reference/sb2010.txt): accepted and refused, as text
// and as JSON. Expected values from R.
TEST(Cli, StrictlyPositiveTest) {
    const std::vector<std::string> pair = {
        "--test",        "sb2010", "--program",      "eqs",    "--baseline-chisq", "13.993",
        "--baseline-df", "19",     "--nested-chisq", "19.873", "--nested-sb",      "21.091",
        "--nested-df",   "20",     "--m10-chisq",    "19.873", "--m10-sb",         "20.828"};
    const std::vector<std::string> lisrel = {
        "--test",         "SB2010", "--program",        "lisrel", "--baseline-chisq", "100",
        "--baseline-sb",  "80",     "--baseline-ntwls", "105",    "--baseline-df",    "50",
        "--nested-chisq", "130",    "--nested-sb",      "100",    "--nested-ntwls",   "138",
        "--nested-df",    "55",     "--m10-sb",         "100",    "--m10-ntwls",      "134.4"};
    const auto without = [](std::vector<std::string> args, const std::string& option) {
        const auto at = std::find(args.begin(), args.end(), option);
        args.erase(at, at + 2);
        return args;
    };
    const nestry::cli::test::Case cases[] = {
        {"the 2001 test of the pair is negative",
         plus(without(without(without(pair, "--test"), "--m10-chisq"), "--m10-sb"),
              {"--test=sb", "--baseline-sb", "13.950"}),
         0,
         "ML Diff                   5.880\n"
         "df Diff                   1\n"
         "Baseline ML Scale factor  1.00308\n"
         "Nested ML Scale factor    .94225\n"
         "SB Diff                   -27.533\n"
         "Probability               NaN\n"
         "Warning: Negative chi-square difference\n",
         ""},
        {"the 2010 test of the pair is sound", plus(pair, {"--baseline-sb", "13.950"}), 0,
         "ML Diff                   5.880\n"
         "df Diff                   1\n"
         "Baseline ML Scale factor  1.00308\n"
         "Nested ML Scale factor    .94225\n"
         "M10 ML Scale factor       .95415\n"
         "SB Diff                   8.210\n"
         "Probability               .0042\n",
         ""},
        {"without the baseline's SB chi-square, no baseline factor", pair, 0,
         "ML Diff                 5.880\n"
         "df Diff                 1\n"
         "Nested ML Scale factor  .94225\n"
         "M10 ML Scale factor     .95415\n"
         "SB Diff                 8.210\n"
         "Probability             .0042\n",
         ""},
        {"LISREL scales with NTWLS, without M10's ML chi-square", lisrel, 0,
         "ML Diff                   30.000\n"
         "df Diff                   5\n"
         "Baseline ML Scale factor  1.31250\n"
         "Nested ML Scale factor    1.38000\n"
         "M10 ML Scale factor       1.34400\n"
         "SB Diff                   17.241\n"
         "Probability               .0041\n",
         ""},
        {"M10's ML chi-square left out", without(pair, "--m10-chisq"), 1, "",
         "--m10-chisq is missing: Please enter the ML chi-square value of the M10 model\n"},
        {"M10's SB chi-square left out", without(pair, "--m10-sb"), 1, "",
         "--m10-sb is missing: Please enter the SB chi-square value of the M10 model\n"},
        {"LISREL: M10's NTWLS chi-square left out", without(lisrel, "--m10-ntwls"), 1, "",
         "--m10-ntwls is missing: Please enter the NTWLS chi-square value of the M10 model.\n"},
        {"LISREL: the baseline's NTWLS with its SB", without(lisrel, "--baseline-ntwls"), 1, "",
         "--baseline-ntwls is missing: Please enter the NTWLS chi-square value of the baseline "
         "model.\n"},
        {"the nested model's SB first", without(without(pair, "--m10-sb"), "--nested-sb"), 1, "",
         "--nested-sb is missing: Please enter the SB chi-square value of the nested comparison "
         "model\n"},
        // M10 is the baseline model at the nested model's estimates: it cannot fit better than
        // the baseline model at its own, so its ML chi-square is not below the baseline's.
        {"M10's ML chi-square below the baseline's",
         plus(without(pair, "--m10-chisq"), {"--m10-chisq", "13.992"}), 1, "",
         "--m10-chisq 13.992 is below --baseline-chisq 13.993: M10 is the baseline model at the "
         "nested model's estimates, which cannot fit it better than its own\n"},
        {"M10's ML chi-square equal to the baseline's",
         plus(without(without(pair, "--m10-chisq"), "--m10-sb"),
              {"--m10-chisq", "13.993", "--m10-sb", "13.993"}),
         0,
         "ML Diff                 5.880\n"
         "df Diff                 1\n"
         "Nested ML Scale factor  .94225\n"
         "M10 ML Scale factor     1.00000\n"
         "SB Diff                 -37.937\n"
         "Probability             NaN\n"
         "Warning: Negative chi-square difference\n",
         ""},
        {"an M10 value read strictly", plus(without(pair, "--m10-sb"), {"--m10-sb=20,8"}), 1, "",
         "--m10-sb '20,8' is not a number: give it with a decimal point\n"},
        {"no program", without(pair, "--program"), 1, "",
         "--program is missing: Select the SEM program used to compute chi-square values.\n"},
    };
    nestry::cli::test::expectRuns(cases);

    const Outcome json = run(plus(pair, {"--json"}));
    EXPECT_EQ(json.status, 0);
    for (const char* member :
         {"{\"accepted\": true, \"test\": \"SB2010\", \"program\": \"EQS\", ", "\"BS\": 0, ",
          "\"Warn\": false, \"RCHIText\": \"5.880\", \"RDFText\": \"1\", \"BSText\": \"\", "
          "\"NSText\": \".94225\", \"M10SText\": \".95415\", \"RSBCHIText\": \"8.210\", "
          "\"RPText\": \".0042\"}\n"}) {
        EXPECT_NE(json.out.find(member), std::string::npos) << member << "\nin " << json.out;
    }
    const Outcome refused = run(plus(without(pair, "--m10-chisq"), {"--json"}));
    EXPECT_EQ(refused.out,
              "{\"accepted\": false, \"message\": \"--m10-chisq is missing: Please enter the ML "
              "chi-square value of the M10 model\", \"focus\": \"M10CHI\"}\n");
}

// A batch of 2010 requests, M10's columns among the others, with a refusal of each kind.
TEST(Cli, StrictlyPositiveTestInABatch) {
    const std::string input =
        "test,program,BCHI,BDF,NCHI,NDF,NSBCHI,M10CHI,M10SBCHI,BSBCHI,NTWLSB,NTWLSN,M10NTWLS\n"
        "sb2010,eqs,13.993,19,19.873,20,21.091,19.873,20.828,,,,\n"
        "sb2010,lisrel,100,50,130,55,100,,100,80,105,138,134.4\n"
        "sb2010,mplus,100,50,130,55,100,200,100,80,,,\n"
        "sb2010,eqs,13.993,19,19.873,20,21.091,19.873,,,,,\n"
        "sb2010,eqs,13.993,19,19.873,20,21.091,x,20.828,,,,\n";
    const Outcome r = run({"--csv", "-"}, input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(
        r.out,
        kOutputHeader +
            "\n"
            "sb2010,eqs,13.993,19,19.873,20,,21.091,,,19.873,20.828,,5.880,1,.0042,,.94225,"
            ".95415,8.210,false,\n"
            "sb2010,lisrel,100,50,130,55,80,100,105,138,,100,134.4,30.000,5,.0041,1.31250,"
            "1.38000,1.34400,17.241,false,\n"
            // M10's factor 2 against the nested model's 1.3: not the baseline model at the
            // nested model's estimates.
            "sb2010,mplus,100,50,130,55,80,100,,,200,100,,30.000,5,NaN,1.25000,1.30000,2.00000,"
            "-5.263,true,\n"
            "sb2010,eqs,13.993,19,19.873,20,,21.091,,,19.873,,,,,,,,,,false,line 5: M10SBCHI is "
            "missing: Please enter the SB chi-square value of the M10 model\n"
            "sb2010,eqs,13.993,19,19.873,20,,21.091,,,x,20.828,,,,,,,,,false,line 6: M10CHI 'x' "
            "is not a number\n");
}

TEST(Cli, UsageErrorsExitTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--test", "gls"},
        {"--test", "ml", "--program", "amos"},
        {"--test"},
        {"--test", "ml", "--test", "sb"},
        {"--bogus", "1"},
        {"100"},
        {"--csv", "-", "--test", "ml"},
        {"--separator", ";"},
    };
    for (const auto& args : cases) {
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 2) << testing::PrintToString(args);
        EXPECT_NE(r.err.find("Usage: nestry-cli"), std::string::npos);
        EXPECT_EQ(r.out, "");
    }
}

TEST(Cli, HelpAndVersion) {
    EXPECT_EQ(run({"--version"}).out, "nestry-cli " + std::string(nestry::kVersion) + "\n");
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--csv FILE"), std::string::npos);
    // Every value has a line: its option, its column and what it is.
    for (const nestry::DiffFieldInfo& field : nestry::kDiffFields) {
        const std::string option = "\n  " + std::string(field.option) + " " +
                                   (field.kind == nestry::NumberKind::Whole ? "N" : "X") + " ";
        const std::size_t at = help.out.find(option);
        ASSERT_NE(at, std::string::npos) << option;
        std::string line = help.out.substr(at + 1, help.out.find('\n', at + 1) - at - 1);
        // A caption too long for the line goes on under itself.
        const std::size_t captionAt = line.find(std::string(field.name)) + 10;
        for (std::size_t next = help.out.find('\n', at + 1) + 1;
             help.out.compare(next, captionAt, std::string(captionAt, ' ')) == 0;
             next = help.out.find('\n', next) + 1) {
            line += " " +
                    help.out.substr(next + captionAt, help.out.find('\n', next) - next - captionAt);
        }
        EXPECT_NE(line.find(" " + std::string(field.name) + " "), std::string::npos) << line;
        EXPECT_TRUE(line.ends_with(" " + std::string(field.caption))) << line;
    }
    // What a broken pipe does.
    EXPECT_NE(help.out.find("SIGPIPE"), std::string::npos);
    // Every line fits a console of 80 columns with its last one free, the usage after a wrong
    // argument too; no word is split.
    const Outcome wrong = run({"--tset", "ml"});
    for (const std::string& text : {help.out, wrong.err}) {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_LE(line.size(), 79u) << line;
            EXPECT_FALSE(line.ends_with(" ")) << line;
        }
    }
    // An option and its value stay on one line of the usage.
    for (const nestry::DiffFieldInfo& field : nestry::kDiffFields) {
        const std::string option =
            std::string(field.option) + " " + (field.kind == nestry::NumberKind::Whole ? "N" : "X");
        EXPECT_NE(wrong.err.find(option), std::string::npos) << option << "\n" << wrong.err;
    }
    EXPECT_NE(wrong.err.find("[--decimal point|comma]"), std::string::npos) << wrong.err;
    // What a new user would otherwise guess: the output columns and their forms, how names, NA
    // and other columns are read, the dialects, and how lavaan gives M10's values.
    for (const char* text : {"RCHIText",
                             "RDFText",
                             "RPText",
                             "BSText",
                             "NSText",
                             "M10SText",
                             "RSBCHIText",
                             "Warn",
                             "message",
                             "three decimals",
                             "five",
                             ".0001 and .9999",
                             "any case",
                             "NA",
                             "kept",
                             "--separator",
                             "--decimal",
                             "--json",
                             "JSON Lines",
                             "start = nested",
                             "optim.method = \"none\"",
                             "optim.force.converged = TRUE"}) {
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
    }
}

TEST(Cli, BatchWritesOneRowPerRequest) {
    const std::string input =
        "test,program,BCHI,BDF,NCHI,NDF,BSBCHI,NSBCHI,NTWLSB,NTWLSN\n"
        "ml,,100,50,110,52,,,,\n"
        "SB,eqs,100,50,130,55,80,100,,\n"
        "sb,LISREL,100,50,130,55,80,100,105,138\r\n"
        "\n"
        "ml,,100,50,90,55,,,,\n"
        "sb,eqs,100,50,101,51,50,101,,\n"
        "t,,1,2,3,4,,,,\n";
    const Outcome r = run({"--csv", "-"}, input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(
        r.out,
        kOutputHeader +
            "\n"
            "ml,,100,50,110,52,,,,,,,,10.000,2,.0067,,,,,false,\n"
            "SB,eqs,100,50,130,55,80,100,,,,,,30.000,5,.0052,1.25000,1.30000,,16.667,false,\n"
            "sb,LISREL,100,50,130,55,80,100,105,138,,,,30.000,5,.0122,1.31250,1.38000,,14.599,"
            "false,\n"
            "ml,,100,50,90,55,,,,,,,,,,,,,,,false,line 6: NCHI 90 is below BCHI 100\n"
            "sb,eqs,100,50,101,51,50,101,,,,,,1.000,1,NaN,2.00000,1.00000,,-.020,true,\n"
            "t,,1,2,3,4,,,,,,,,,,,,,,,false,\"line 8: unknown test 't' (use ml, sb or "
            "sb2010)\"\n");
}

TEST(Cli, BatchMapsColumnsByName) {
    const Outcome r = run({"--csv", "-"}, "NDF,NCHI,BDF,BCHI,test\n52,110,50,100,ml\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(r.out.find('\n') + 1),
              "ml,,100,50,110,52,,,,,,,,10.000,2,.0067,,,,,false,\n");

    EXPECT_EQ(run({"--csv", "-"}, "chisq,df\n").status, 2);
    EXPECT_EQ(run({"--csv", "-"}, "test,BCHI,BCHI\n").status, 2);
    EXPECT_EQ(run({"--csv", "-"}, "").status, 2);
}

}  // namespace

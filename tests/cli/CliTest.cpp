#include <gtest/gtest.h>

#include "DiffRequest.h"
#include "RunCli.h"
#include "Version.h"

namespace {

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
    EXPECT_EQ(r.err, "Please enter the SB chi-square value of the baseline model\n");

    const Outcome noTest = run({"--baseline-chisq", "1"});
    EXPECT_EQ(noTest.status, 1);
    EXPECT_EQ(noTest.err, "Select either ML difference or SB difference test.\n");
}

TEST(Cli, JsonCarriesEveryResult) {
    const Outcome r = run(plus(kEqsExample, {"--json"}));
    EXPECT_EQ(r.status, 0);
    for (const char* member :
         {"{\"accepted\": true, \"test\": \"SB\", \"program\": \"EQS\", \"RCHI\": 30, \"RDF\": 5, "
          "\"BS\": 1.25, \"NS\": 1.3, \"RSBCHI\": 16.666666666666668, \"RP\": 0.0051",
          "\"Warn\": false, \"RCHIText\": \"30.000\", \"RDFText\": \"5\", \"BSText\": "
          "\"1.25000\", \"NSText\": \"1.30000\", \"RSBCHIText\": \"16.667\", \"RPText\": "
          "\".0052\"}\n"}) {
        EXPECT_NE(r.out.find(member), std::string::npos) << member << "\nin " << r.out;
    }

    const Outcome nan = run({"--json", "--test", "sb", "--program", "eqs", "--baseline-chisq", "0",
                             "--baseline-sb", "0", "--baseline-df", "50", "--nested-chisq", "130",
                             "--nested-sb", "100", "--nested-df", "55"});
    EXPECT_NE(nan.out.find("\"BS\": null, \"NS\": 1.3, \"RSBCHI\": null, \"RP\": null"),
              std::string::npos)
        << nan.out;

    const Outcome refused =
        run({"--json", "--test", "ml", "--baseline-chisq", "100", "--baseline-df", "50",
             "--nested-chisq", "90", "--nested-df", "55"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out,
              "{\"accepted\": false, \"message\": \"Nested chi-square must be larger than ML "
              "chi-square.\", \"focus\": \"BCHI\"}\n");

    const Outcome unfocused = run({"--json", "--test", "sb"});
    EXPECT_EQ(unfocused.out,
              "{\"accepted\": false, \"message\": \"Select the SEM program used to compute "
              "chi-square values.\", \"focus\": null}\n");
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
        {"--csv", "/nonexistent/requests.csv"},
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
        const std::string line = help.out.substr(at + 1, help.out.find('\n', at + 1) - at - 1);
        EXPECT_NE(line.find(" " + std::string(field.name) + " "), std::string::npos) << line;
        EXPECT_TRUE(line.ends_with(" " + std::string(field.caption))) << line;
    }
    // What a broken pipe does.
    EXPECT_NE(help.out.find("SIGPIPE"), std::string::npos);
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
    EXPECT_EQ(r.out,
              "test,program,BCHI,BDF,NCHI,NDF,BSBCHI,NSBCHI,NTWLSB,NTWLSN,"
              "RCHIText,RDFText,RPText,BSText,NSText,RSBCHIText,Warn,message\n"
              "ml,,100,50,110,52,,,,,10.000,2,.0067,,,,false,\n"
              "SB,eqs,100,50,130,55,80,100,,,30.000,5,.0052,1.25000,1.30000,16.667,false,\n"
              "sb,LISREL,100,50,130,55,80,100,105,138,30.000,5,.0122,1.31250,1.38000,14.599,"
              "false,\n"
              "ml,,100,50,90,55,,,,,,,,,,,false,line 6: Nested chi-square must be larger than ML "
              "chi-square.\n"
              "sb,eqs,100,50,101,51,50,101,,,1.000,1,NaN,2.00000,1.00000,-.020,true,\n"
              "t,,1,2,3,4,,,,,,,,,,,false,line 8: unknown test 't' (use ml or sb)\n");
}

TEST(Cli, BatchMapsColumnsByName) {
    const Outcome r = run({"--csv", "-"}, "NDF,NCHI,BDF,BCHI,test\n52,110,50,100,ml\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(r.out.find('\n') + 1),
              "ml,,100,50,110,52,,,,,10.000,2,.0067,,,,false,\n");

    EXPECT_EQ(run({"--csv", "-"}, "test,BCHI,chisq\n").status, 2);
    EXPECT_EQ(run({"--csv", "-"}, "test,BCHI,BCHI\n").status, 2);
    EXPECT_EQ(run({"--csv", "-"}, "").status, 2);
}

}  // namespace

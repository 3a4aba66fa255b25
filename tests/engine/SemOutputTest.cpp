// The readers of SEM outputs. lavaan's outputs and what must be read from them were both
// written by R (outputs/make_lavaan.R, from lavaan's own numbers, not its printout); Mplus's
// are written by hand in its layouts, and their rebuilt ML chi-squares are the exact products
// of the printed Value and factor (worked out apart, in decimal arithmetic).

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "OutputFiles.h"
#include "OutputRequest.h"
#include "SemOutput.h"

namespace {

using nestry::ModelFit;
using nestry::OutputFault;
using nestry::OutputProgram;
using nestry::OutputReading;
using nestry::readSemOutput;

using nestry::testing::outputPath;
using nestry::testing::outputText;

// Binary mode keeps the file's own line ends, so CR LF reaches the reader as CR LF on every
// platform. A file that cannot be opened is recorded by EXPECT, not ASSERT, because ASSERT's bare
// return does not compile in a function that returns a value; the caller still gets a reading to
// check.
OutputReading readFile(const std::string& name) {
    std::ifstream in(outputPath(name), std::ios::binary);
    EXPECT_TRUE(in) << name;
    return readSemOutput(in);
}

// What one model's test must read as; "-" where the output has nothing.
struct Expected {
    // Everything is text, so a comparison covers the digits as written: "85.306" and "85.3060"
    // would differ. The order of the members matters twice: the tables below fill them by
    // position, and lavaanFits() reads its columns in the same order.
    std::string file, CHI, DF, SBCHI, factor, observations, line;
};

// The rows of lavaan_fits.txt in file order. A missing file gives an empty vector and no failure
// here, so a test that loops over the rows must check their number first.
std::vector<Expected> lavaanFits() {
    std::ifstream in(outputPath("lavaan_fits.txt"));
    std::vector<Expected> rows;
    for (std::string line; std::getline(in, line);) {
        Expected row;
        std::istringstream fields(line);
        // The line of column names starts with "file " and has to be turned away by name, since
        // its words could fill the seven strings just as values do. A blank line or one with fewer
        // than seven fields fails the extraction and is skipped too.
        if (line.starts_with("#") || line.starts_with("file ") ||
            !(fields >> row.file >> row.CHI >> row.DF >> row.SBCHI >> row.factor >>
              row.observations >> row.line)) {
            continue;
        }
        rows.push_back(row);
    }
    return rows;
}

// The table's columns are separated by blanks, so an empty value could not be seen there and "-"
// takes its place. A field the reader left empty is turned into the same mark before the two are
// compared.
std::string orDash(const std::string& text) {
    return text.empty() ? "-" : text;
}

// The file name in expected serves only as the label of a failure, so it must be filled in even
// where the other values come from a table. All checks are EXPECTs: one wrong field does not hide
// the others. Pass withLine as false when the expected values were taken from a different file,
// whose line numbers do not apply.
void expectFit(const ModelFit& fit, const Expected& expected, bool withLine = true) {
    const std::string& file = expected.file;
    EXPECT_EQ(fit.chiSquare, expected.CHI) << file;
    EXPECT_EQ(std::to_string(fit.df), expected.DF) << file;
    EXPECT_EQ(orDash(fit.scaled), expected.SBCHI) << file;
    EXPECT_EQ(orDash(fit.factor), expected.factor) << file;
    // The optional is dereferenced only when it holds a number; an output that states no sample
    // size compares as "-".
    EXPECT_EQ(fit.observations ? std::to_string(*fit.observations) : "-", expected.observations)
        << file;
    if (withLine) {
        EXPECT_EQ(std::to_string(fit.line), expected.line) << file;
    }
}

// lavaan prints ML for the estimator of MLM and MLR alike; the correction tells them apart.
std::string lavaanEstimator(const std::string& file) {
    // The estimator is told from the file's name, so a new output has to be named by this pattern.
    // The underscore that ends "lavaan_ml_" keeps the plain ML files apart from names that merely
    // go on after "ml".
    if (file.starts_with("lavaan_mlr")) {
        return "MLR";
    }
    if (file.starts_with("lavaan_mlm")) {
        return "MLM";
    }
    return file.starts_with("lavaan_ml_") ? "ML" : "";  // fitMeasures() name none
}

TEST(SemOutput, LavaanOutputsReadAsRGaveTheirNumbers) {
    const std::vector<Expected> rows = lavaanFits();
    // Without this count a missing or cut table would leave the loop with little or nothing to do,
    // and the test would pass.
    ASSERT_EQ(rows.size(), 12U);
    for (const Expected& expected : rows) {
        const OutputReading reading = readFile(expected.file);
        EXPECT_EQ(reading.fault, OutputFault::None) << expected.file << ": " << reading.message;
        // This has to be fatal, as fits[0] on an empty vector is undefined behaviour. It also ends
        // the test at the first such file, so later files go unchecked until it is mended.
        ASSERT_EQ(reading.fits.size(), 1U) << expected.file;
        const ModelFit& fit = reading.fits[0];
        expectFit(fit, expected);
        EXPECT_EQ(fit.program, OutputProgram::lavaan) << expected.file;
        EXPECT_EQ(fit.estimator, lavaanEstimator(expected.file)) << expected.file;
        EXPECT_EQ(fit.model, "") << expected.file;
    }
}

// Releases before 0.6-14, in their layouts ("Minimum Function Test Statistic" of 0.5, "Model Fit
// Test Statistic" to 0.6-4, the "Robust" column and "for the ... correction" to 0.6-13), written
// by hand with the numbers of a model R fitted.
TEST(SemOutput, EarlierLavaanLayouts) {
    const std::vector<Expected> rows = lavaanFits();
    // Finds a table row by file name and returns a copy, which the caller may change without
    // touching the table. An unknown name records a failure and gives an empty row, so the
    // comparisons that follow fail as well.
    const auto row = [&rows](const std::string& file) {
        for (const Expected& expected : rows) {
            if (expected.file == file) {
                return expected;
            }
        }
        ADD_FAILURE() << file;
        return Expected{};
    };
    struct Case {
        std::string file;
        Expected expected;
        std::string estimator;
    };
    // The same model without scaling: chi-square, df and sample size stay those of the MLR row,
    // while the scaled value and its factor become "-", which is what orDash() makes of empty
    // fields.
    Expected unscaled = row("lavaan_mlr_configural.txt");
    unscaled.SBCHI = unscaled.factor = "-";
    const Case cases[] = {
        {"lavaan_0.5_mlm.txt", row("lavaan_mlm_three.txt"), "MLM"},
        {"lavaan_0.6-3_ml_groups.txt", unscaled, "ML"},
        {"lavaan_0.6-9_mlr_groups.txt", row("lavaan_mlr_configural.txt"), "MLR"},
    };
    for (const Case& c : cases) {
        const OutputReading reading = readFile(c.file);
        EXPECT_EQ(reading.fault, OutputFault::None) << c.file << ": " << reading.message;
        ASSERT_EQ(reading.fits.size(), 1U) << c.file;
        // The numbers are those of a table row but the layout is another, so the line is left out
        // of the comparison. The label in a failure here is the file of the table row, not c.file.
        expectFit(reading.fits[0], c.expected, false);
        EXPECT_EQ(reading.fits[0].estimator, c.estimator) << c.file;
    }
}

TEST(SemOutput, MplusOutputsWithTheMLChiSquareRebuilt) {
    // The file member of each Expected is left empty in the table below and filled in by the loop,
    // since one file can hold several cases.
    struct Case {
        std::string model, estimator;
        Expected expected;
    };
    // The products are compared as text and in full: a Value of three decimals times a factor of
    // four gives up to seven, as in 125.997 × 0.9845 = 124.0440465. A result rounded to the
    // printed three decimals would fail. The invariance run repeats the numbers of the separate
    // configural and metric files, so those sections differ from them only in line and model name.
    const std::vector<std::pair<std::string, std::vector<Case>>> files = {
        // Mplus 6: a factor of three decimals; 81.908 × 1.042 = 85.348136.
        {"mplus6_mlm_three.out",
         {{"", "MLM", {"", "85.348136", "24", "81.908", "1.042", "301", "65"}}}},
        {"mplus6_mlm_equal.out",
         {{"", "MLM", {"", "87.955641", "25", "85.311", "1.031", "301", "65"}}}},
        // Mplus 7 with ML: the Value is the ML chi-square.
        {"mplus7_ml_three.out", {{"", "ML", {"", "85.306", "24", "-", "-", "301", "77"}}}},
        // Mplus 8, two groups, CR LF: 121.741 × 0.9516 = 115.8487356, the whole sample.
        {"mplus8_mlr_configural.out",
         {{"", "MLR", {"", "115.8487356", "48", "121.741", "0.9516", "301", "93"}}}},
        {"mplus8_mlr_metric.out",
         {{"", "MLR", {"", "124.0440465", "54", "125.997", "0.9845", "301", "90"}}}},
        // The invariance shortcut: a section for each model, in one run.
        {"mplus8_invariance.out",
         {{"CONFIGURAL", "MLR", {"", "115.8487356", "48", "121.741", "0.9516", "301", "110"}},
          {"METRIC", "MLR", {"", "124.0440465", "54", "125.997", "0.9845", "301", "166"}},
          {"SCALAR", "MLR", {"", "164.0967068", "60", "166.748", "0.9841", "301", "222"}}}},
    };
    for (const auto& [file, cases] : files) {
        const OutputReading reading = readFile(file);
        EXPECT_EQ(reading.fault, OutputFault::None) << file << ": " << reading.message;
        // Checked before the loop because cases and fits are paired by index: the fits must come
        // in the order of the sections in the file, and there must be one for each case.
        ASSERT_EQ(reading.fits.size(), cases.size()) << file;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            Expected expected = cases[i].expected;
            expected.file = file;
            expectFit(reading.fits[i], expected);
            EXPECT_EQ(reading.fits[i].model, cases[i].model) << file;
            EXPECT_EQ(reading.fits[i].estimator, cases[i].estimator) << file;
            EXPECT_EQ(reading.fits[i].program, OutputProgram::Mplus) << file;
        }
    }
}

// Each of these files must give a fault and a message that can be shown to the user as it stands,
// so the wording and the line numbers in it are part of what is tested. Changing a message in the
// reader means changing it here.
TEST(SemOutput, FaultsOfTheFileItself) {
    struct Case {
        std::string file;
        OutputFault fault;
        std::string message;  // the whole message, or its beginning where it ends in "..."
    };
    const Case cases[] = {
        {"mplus8_not_normal.out", OutputFault::NotNormal,
         "Mplus says: THE MODEL ESTIMATION DID NOT TERMINATE NORMALLY DUE TO A NON-POSITIVE "
         "DEFINITE FISHER INFORMATION MATRIX.  CHANGE YOUR MODEL AND/OR STARTING VALUES. (line "
         "65)"},
        {"lavaan_unfinished.txt", OutputFault::NotNormal,
         "lavaan says: lavaan 0.6.14 did NOT end normally after 3 iterations (line 1)"},
        {"mplus8_wlsmv_three.out", OutputFault::NoHandTest,
         "Mplus's WLSMV chi-square has no hand difference test: Mplus tests nested WLSMV models "
         "with its DIFFTEST option (line 76)"},
        // The nested run that read the baseline's derivatives: Mplus's own result, as Mplus's.
        {"mplus8_wlsmv_equal.out", OutputFault::NoHandTest,
         "Mplus's WLSMV chi-square has no hand difference test: Mplus tests nested WLSMV models "
         "with its DIFFTEST option (line 76); Mplus's own DIFFTEST here: chi-square 0.138 on 1 "
         "df, p 0.7106 (line 82)"},
        {"lavaan_mlmv.txt", OutputFault::NoHandTest,
         "lavaan's MLMV statistic is scaled and shifted: the Satorra-Bentler difference does not "
         "apply to it (lavTestLRT() tests such models) (line 11)"},
        {"make_lavaan.R", OutputFault::NoModelTest,
         "no model test found: looked for Mplus's \"Chi-Square Test of Model Fit\", ..."},
    };
    for (const Case& c : cases) {
        const OutputReading reading = readFile(c.file);
        EXPECT_EQ(reading.fault, c.fault) << c.file;
        // The three dots are a mark of this table and not part of the message, so they are cut off
        // before the comparison. For make_lavaan.R the message must begin with everything up to
        // the comma and blank before the dots; what follows is free.
        if (c.message.ends_with("...")) {
            EXPECT_TRUE(reading.message.starts_with(c.message.substr(0, c.message.size() - 3)))
                << c.file << ": " << reading.message;
        } else {
            EXPECT_EQ(reading.message, c.message) << c.file;
        }
    }
}

// The fields of an Mplus test, and what a file may hold before and after them.
const std::string kMplusHead =
    "Mplus VERSION 8.8\nSUMMARY OF ANALYSIS\n\nNumber of observations    500\n\n"
    "Estimator    MLR\n\n";

// Builds a test section with a fixed df of 24. The value is text so that it can carry stars or be
// no number at all. An empty factor leaves out both the factor line and the "for MLR" below it.
// The heading is the first line and the Value the third, which the line numbers expected further
// down rely on.
std::string mplusTest(const std::string& value, const std::string& factor) {
    return "Chi-Square Test of Model Fit\n\n          Value   " + value +
           "\n          Degrees of Freedom   24\n          P-Value   0.0000\n" +
           (factor.empty()
                ? ""
                : "          Scaling Correction Factor   " + factor + "\n            for MLR\n") +
           "\n";
}

// An empty chiSquare marks a case that expects a fault; only then is message compared, and only as
// a beginning. In the other cases message is not looked at.
struct TextCase {
    const char* what;
    std::string text;
    OutputFault fault;
    std::string chiSquare;  // of the only fit; empty where there is none
    std::string message;    // of a fault: its beginning
};

void expectTexts(const std::vector<TextCase>& cases) {
    for (const TextCase& c : cases) {
        const OutputReading reading = readSemOutput(std::string_view(c.text));
        EXPECT_EQ(reading.fault, c.fault) << c.what << ": " << reading.message;
        if (c.chiSquare.empty()) {
            EXPECT_TRUE(reading.message.starts_with(c.message))
                << c.what << ": " << reading.message;
        } else {
            // A wrong number of fits returns from expectTexts() at once, so the remaining cases of
            // the list are not run.
            ASSERT_EQ(reading.fits.size(), 1U) << c.what;
            EXPECT_EQ(reading.fits[0].chiSquare, c.chiSquare) << c.what;
        }
    }
}

TEST(SemOutput, MplusHeadingsAndFieldsThatLookAlike) {
    // This heading begins with the very words of the model's own test and comes before it in the
    // text. A reader that matched only the beginning of the line would take 957.769 on 72 df.
    const std::string baseline =
        "Chi-Square Test of Model Fit for the Baseline Model\n\n          Value   957.769\n"
        "          Degrees of Freedom   72\n\n";
    // The factor line here differs from the chi-square's only by the "H0" before it. If 1.0627
    // were taken for the missing factor, the second case would give a chi-square instead of a
    // fault.
    const std::string loglikelihood =
        "Loglikelihood\n\n          H0 Value   -3682.198\n          H0 Scaling Correction "
        "Factor   1.0627\n            for MLR\n\n";
    const std::string contribution =
        "Chi-Square Contribution From Each Group\n\n          G1   67.578\n          G2   "
        "54.162\n\n";
    expectTexts({
        {"the baseline model's test and the groups' contributions are not the model's",
         kMplusHead + baseline + mplusTest("121.741*", "0.9516") + contribution, OutputFault::None,
         "115.8487356", ""},
        {"the loglikelihood's H0 factor is not the chi-square's",
         kMplusHead + loglikelihood + mplusTest("121.741*", ""), OutputFault::Malformed, "",
         "the MLR chi-square test on line 14 has no Scaling Correction Factor"},
        {"two stars, of estimated df", "Estimator   ML\n" + mplusTest("85.306**", ""),
         OutputFault::None, "85.306", ""},
        {"a baseline heading alone is no test", kMplusHead + baseline, OutputFault::NoModelTest, "",
         "no model test found: this Mplus output has no \"Chi-Square Test of Model Fit\""},
        {"an Mplus input error is quoted",
         "Mplus VERSION 8.8\n*** ERROR in MODEL command\n  Unknown variable: X10\n",
         OutputFault::NoModelTest, "",
         "no model test found: this Mplus output has no \"Chi-Square Test of Model Fit\"; Mplus "
         "says: *** ERROR in MODEL command"},
        {"a Value that is no number", kMplusHead + mplusTest("*********", "1.0415"),
         OutputFault::Malformed, "",
         "the chi-square test on line 8 has no number for its Value: '*********'"},
        {"lines ending in CR alone",
         "Estimator   MLR\rChi-Square Test of Model Fit\r\r Value 81.908*\r Degrees of Freedom 24"
         "\r Scaling Correction Factor 1.0415\r for MLR\r",
         OutputFault::None, "85.307182", ""},
    });
}

TEST(SemOutput, LavaanTextsAsUsersSaveThem) {
    // Two columns, of which the first holds the unscaled statistic: 85.306 is expected as the
    // chi-square, not 80.872.
    const std::string robust =
        "Model Test User Model:\n                        Standard      Scaled\n"
        "  Test Statistic   85.306   80.872\n  Degrees of freedom   24   24\n"
        "  Scaling correction factor   1.055\n    Satorra-Bentler correction\n";
    // In the first case only the first line of robust gets the "## " prefix, so prefixed and bare
    // lines are mixed. The Satterthwaite case keeps robust up to its df line and puts 24 and
    // 19.673 there: the second, fractional df is what sets it apart from the MLM text. A minus is
    // accepted on a zero, where it is dropped, but not on -5.2.
    expectTexts({
        {"R Markdown's prefix",
         "## lavaan 0.6.14 ended normally\n##\n## Estimator ML\n" + std::string("## ") + robust,
         OutputFault::None, "85.306", ""},
        {"R Markdown quoted in a page's code block",
         "    ## lavaan 0.6-3 ended normally after 134 iterations\n    ## \n    ##   Estimator   "
         "ML\n"
         "    ##   Model Fit Test Statistic   2591.920\n    ##   Degrees of freedom   646\n",
         OutputFault::None, "2591.920", ""},
        {"a minus zero of a saturated model",
         "Model Test User Model:\n  Test statistic   -0.000\n  Degrees of freedom   0\n",
         OutputFault::None, "0.000", ""},
        {"a negative statistic",
         "Model Test User Model:\n  Test statistic   -5.2\n"
         "  Degrees of freedom   3\n",
         OutputFault::Malformed, "", "the test statistic on line 2 has no number: '-5.2'"},
        {"the baseline model's test is not the model's",
         "lavaan 0.6-3 ended normally after 1 iterations\n  Estimator   ML\n\n"
         "Model test baseline model:\n\n  Minimum Function Test Statistic   5398.430\n"
         "  Degrees of freedom   39\n",
         OutputFault::NoModelTest, "",
         "no model test found: this lavaan output has no \"Model Test User Model:\""},
        {"fitMeasures() under a decimal comma, on two lines of names",
         "       chisq           df chisq.scaled \n      85,306       24,000       80,872 \n"
         "chisq.scaling.factor \n               1,055 \n",
         OutputFault::None, "85.306", ""},
        {"DWLS without a scaled test",
         "  Estimator   DWLS\nModel Test User Model:\n"
         "  Test statistic   54.572\n  Degrees of freedom   24\n",
         OutputFault::NoHandTest, "", "lavaan's DWLS statistic without a scaled test"},
        {"a Satterthwaite df",
         "Estimator ML\n" + robust.substr(0, robust.find("  Degrees")) +
             "  Degrees of freedom   24   19.673\n",
         OutputFault::NoHandTest, "", "lavaan's MLMVS statistic is mean and variance adjusted"},
        {"another program's output, by name",
         "  EQS, A STRUCTURAL EQUATION PROGRAM   MULTIVARIATE SOFTWARE, INC.\n",
         OutputFault::NoModelTest, "",
         "no model test found: this looks like an EQS output; only Mplus and lavaan outputs are "
         "read"},
        {"nothing at all", "", OutputFault::NoModelTest, "", "no model test found: looked for"},
    });
}

TEST(SemOutput, LinesLongerThanTheBoundAreCutNotKept) {
    // A keyword beyond the bound is never seen; the lines after a huge one are read as usual.
    const std::string huge(3 * nestry::kMostLineBytes, 'x');
    // The heading stands on the same line as the long run of x, past the bound. Were the line kept
    // whole, or its rest taken for a new line, the result would not be the plain absence of a
    // test.
    const OutputReading hidden = readSemOutput(huge + "Chi-Square Test of Model Fit\n Value 1\n");
    EXPECT_EQ(hidden.fault, OutputFault::NoModelTest);
    std::istringstream in(huge + "\nEstimator ML\n" + mplusTest("85.306", ""));
    const OutputReading after = readSemOutput(in);
    ASSERT_EQ(after.fits.size(), 1U);
    EXPECT_EQ(after.fits[0].line, 5U);
}

TEST(SemOutput, StreamsReadAsTextsDo) {
    // A CR LF split between two of the stream's 64 KiB blocks, before the test.
    std::string split = kMplusHead;
    // Blanks fill the text to 65535 bytes, so the CR that follows has index 65535, the last of the
    // first 65536, and the LF opens the next block. If kMplusHead or the block size changes, the
    // fill must still end one byte short of a block.
    split.append(65535 - split.size(), ' ');
    split += "\r\n";
    for (char c : mplusTest("121.741*", "0.9516")) {
        split += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    // Guards the construction itself: with the pair anywhere else the test would still pass but
    // would no longer cover the split.
    ASSERT_EQ(split.substr(65535, 2), "\r\n");
    std::vector<std::pair<std::string, std::string>> texts = {{"split CR LF", split}};
    // The last of these files ends in a fault, so the message is compared between the two ways of
    // reading as well as the fits.
    for (const char* file : {"mplus8_mlr_configural.out", "mplus8_invariance.out",
                             "lavaan_mlm_three.txt", "mplus8_wlsmv_equal.out"}) {
        texts.emplace_back(file, outputText(file));
    }
    for (const auto& [name, text] : texts) {
        std::istringstream in(text);
        const OutputReading streamed = readSemOutput(in);
        const OutputReading whole = readSemOutput(std::string_view(text));
        EXPECT_EQ(streamed.fault, whole.fault) << name;
        EXPECT_EQ(streamed.message, whole.message) << name;
        ASSERT_EQ(streamed.fits.size(), whole.fits.size()) << name;
        for (std::size_t i = 0; i < whole.fits.size(); ++i) {
            EXPECT_EQ(streamed.fits[i].chiSquare, whole.fits[i].chiSquare) << name;
            EXPECT_EQ(streamed.fits[i].line, whole.fits[i].line) << name;
        }
    }
    std::istringstream in(split);
    const OutputReading streamed = readSemOutput(in);
    ASSERT_EQ(streamed.fits.size(), 1U);
    EXPECT_EQ(streamed.fits[0].line, 11U);
}

// --- Fits made into requests

ModelFit fit(OutputProgram program, const std::string& estimator, std::int64_t df,
             const std::string& scaled, std::optional<std::int64_t> observations = 301) {
    // The chi-square is the same "100" throughout, and a test that looks at it sets its own
    // afterwards. The model name keeps its default, so a section of an invariance run has to be
    // named by the caller.
    ModelFit f;
    f.program = program;
    f.estimator = estimator;
    f.df = df;
    f.chiSquare = "100";
    f.scaled = scaled;
    f.observations = observations;
    return f;
}

TEST(OutputRequest, FitsThatAreNotToBeCompared) {
    using nestry::mismatch;
    using nestry::NamedFit;
    // Apart from df and scaled value, which nested models may differ in, mlm, fewer and lavaan
    // each depart from mlr in one respect: estimator, sample size, program. Each message can
    // therefore have only one cause.
    const ModelFit mlr = fit(OutputProgram::Mplus, "MLR", 48, "90");
    const ModelFit mlrOther = fit(OutputProgram::Mplus, "MLR", 54, "95");
    const ModelFit mlm = fit(OutputProgram::Mplus, "MLM", 54, "95");
    const ModelFit fewer = fit(OutputProgram::Mplus, "MLR", 54, "95", 300);
    const ModelFit lavaan = fit(OutputProgram::lavaan, "MLR", 54, "95");
    const ModelFit unnamedScaled = fit(OutputProgram::lavaan, "", 54, "95", std::nullopt);
    const ModelFit unnamedUnscaled = fit(OutputProgram::lavaan, "", 54, "", std::nullopt);
    ModelFit section = mlrOther;
    section.model = "METRIC";
    struct Case {
        std::vector<NamedFit> fits;
        std::string why;
    };
    // A NamedFit holds a pointer, so the fits above must outlive this table. An empty answer means
    // that the fits may be compared. In the case of three fits the first two agree and the message
    // names the first and the third; a model name is added in brackets only where the fit has one.
    const Case cases[] = {
        {{{"a.out", &mlr}, {"b.out", &mlrOther}}, ""},
        {{{"a.out", &mlr}, {"b.out", &mlm}}, "estimators differ: MLR in a.out, MLM in b.out"},
        {{{"a.out", &mlr}, {"b.out", &fewer}},
         "numbers of observations differ: 301 in a.out, 300 in b.out (nested models are fit to "
         "the same data)"},
        {{{"a.out", &mlr}, {"b.txt", &lavaan}}, "programs differ: Mplus in a.out, lavaan in b.txt"},
        // fitMeasures() name no estimator and no sample: only whether the test is scaled counts.
        {{{"a.txt", &lavaan}, {"b.txt", &unnamedScaled}}, ""},
        {{{"a.txt", &lavaan}, {"b.txt", &unnamedUnscaled}},
         "estimators differ: MLR in a.txt, an unnamed unscaled test in b.txt"},
        {{{"a.out", &mlr}, {"a.out", &section}, {"c.out", &mlm}},
         "estimators differ: MLR in a.out, MLM in c.out"},
        {{{"a.out", &mlm}, {"a.out", &section}},
         "estimators differ: MLM in a.out, MLR in a.out "
         "(METRIC)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mismatch(c.fits), c.why);
    }
}

TEST(OutputRequest, TheRequestAUserWouldType) {
    using nestry::SemProgram;
    using nestry::TestType;
    ModelFit baseline = fit(OutputProgram::Mplus, "MLR", 48, "121.741");
    baseline.chiSquare = "115.8487356";
    ModelFit nested = fit(OutputProgram::Mplus, "MLR", 54, "125.997");
    nested.chiSquare = "124.0440465";
    const nestry::DiffInputs mplus = nestry::requestFor(baseline, nested);
    EXPECT_EQ(mplus.test, TestType::SB);
    EXPECT_EQ(mplus.program, SemProgram::Mplus);
    // Joining the six fields in one string also catches a swap of baseline and nested values,
    // which a look at single fields might miss.
    EXPECT_EQ(mplus.BCHI + " " + mplus.BDF + " " + mplus.BSBCHI + " " + mplus.NCHI + " " +
                  mplus.NDF + " " + mplus.NSBCHI,
              "115.8487356 48 121.741 124.0440465 54 125.997");
    // lavaan's factor is ML over SB, as EQS's; an unscaled pair is the ML test.
    baseline.program = nested.program = OutputProgram::lavaan;
    EXPECT_EQ(nestry::requestFor(baseline, nested).program, SemProgram::EQS);
    // With no scaled value on either side the request turns from SB to ML and no longer names a
    // program, though both fits still come from lavaan.
    baseline.scaled = nested.scaled = "";
    const nestry::DiffInputs ml = nestry::requestFor(baseline, nested);
    EXPECT_EQ(ml.test, TestType::ML);
    EXPECT_EQ(ml.program, SemProgram::None);
    EXPECT_EQ(ml.BSBCHI + ml.NSBCHI, "");
}

// The steps share one m10 and change it in place. Each call passes a pointer to it and so sees its
// present state; every fault is undone before the next is made, so that each message answers to a
// single change.
TEST(OutputRequest, M10MustBeTheBaselineAtTheNestedEstimates) {
    const ModelFit baseline = fit(OutputProgram::lavaan, "MLM", 24, "80.872");
    const ModelFit nested = fit(OutputProgram::lavaan, "MLM", 25, "84.576");
    ModelFit m10 = fit(OutputProgram::lavaan, "MLM", 24, "83.554");
    const nestry::NamedFit b{"b.txt", &baseline};
    const nestry::NamedFit n{"n.txt", &nested};
    EXPECT_EQ(nestry::m10Mismatch(b, n, {"m.txt", &m10}), "");
    // 25 is the nested model's df, the value M10 would have if the nested output were given in its
    // place.
    m10.df = 25;
    EXPECT_EQ(nestry::m10Mismatch(b, n, {"m.txt", &m10}),
              "M10 is the baseline model at the nested model's estimates, with the baseline's "
              "df: 24 in b.txt, 25 in m.txt");
    m10.df = 24;
    m10.scaled.clear();
    EXPECT_EQ(nestry::m10Mismatch(b, n, {"m.txt", &m10}),
              "the 2010 test scales the statistics, and m.txt has an unscaled test");
    // With df 24 and a scaled value again, M10 is acceptable, and the request carries its unscaled
    // and scaled chi-squares in fields of their own beside those of the two models.
    m10.scaled = "83.554";
    m10.chiSquare = "87.971";
    const nestry::DiffInputs inputs = nestry::requestFor2010(baseline, nested, m10);
    EXPECT_EQ(inputs.test, nestry::TestType::SB2010);
    EXPECT_EQ(inputs.M10CHI + " " + inputs.M10SBCHI, "87.971 83.554");
}

}  // namespace

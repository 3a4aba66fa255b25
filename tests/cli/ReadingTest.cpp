// What nestry-cli makes of the numbers it is given: a table of texts in, and for each the exact
// row or refusal out. Numbers are read strictly, and every refused row says, on one line, which
// line, which column or option and which text.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Batch.h"
#include "Errors.h"
#include "RunCli.h"

namespace {

using nestry::cli::test::lines;
using nestry::cli::test::Outcome;
using nestry::cli::test::run;

const std::string kHeader = "test,program,BCHI,BDF,NCHI,NDF,BSBCHI,NSBCHI,NTWLSB,NTWLSN";
const std::string kOutHeader = nestry::cli::test::kOutputHeader + "\n";
// The output repeats every input column, M10's too, which rows of kHeader leave empty.
const std::string kNoM10 = ",,,";

// One row after the header, so on line 2; its output row follows the input columns.
TEST(Reading, EachRowInAndOut) {
    const struct {
        const char* what;
        std::string in;
        std::string out;  // the result columns and the message
    } rows[] = {
        // Numbers as R and spreadsheets write them.
        {"a df in scientific notation", "ml,,0,0,100400,1e+05,,,,",
         "100400.000,100000,.1855,,,,,false,"},
        {"df and chi-square exponents", "ml,,0,4e+05,100400,5E5,,,,",
         "100400.000,100000,.1855,,,,,false,"},
        {"a small exponent", "ml,,1e-05,1,12,3,,,,", "12.000,2,.0025,,,,,false,"},
        {"blanks around the cells", "ml,, 100 ,\t50,110\t, 52 ,,,,", "10.000,2,.0067,,,,,false,"},
        {"a whole number written with a point", "ml,,100,50.0,110,5.2e1,,,,",
         "10.000,2,.0067,,,,,false,"},
        {"a df beyond the doubles' integers", "ml,,0,0,10,9007199254740993,,,,",
         "10.000,9007199254740993,.9999,,,,,false,"},
        {"the largest df", "ml,,0,0,10,9223372036854775807,,,,",
         "10.000,9223372036854775807,.9999,,,,,false,"},
        {"an SB text an ML test does not read", "ml,,100,50,110,52,abc,,,",
         "10.000,2,.0067,,,,,false,"},
        // Texts that are no numbers of their kind.
        {"letters", "ml,,abc,50,110,52,,,,", ",,,,,,,false,line 2: BCHI 'abc' is not a number"},
        {"NaN", "ml,,100,50,NaN,52,,,,", ",,,,,,,false,line 2: NCHI 'NaN' is not a number"},
        {"Inf", "ml,,Inf,50,110,52,,,,", ",,,,,,,false,line 2: BCHI 'Inf' is not a number"},
        {"hexadecimal", "ml,,0x10,50,110,52,,,,",
         ",,,,,,,false,line 2: BCHI '0x10' is not a number"},
        {"trailing letters", "ml,,12abc,50,110,52,,,,",
         ",,,,,,,false,line 2: BCHI '12abc' is not a number"},
        {"a thousands comma", "ml,,\"1,234.5\",50,1300,52,,,,",
         ",,,,,,,false,\"line 2: BCHI '1,234.5' has a thousands separator: save the numbers "
         "without thousands separators\""},
        {"a second point", "ml,,100.5.5,50,110,52,,,,",
         ",,,,,,,false,line 2: BCHI '100.5.5' is not a number"},
        {"a NUL", "ml,,1" + std::string(1, '\0') + "00,50,110,52,,,,",
         ",,,,,,,false,line 2: BCHI '1?00' is not a number"},
        {"a letter beyond ASCII",
         "ml,,\xc3\xbf"
         "100,50,110,52,,,,",
         ",,,,,,,false,line 2: BCHI '\xc3\xbf"
         "100' is not a number"},
        {"a sign of plus", "ml,,+100,50,110,52,,,,",
         ",,,,,,,false,line 2: BCHI '+100' is not a number"},
        {"beyond the doubles", "ml,,1e400,50,110,52,,,,",
         ",,,,,,,false,line 2: BCHI '1e400' is out of range"},
        {"below the doubles", "ml,,1e-400,50,110,52,,,,",
         ",,,,,,,false,line 2: BCHI '1e-400' is out of range"},
        {"a negative chi-square", "ml,,-5,50,110,52,,,,",
         ",,,,,,,false,line 2: BCHI '-5' is negative"},
        {"a negative df", "ml,,100,-5,110,52,,,,", ",,,,,,,false,line 2: BDF '-5' is negative"},
        {"a df with a fraction", "ml,,100,50,110,5.25e1,,,,",
         ",,,,,,,false,line 2: NDF '5.25e1' is not a whole number"},
        {"a df beyond 64 bits", "ml,,100,50,110,9223372036854775808,,,,",
         ",,,,,,,false,line 2: NDF '9223372036854775808' is out of range"},
        {"an SB text read strictly", "sb,eqs,100,50,130,55,80,1e5x,,",
         ",,,,,,,false,line 2: NSBCHI '1e5x' is not a number"},
        {"a long text is cut", "ml,,100,50," + std::string(40, '7') + "x,52,,,,",
         ",,,,,,,false,line 2: NCHI '" + std::string(32, '7') + "...' is not a number"},
        // The window's refusals, on one line, in the window's order.
        {"rule 7 names both values", "ml,,100,50,90,55,,,,",
         ",,,,,,,false,line 2: NCHI 90 is below BCHI 100"},
        {"rule 8 names both values", "ml,,100,50,110,50,,,,",
         ",,,,,,,false,line 2: NDF 50 is not above BDF 50"},
        {"values as they were given", "ml,,100.50,50,1.0049e2,51,,,,",
         ",,,,,,,false,line 2: NCHI 1.0049e2 is below BCHI 100.50"},
        {"an empty value after trimming", "ml,,100,50,  ,55,,,,",
         ",,,,,,,false,line 2: NCHI is missing: Please enter the ML chi-square value of the "
         "nested comparison model"},
        {"emptiness before form", "ml,,abc,50,110,,,,,",
         ",,,,,,,false,line 2: NDF is missing: Please enter the degrees of freedom for the nested "
         "comparison model"},
        {"a name", "t,,1,2,3,4,,,,",
         ",,,,,,,false,\"line 2: unknown test 't' (use ml, sb or sb2010)\""},
        // Minus zero is zero: its scaling factor is infinite, not minus infinity.
        {"minus zero", "sb,eqs,100,50,130,55,80,-0,,", "30.000,5,.9999,1.25000,Inf,,.000,false,"},
        // A scaling correction of rounding noise: its scaled difference is no number to test.
        {"rounding noise", "sb,eqs,100,1,110.000000000001,2,50,110,,",
         "10.000,1,NaN,2.00000,1.00000,,Inf,false,"},
    };
    for (const auto& row : rows) {
        const Outcome r = run({"--csv", "-"}, kHeader + "\n" + row.in + "\n");
        const bool refused = !row.out.ends_with(",false,") && !row.out.ends_with(",true,");
        EXPECT_EQ(r.status, refused ? 1 : 0) << row.what;
        // The input columns come back as they were given.
        EXPECT_EQ(r.out, kOutHeader + row.in + kNoM10 + "," + row.out + "\n") << row.what;
        EXPECT_EQ(r.err, refused ? "nestry-cli: 1 of 1 row refused (line 2)\n" : "") << row.what;
    }
}

TEST(Reading, OptionsInAndOut) {
    const std::vector<std::string> ml = {"--test",        "ml", "--baseline-chisq", "0",
                                         "--baseline-df", "0",  "--nested-chisq",   "10"};
    const auto with = [&ml](std::vector<std::string> more) {
        std::vector<std::string> args = ml;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    const nestry::cli::test::Case cases[] = {
        {"a df beyond the doubles' integers", with({"--nested-df", "9007199254740993"}), 0,
         "ML Diff      10.000\ndf Diff      9007199254740993\nProbability  .9999\n", ""},
        {"an exponent", with({"--nested-df=1e+05"}), 0,
         "ML Diff      10.000\ndf Diff      100000\nProbability  .9999\n", ""},
        {"blanks around a value", with({"--nested-df", " 2\t"}), 0,
         "ML Diff      10.000\ndf Diff      2\nProbability  .0067\n", ""},
        {"a df beyond 64 bits", with({"--nested-df", "9223372036854775808"}), 1, "",
         "--nested-df '9223372036854775808' is out of range\n"},
        {"a df with a fraction", with({"--nested-df=2.9"}), 1, "",
         "--nested-df '2.9' is not a whole number\n"},
        {"a negative df", with({"--nested-df=-2"}), 1, "", "--nested-df '-2' is negative\n"},
        {"JSON: the df and its text agree", with({"--json", "--nested-df", "9223372036854775807"}),
         0,
         "{\"accepted\": true, \"test\": \"ML\", \"program\": \"None\", \"RCHI\": 10, \"RDF\": "
         "9223372036854775807, \"BS\": 0, \"NS\": 0, \"M10S\": 0, \"RSBCHI\": 0, \"RP\": "
         "0.9999, \"Warn\": false, \"RCHIText\": \"10.000\", \"RDFText\": "
         "\"9223372036854775807\", \"BSText\": \"\", \"NSText\": \"\", \"M10SText\": \"\", "
         "\"RSBCHIText\": \"\", \"RPText\": \".9999\"}\n",
         ""},
        {"JSON: a refused text, its field in focus", with({"--json", "--nested-df", "1e400"}), 1,
         "{\"accepted\": false, \"message\": \"--nested-df '1e400' is out of range\", \"focus\": "
         "\"NDF\"}\n",
         "--nested-df '1e400' is out of range\n"},
        {"JSON: the window's message without its line break", with({"--json", "--nested-df", ""}),
         1,
         "{\"accepted\": false, \"message\": \"--nested-df is missing: Please enter the degrees "
         "of freedom for the nested comparison model\", \"focus\": \"NDF\"}\n",
         "--nested-df is missing: Please enter the degrees of freedom for the nested comparison "
         "model\n"},
        {"a comparison names both options and values", with({"--nested-df", "0"}), 1, "",
         "--nested-df 0 is not above --baseline-df 0\n"},
    };
    nestry::cli::test::expectRuns(cases);
}

// Every record gives one row, in order, whatever is wrong with it, and only lines of blanks
// give none; line numbers count every line, those inside quoted fields too.
TEST(Reading, RowsInAreRowsOut) {
    const std::string input = kHeader + "\n" +
                              "ml,,100,50,110,52,,,,\n"
                              "   \n"
                              "\t\n"
                              "ml,,\"10\n0\",50,110,52,,,,\n"
                              "ml,,100,50,\"1,10\",52,,,,\n"
                              "ml,,100,5\"0,110,52,,,,\n"
                              ",,,,\n"  // a spreadsheet's empty row, skipped
                              "ml,,100,50,110,52,,,,,\n"
                              "ml,,100,50,110,52,,,,\n";
    const Outcome r = run({"--csv", "-"}, input);
    EXPECT_EQ(r.status, 1);
    const std::vector<std::string> expected = {
        kOutHeader.substr(0, kOutHeader.size() - 1),
        "ml,,100,50,110,52,,,,,,,,10.000,2,.0067,,,,,false,",
        "ml,,\"10",
        "0\",50,110,52,,,,,,,,,,,,,,,false,line 5: BCHI '10?0' is not a number",
        "ml,,100,50,\"1,10\",52,,,,,,,,,,,,,,,false,\"line 7: NCHI '1,10' is not a number with "
        "a decimal point\"",
        ",,,,,,,,,,,,,,,,,,,,false,line 8: a quote inside an unquoted field",
        "ml,,100,50,110,52,,,,,,,,,,,,,,,false,line 10: the row has more fields than the header",
        "ml,,100,50,110,52,,,,,,,,10.000,2,.0067,,,,,false,",
    };
    EXPECT_EQ(lines(r.out), expected);
}

// R's write.table writes its row names first, with no name for them in the header: each row
// says so. A separator at the end of a row, or a header that names the row names, is no sign
// of them.
TEST(Reading, RowNamesWithoutANameAreNamed) {
    const std::string rowNames =
        "line 2: the row has one field more than the header: row names without a name, as R's "
        "write.table writes them (write with row.names = FALSE, or col.names = NA)";
    const struct {
        const char* what;
        std::string in;
        std::string message;
    } cases[] = {
        {"R's write.table",
         "\"test\"\t\"BCHI\"\t\"BDF\"\t\"NCHI\"\t\"NDF\"\n\"1\"\t\"ml\"\t100\t50\t110\t52\n",
         rowNames},
        {"a separator at the end", "test,BCHI,BDF,NCHI,NDF\nml,100,50,110,52,\n",
         "line 2: the row has more fields than the header"},
        {"two fields more", "test,BCHI,BDF,NCHI,NDF\na,b,ml,100,50,110,52\n",
         "line 2: the row has more fields than the header"},
    };
    for (const auto& c : cases) {
        const Outcome r = run({"--csv", "-"}, c.in);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_TRUE(lines(r.out).back().ends_with(c.message)) << c.what << "\n" << r.out;
    }
}

// Lines of blanks before the header are skipped as those after it, and counted: a spreadsheet
// export may begin with an empty line.
TEST(Reading, BlankLinesBeforeTheHeader) {
    const Outcome r =
        run({"--csv", "-"}, "\xEF\xBB\xBF\r\n \t\r\n" + kHeader + "\r\nml,,100,5x,110,52,,,,\r\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, kOutHeader + "ml,,100,5x,110,52,,,," + kNoM10 +
                         ",,,,,,,,false,line 4: BDF '5x' is not a number\n");
    EXPECT_EQ(r.err, "nestry-cli: 1 of 1 row refused (line 4)\n");

    const Outcome blank = run({"--csv", "-"}, "\n  \n");
    EXPECT_EQ(blank.status, 2);
    EXPECT_TRUE(blank.err.starts_with("nestry-cli: the CSV input has no header row\n"))
        << blank.err;
}

// A batch of many chunks, answered side by side: every row gets what it gets on its own, in the
// order of the input, with its line counted across the chunks; blank lines give none.
TEST(Reading, LargeBatchAnswersEachRowAsAlone) {
    std::string input = kHeader + "\n";
    std::string expected = kOutHeader;
    std::size_t line = 2;
    std::size_t given = 0;             // rows that give an output row
    std::vector<std::size_t> refused;  // their lines
    for (int i = 0; i < 10000; ++i) {
        const std::string nested = std::to_string(110 + i);
        const std::string rows[] = {
            "sb,eqs,100,50," + nested + ",55,80,100,,",
            "ml,,100,50," + nested + ",52,,,,",
            "sb,lisrel,100,50," + nested + ",55,80,100,105,138",
            i % 1000 == 3 ? "   " : "ml,,100,5x," + nested + ",52,,,,",
            i % 2000 == 4 ? "ml,,\"1\n2\",50,1,2,,,," : "t,,1,2," + nested + ",4,,,,",
        };
        const std::string& row = rows[i % 5];
        input += row + "\n";
        std::string alone = run({"--csv", "-"}, kHeader + "\n" + row + "\n").out;
        alone.erase(0, kOutHeader.size());
        if (const std::size_t at = alone.find("line 2: "); at != std::string::npos) {
            alone.replace(at, 6, "line " + std::to_string(line));
            refused.push_back(line);
        }
        given += alone.empty() ? 0 : 1;
        expected += alone;
        line += 1 + static_cast<std::size_t>(std::count(row.begin(), row.end(), '\n'));
    }
    const Outcome r = run({"--csv", "-"}, input);
    EXPECT_EQ(r.status, 1);
    // The summary counts the rows of every chunk and names the first ten refused.
    std::string summary = "nestry-cli: " + std::to_string(refused.size()) + " of " +
                          std::to_string(given) + " rows refused (lines";
    for (std::size_t i = 0; i < 10; ++i) {
        summary += (i ? ", " : " ") + std::to_string(refused[i]);
    }
    EXPECT_EQ(r.err, summary + ", ...)\n");
    EXPECT_EQ(r.out, expected);
}

// More chunks than are ever in hand at once (twice the most threads), so that later chunks are
// read into the room of written ones: each row gets its own answer, and nothing of the rows
// that chunk held before.
TEST(Reading, ReusedChunksHoldOnlyTheirOwnRows) {
    constexpr std::size_t kRows = 20 * 4096;
    const std::string kinds[] = {"ml,,100,50,110,52,,,,", "sb,eqs,100,50,120,55,80,100,,",
                                 "ml,,100,5x,110,52,,,,"};
    std::string alone[std::size(kinds)];
    for (std::size_t k = 0; k < std::size(kinds); ++k) {
        alone[k] =
            run({"--csv", "-"}, kHeader + "\n" + kinds[k] + "\n").out.substr(kOutHeader.size());
    }
    std::string input = kHeader + "\n";
    std::string expected = kOutHeader;
    for (std::size_t i = 0; i < kRows; ++i) {
        const std::size_t kind = i % 5000 == 17 ? 2 : i % 2;
        input += kinds[kind] + "\n";
        std::string row = alone[kind];
        if (kind == 2) {
            row.replace(row.find("line 2: "), 6, "line " + std::to_string(i + 2));
        }
        expected += row;
    }
    const Outcome r = run({"--csv", "-"}, input);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out == expected) << "the output differs from the rows answered alone";
}

// A batch answered on one thread, from a text in memory as the web page answers it, and from a
// stream without threads: the same rows and summary as the threaded batch, over many chunks.
TEST(Reading, OneThreadAnswersAsManyDo) {
    std::string large = kHeader + "\n";
    for (int i = 0; i < 3 * 4096 + 17; ++i) {
        large += i % 1000 == 5 ? "ml,,100,5x,110,52,,,,\n" : "sb,eqs,100,50,120,55,80,100,,\n";
    }
    const std::string inputs[] = {
        large, "test;program;BCHI;BDF;NCHI;NDF\nml;;85,306;24;91,5;25\nml;;1.5;2;3;4\n",
        "name,BCHI\n",  // a header alone
    };
    for (const std::string& input : inputs) {
        std::istringstream in(input);
        std::ostringstream threaded;
        const nestry::cli::BatchSummary many =
            nestry::cli::runBatch("-", in, threaded, nestry::cli::BatchOptions{});
        std::string text = "kept ";
        const nestry::cli::BatchSummary one =
            nestry::cli::answerBatch(input, text, nestry::cli::BatchOptions{});
        EXPECT_EQ(text, "kept " + threaded.str());
        EXPECT_EQ(refusalSummary(one), refusalSummary(many));
        nestry::cli::BatchOptions unthreaded;
        unthreaded.threads = false;
        std::istringstream again(input);
        std::ostringstream alone;
        nestry::cli::runBatch("-", again, alone, unthreaded);
        EXPECT_EQ(alone.str(), threaded.str());
    }
    std::string none;
    EXPECT_THROW(nestry::cli::answerBatch("name,id\n1,2\n", none, {}), nestry::cli::InputError);
}

// A closed quoted field that spans lines beyond the bound is one row; the rows after it are
// read as rows, and nothing inside it is.
TEST(Reading, LongQuotedFieldIsOneRow) {
    std::string field;
    for (int i = 0; i < 33000; ++i) {
        field += "1\n";
    }
    const std::string input =
        "test,BCHI,BDF,NCHI,NDF\n"
        "ml,\"" +
        field +
        "\",50,130,55\n"
        "ml,100,50,110,52\n";
    const Outcome r = run({"--csv", "-"}, input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines(r.out), (std::vector<std::string>{
                                kOutHeader.substr(0, kOutHeader.size() - 1),
                                ",,,,,,,,,,,,,,,,,,,,false,line 2: the row is longer than 65536 "
                                "bytes",
                                "ml,,100,50,110,52,,,,,,,,10.000,2,.0067,,,,,false,"}));

    // Lines are counted through it.
    const Outcome after = run({"--csv", "-"}, input + "t,1,2,3,4\n");
    EXPECT_EQ(lines(after.out).back(),
              "t,,1,2,3,4,,,,,,,,,,,,,,,false,\"line 33004: unknown test 't' (use ml, sb or "
              "sb2010)\"");

    // Never closed, it takes the rest of the input: one row.
    const Outcome open =
        run({"--csv", "-"}, "test,BCHI,BDF,NCHI,NDF\nml,\"" + field + "ml,100,50,110,52\n");
    EXPECT_EQ(lines(open.out).size(), 2u);
}

// A data frame as R's write.csv writes it, numbers in scientific notation, read right (the
// probabilities agree with R's pchisq).
TEST(Reading, WrittenByR) {
    std::ifstream file(NESTRY_CLI_TEST_DATA "/r_write_csv.csv", std::ios::binary);
    ASSERT_TRUE(file) << "missing r_write_csv.csv";
    const std::string csv((std::istreambuf_iterator<char>(file)), {});
    const Outcome r = run({"--csv", "-"}, csv);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(
        lines(r.out),
        (std::vector<std::string>{
            kOutHeader.substr(0, kOutHeader.size() - 1),
            "ml,,0,0,100400,1e+05,,,,,,,,100400.000,100000,.1855,,,,,false,",
            "ml,,1e-05,1,5.5,3,,,,,,,,5.500,2,.0639,,,,,false,",
            "ml,,1234567890123,10,1234567890125,11,,,,,,,,2.000,1,.1573,,,,,false,",
            "ml,,3e+08,1e+05,300200500,3e+05,,,,,,,,200500.000,200000,.2145,,,,,false,",
            "sb,eqs,1e+05,1e+05,225000,2e+05,80000,180000,,,,,,125000.000,100000,.4994,1.25000,"
            "1.25000,,100000.000,false,",
            "sb,mplus,2e-04,50,7.5,55,0.00016,6,,,,,,7.500,5,.3062,1.25000,1.25000,,6.000,false,",
            "sb,lisrel,250,1e+05,390250,4e+05,200,1e+06,260,1300000,,,,390000.000,300000,.4997,"
            "1.30000,1.30000,,300000.000,false,",
            "sb,eqs,100,1,110.000000000001,2,50,110,,,,,,10.000,1,NaN,2.00000,1.00000,,Inf,false,",
        }));
}

}  // namespace

// One table of models saved the ways R saves a table, each file beside the answer R computed
// for it (cli/data/r_tables.R): the same results whatever the dialect, each row's ID beside them.
TEST(Reading, TablesSavedByR) {
    const auto slurp = [](const std::string& name) {
        std::ifstream file(NESTRY_CLI_TEST_DATA "/" + name, std::ios::binary);
        EXPECT_TRUE(file) << "missing " << name;
        return std::string((std::istreambuf_iterator<char>(file)), {});
    };
    for (const char* name : {"r_write_csv_default", "r_write_csv2_default",
                             "r_write_csv_other_case", "r_write_csv_empty_row", "r_fwrite",
                             "r_fwrite_semicolon", "r_readr_write_csv", "r_readr_write_csv2"}) {
        const std::string base = name;
        const std::string err = slurp(base + ".err");
        const Outcome r = run({"--csv", NESTRY_CLI_TEST_DATA "/" + base + ".csv"});
        EXPECT_EQ(r.status, err.empty() ? 0 : 1) << name;
        EXPECT_EQ(r.out, slurp(base + ".out")) << name;
        EXPECT_EQ(r.err, err) << name;
    }
}

// nestry-cli under input a hostile or careless user gives it, in process. Each row is one way
// the command line once lost results, misread what it was given, or grew without bound.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <locale>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "CsvRecords.h"
#include "RunCli.h"

namespace {

using nestry::cli::test::lines;
using nestry::cli::test::Outcome;
using nestry::cli::test::run;

const std::string kHeader = "test,program,BCHI,BDF,NCHI,NDF,BSBCHI,NSBCHI,NTWLSB,NTWLSN\n";
const std::string kMl = "ml,,100,50,110,52,,,,\n";
const std::string kMlResult = "ml,,100,50,110,52,,,,,,,,10.000,2,.0067,,,,,false,";
const std::string kSb = "sb,eqs,100,50,130,55,80,100,,\n";
const std::string kSbResult =
    "sb,eqs,100,50,130,55,80,100,,,,,,30.000,5,.0052,1.25000,1.30000,,16.667,false,";

const std::vector<std::string> kMlArgs = {"--test",        "ml", "--baseline-chisq", "100",
                                          "--baseline-df", "50", "--nested-chisq",   "110",
                                          "--nested-df",   "52"};

struct Row {
    const char* finding;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::vector<std::string> out;  // exact output lines, when given
    std::vector<std::string> err;  // texts standard error must hold
};

TEST(HostileInput, BatchesAndOptions) {
    const std::string longName(1000, 'x');
    const std::string longLine = "ml,,100,50,110," + std::string(100000, '5') + ",,,,\n";
    const std::vector<Row> rows = {
        {"an unterminated quote loses no other row",
         {"--csv", "-"},
         kHeader + kMl + "ml,\"eqs,100,50,110,52,,,,\n" + kSb + kMl,
         1,
         {nestry::cli::test::kOutputHeader, kMlResult,
          ",,,,,,,,,,,,,,,,,,,,false,line 3: a quoted field is not closed", kSbResult, kMlResult},
         {}},
        {"text after a closing quote is reported with its line",
         {"--csv", "-"},
         kHeader + "\"ml\"x,,100,50,110,52,,,,\n" + kMl,
         1,
         {},
         {}},
        {"a line beyond the bound is reported, not kept",
         {"--csv", "-"},
         kHeader + kMl + longLine + kMl,
         1,
         {nestry::cli::test::kOutputHeader, kMlResult,
          ",,,,,,,,,,,,,,,,,,,,false,line 3: the row is longer than 65536 bytes", kMlResult},
         {}},
        {"a header line beyond the bound is a usage error that names the line",
         {"--csv", "-"},
         std::string(200000, 'a'),
         2,
         {},
         {"nestry-cli: line 1: the row is longer than 65536 bytes\n"}},
        {"a long column of the user's is kept, not repeated in a message",
         {"--csv", "-"},
         "test," + longName + "\n" + kMl,
         1,
         {},
         {"nestry-cli: 1 of 1 row refused (line 2)\n"}},
        {"a long unknown test name is cut in the message",
         {"--test", std::string(100000, 'x')},
         "",
         2,
         {},
         {"nestry-cli: unknown test 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...' (use ml, sb or "
          "sb2010)\n"}},
        {"a byte-order mark before the header is no part of its first name",
         {"--csv", "-"},
         "\xEF\xBB\xBF" + kHeader + kMl,
         0,
         {},
         {}},
        {"lines may end in CR alone",
         {"--csv", "-"},
         "test,program,BCHI,BDF,NCHI,NDF\rml,,100,50,110,52\rsb,,1,2,3,4\r",
         1,
         {},
         {}},
        {"test and program names may have blanks around them",
         {"--csv", "-"},
         kHeader + " ml,,100,50,110,52,,,,\n" + "sb , EQS ,100,50,130,55,80,100,,\n",
         0,
         {},
         {}},
        {"column names may have blanks around them",
         {"--csv", "-"},
         "test, program ,BCHI,\tBDF,NCHI,NDF\nml,,100,50,110,52\n",
         0,
         {},
         {}},
        {"an option is no chi-square text",
         {"--test", "ml", "--baseline-chisq", "--json", "--baseline-df", "50", "--nested-chisq",
          "110", "--nested-df", "52"},
         "",
         2,
         {},
         {"nestry-cli: --baseline-chisq needs a value, not the option '--json'\n"}},
        {"an option is no file name",
         {"--csv", "--json"},
         "",
         2,
         {},
         {"nestry-cli: --csv needs a value, not the option '--json'\n"}},
        {"an option is no test name",
         {"--test", "--program", "eqs"},
         "",
         2,
         {},
         {"nestry-cli: --test needs a value, not the option '--program'\n"}},
        {"a value with = may begin like an option",
         {"--test=ml", "--baseline-chisq=--1", "--baseline-df", "50", "--nested-chisq", "110",
          "--nested-df", "52"},
         "",
         1,
         {},
         {"--baseline-chisq '--1' is not a number\n"}},
        {"a number with a minus is a value, not an option",
         {"--test", "ml", "--baseline-chisq", "-0", "--baseline-df", "50", "--nested-chisq", "110",
          "--nested-df", "52"},
         "",
         0,
         {"ML Diff      110.000", "df Diff      2", "Probability  .0001"},
         {}},
    };
    for (const Row& row : rows) {
        const Outcome r = run(row.args, row.input);
        EXPECT_EQ(r.status, row.status) << row.finding << "\n" << r.err;
        if (!row.out.empty()) {
            EXPECT_EQ(lines(r.out), row.out) << row.finding;
        }
        for (const std::string& text : row.err) {
            EXPECT_NE(r.err.find(text), std::string::npos) << row.finding << "\n" << r.err;
        }
        // No message repeats a long input whole.
        EXPECT_LT(r.err.size(), 1000u) << row.finding;
        EXPECT_LT(r.out.size(), 2000u) << row.finding;
    }
}

// The rows that must come through whole, in the cases above that give no exact lines.
TEST(HostileInput, AcceptedRowsOfRealFiles) {
    const Outcome bom = run({"--csv", "-"}, "\xEF\xBB\xBF" + kHeader + kMl);
    EXPECT_EQ(lines(bom.out).at(1), kMlResult);

    const Outcome cr =
        run({"--csv", "-"}, "test,program,BCHI,BDF,NCHI,NDF\rml,,100,50,110,52\rsb,,1,2,3,4\r");
    EXPECT_EQ(cr.out,
              nestry::cli::test::kOutputHeader + "\n" + kMlResult +
                  "\nsb,,1,2,3,4,,,,,,,,,,,,,,,false,line 3: program is missing: Select the SEM "
                  "program used to compute chi-square values.\n");

    const Outcome blanks = run({"--csv", "-"}, kHeader + " ml,,100,50,110,52,,,,\n" +
                                                   "sb , EQS ,100,50,130,55,80,100,,\n");
    const std::vector<std::string> blankLines = lines(blanks.out);
    ASSERT_EQ(blankLines.size(), 3u);
    EXPECT_EQ(blankLines[1], " " + kMlResult);  // the input cell is echoed as it was
    EXPECT_EQ(blankLines[2],
              "sb , EQS ,100,50,130,55,80,100,,,,,,30.000,5,.0052,1.25000,1.30000,,16.667,false,");

    const Outcome quoteAfter = run({"--csv", "-"}, kHeader + "\"ml\"x,,100,50,110,52,,,,\n" + kMl);
    ASSERT_EQ(lines(quoteAfter.out).size(), 3u);
    EXPECT_EQ(lines(quoteAfter.out)[1],
              ",,,,,,,,,,,,,,,,,,,,false,line 2: text after the closing quote of a field");
    EXPECT_EQ(lines(quoteAfter.out)[2], kMlResult);

    EXPECT_EQ(run({"--test", " ml ", "--program", " lisrel", "--baseline-chisq", "100",
                   "--baseline-df", "50", "--nested-chisq", "110", "--nested-df", "52"})
                  .status,
              0);
}

TEST(HostileInput, DirectoryAsCsv) {
    const std::string directory = std::filesystem::temp_directory_path().string();
    const Outcome r = run({"--csv", directory});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("nestry-cli: '" + directory + "' is a directory\n"), std::string::npos)
        << r.err;
}

// NUL bytes without end, as /dev/zero gives them; stops after 64 MiB should the reader not.
class Zeros : public std::streambuf {
  public:
    Zeros() { setg(block_, block_, block_ + sizeof block_); }

  private:
    int_type underflow() override {
        if (++blocks_ > (1 << 10)) {
            return traits_type::eof();
        }
        setg(block_, block_, block_ + sizeof block_);
        return 0;
    }
    char block_[1 << 16] = {};
    int blocks_ = 0;
};

TEST(HostileInput, EndlessInputWithoutLineBreaks) {
    Zeros zeros;
    std::istream in(&zeros);
    const Outcome r = run({"--csv", "-"}, in);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1),
              "nestry-cli: line 1: the row is longer than 65536 bytes\n");
    EXPECT_EQ(r.out, "");
}

// A stream that takes nothing: a closed or full standard output.
class Refusing : public std::streambuf {
  protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(HostileInput, LostOutputIsAnError) {
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
        {"one request", kMlArgs},
        {"json",
         {"--json", "--test", "ml", "--baseline-chisq", "100", "--baseline-df", "50",
          "--nested-chisq", "110", "--nested-df", "52"}},
        {"batch", {"--csv", "-"}},
        {"help", {"--help"}},
        {"version", {"--version"}},
    };
    for (const auto& [name, args] : cases) {
        Refusing refusing;
        std::ostream out(&refusing);
        std::istringstream in(kHeader + kMl + kSb);
        std::ostringstream err;
        const int status = nestry::cli::run(args, in, out, err);
        EXPECT_EQ(status, 3) << name;
        EXPECT_EQ(err.str().rfind("nestry-cli: cannot write the results", 0), 0u)
            << name << ": " << err.str();
    }
}

// Counts how often the output is pushed on: with the input tied to it, every row went out alone.
class CountingSync : public std::stringbuf {
  public:
    int syncs = 0;

  protected:
    int sync() override {
        ++syncs;
        return std::stringbuf::sync();
    }
};

TEST(HostileInput, BatchFromTiedInputIsNotFlushedPerRow) {
    std::string input = kHeader;
    for (int i = 0; i < 1000; ++i) {
        input += kMl;
    }
    CountingSync sink;
    std::ostream out(&sink);
    std::istringstream in(input);
    in.tie(&out);  // as standard input is tied to standard output
    std::ostringstream err;
    EXPECT_EQ(nestry::cli::run({"--csv", "-"}, in, out, err), 0);
    EXPECT_EQ(lines(sink.str()).size(), 1001u);
    EXPECT_LE(sink.syncs, 2);
    EXPECT_EQ(in.tie(), &out);  // and left as it was found
}

TEST(HostileInput, OutputIgnoresTheGlobalLocale) {
    const std::vector<std::string> json = {"--json", "--test",        "ml",  "--baseline-chisq",
                                           "100",    "--baseline-df", "50",  "--nested-chisq",
                                           "1600",   "--nested-df",   "1550"};
    const std::vector<std::string> plain(json.begin() + 1, json.end());
    const Outcome before = run(json);
    const Outcome beforePlain = run(plain);
    const Outcome beforeBatch = run({"--csv", "-"}, kHeader + "ml,,100,50,1600,1550,,,,\n");

    const std::locale previous = std::locale::global(nestry::cli::testing::groupingLocale());
    const Outcome after = run(json);
    const Outcome afterPlain = run(plain);
    const Outcome afterBatch = run({"--csv", "-"}, kHeader + "ml,,100,50,1600,1550,,,,\n");
    std::locale::global(previous);

    EXPECT_NE(before.out.find("\"RDF\": 1500,"), std::string::npos) << before.out;
    EXPECT_EQ(after.out, before.out);
    EXPECT_EQ(afterPlain.out, beforePlain.out);
    EXPECT_EQ(afterBatch.out, beforeBatch.out);
}

}  // namespace

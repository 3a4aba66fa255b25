// The files that Windows programs save, byte for byte as they save them: Excel's "sep=" line,
// its "Unicode Text" and "Text (Tab delimited)", its CSV in Windows-1252, PowerShell 5's
// "#TYPE" line and UTF-16, and the Ctrl+Z that "copy /a" puts last. Each is read as the
// plain file it stands for; what still cannot be read says why and what to do.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "RunCli.h"

namespace {

using nestry::cli::test::Outcome;
using nestry::cli::test::run;
using nestry::cli::test::utf16;

const std::string kHint = "Try 'nestry-cli --help' for more information.\n";
const std::string kNoColumn =
    "the header names none of the columns test, program, BCHI, BDF, NCHI, NDF, BSBCHI, "
    "NSBCHI, NTWLSB, NTWLSN, M10CHI, M10SBCHI, M10NTWLS";

// The answer in the comma dialect, to compare with the plain file's.
std::string withCommas(std::string text, char separator) {
    for (char& c : text) {
        c = c == separator ? ',' : c;
    }
    return text;
}

const std::string kPlainIn =
    "model,test,program,BCHI,BDF,NCHI,NDF,BSBCHI,NSBCHI\n"
    "m1,ml,,85.306,24,97.546,27,,\n"
    "m2,sb,eqs,100,50,130,55,80,100\n";

TEST(SavedFiles, EachIsReadAsThePlainFile) {
    const Outcome plain = run({"--csv", "-"}, kPlainIn);
    ASSERT_EQ(plain.status, 0) << plain.err;
    const struct {
        const char* what;
        std::string in;
        char separator;
        std::string before;  // what the answer has above the plain file's answer
    } files[] = {
        {"Excel's sep= line, with decimal commas",
         "sep=;\r\nmodel;test;program;BCHI;BDF;NCHI;NDF;BSBCHI;NSBCHI\r\n"
         "m1;ml;;85,306;24;97,546;27;;\r\nm2;sb;eqs;100;50;130;55;80;100\r\n",
         ';', "sep=;\n"},
        {"a sep= line quoted and padded by a spreadsheet that saved it again",
         "\"sep=,\",,,,,,,,\nmodel,test,program,BCHI,BDF,NCHI,NDF,BSBCHI,NSBCHI\n"
         "m1,ml,,85.306,24,97.546,27,,\nm2,sb,eqs,100,50,130,55,80,100\n",
         ',', "sep=,\n"},
        {"sep= names a separator the header alone would not show",
         "sep=;\nmodel;test;program;BCHI;BDF;NCHI;NDF;BSBCHI;NSBCHI\n"
         "m1;ml;;85,306;24;97,546;27;;\nm2;sb;eqs;100;50;130;55;80;100\n",
         ';', "sep=;\n"},
        {"PowerShell 5's Export-Csv: its #TYPE line, every field quoted",
         "#TYPE System.Management.Automation.PSCustomObject\r\n"
         "\"model\",\"test\",\"program\",\"BCHI\",\"BDF\",\"NCHI\",\"NDF\",\"BSBCHI\","
         "\"NSBCHI\"\r\n"
         "\"m1\",\"ml\",\"\",\"85.306\",\"24\",\"97.546\",\"27\",\"\",\"\"\r\n"
         "\"m2\",\"sb\",\"eqs\",\"100\",\"50\",\"130\",\"55\",\"80\",\"100\"\r\n",
         ',', ""},
        {"PowerShell 5's Out-File: UTF-16, little-endian, with its mark", utf16(kPlainIn, true),
         ',', ""},
        {"UTF-16, big-endian, with its mark", utf16(kPlainIn, false), ',', ""},
        {"Excel's Unicode Text: UTF-16 and tabs",
         utf16("model\ttest\tprogram\tBCHI\tBDF\tNCHI\tNDF\tBSBCHI\tNSBCHI\r\n"
               "m1\tml\t\t85.306\t24\t97.546\t27\t\t\r\n"
               "m2\tsb\teqs\t100\t50\t130\t55\t80\t100\r\n",
               true),
         '\t', ""},
        {"cells copied from a spreadsheet: tabs",
         "model\ttest\tprogram\tBCHI\tBDF\tNCHI\tNDF\tBSBCHI\tNSBCHI\n"
         "m1\tml\t\t85.306\t24\t97.546\t27\t\t\nm2\tsb\teqs\t100\t50\t130\t55\t80\t100\n",
         '\t', ""},
        {"copy /a: a Ctrl+Z after the last line", kPlainIn + "\x1A", ',', ""},
        {"copy /a: a Ctrl+Z where the last line has no end",
         kPlainIn.substr(0, kPlainIn.size() - 1) + "\x1A", ',', ""},
    };
    for (const auto& file : files) {
        const Outcome r = run({"--csv", "-"}, file.in);
        EXPECT_EQ(r.status, 0) << file.what << "\n" << r.err;
        EXPECT_EQ(r.err, "") << file.what;
        ASSERT_TRUE(r.out.starts_with(file.before)) << file.what << "\n" << r.out;
        std::string answer = r.out.substr(file.before.size());
        if (file.separator == ';') {
            // The dialect's decimal commas, written back as points to compare.
            for (char& c : answer) {
                c = c == ',' ? '.' : c;
            }
        }
        EXPECT_EQ(withCommas(answer, file.separator), plain.out) << file.what;
    }
}

// Excel's CSV on Western Windows is Windows-1252: its letters keep their names, in CSV (as
// UTF-8) as in JSON.
TEST(SavedFiles, Windows1252KeepsItsLetters) {
    const std::string in =
        "mod\xe8le,test,BCHI,BDF,NCHI,NDF\r\n"
        "Mod\xe8le 1 \x96 \x80,ml,100,50,110,52\r\n"
        "caf\xc3\xa9,ml,100,50,110,52\r\n";
    const Outcome csv = run({"--csv", "-"}, in);
    EXPECT_EQ(csv.status, 0);
    EXPECT_TRUE(csv.out.starts_with("mod\xc3\xa8le,test,")) << csv.out;
    EXPECT_NE(csv.out.find("\nMod\xc3\xa8le 1 \xe2\x80\x93 \xe2\x82\xac,ml,"), std::string::npos)
        << csv.out;
    // A well-formed UTF-8 character in the same file stays itself.
    EXPECT_NE(csv.out.find("\ncaf\xc3\xa9,ml,"), std::string::npos) << csv.out;

    const Outcome json = run({"--csv", "-", "--json"}, in);
    const auto first = nlohmann::json::parse(json.out.substr(0, json.out.find('\n')));
    EXPECT_EQ(first["kept"]["mod\xc3\xa8le"], "Mod\xc3\xa8le 1 \xe2\x80\x93 \xe2\x82\xac");
}

// A Ctrl+Z anywhere but last is a character of the file.
TEST(SavedFiles, OnlyTheLastCtrlZIsNoText) {
    const Outcome inside =
        run({"--csv", "-"}, "model,test,BCHI,BDF,NCHI,NDF\n\"a\x1A\",ml,1,2,3,4\n");
    EXPECT_EQ(inside.status, 0);
    EXPECT_NE(inside.out.find("\na\x1A,ml,"), std::string::npos) << inside.out;
    const Outcome two = run({"--csv", "-"}, "test,BCHI,BDF,NCHI,NDF\nml,1,2,3,4\n\x1A\x1A");
    EXPECT_EQ(two.status, 1);
    EXPECT_EQ(two.err, "nestry-cli: 1 of 2 rows refused (line 3)\n");
}

TEST(SavedFiles, WhatCannotBeReadSaysWhyAndWhatToDo) {
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string in;
        std::string err;
    } cases[] = {
        {"UTF-16 without its mark",
         {},
         utf16("test,BCHI\n", true).substr(2),
         "line 1: " + kNoColumn +
             ": the input looks like UTF-16 without its byte-order mark (save it as UTF-8, or "
             "as UTF-16 with its mark)"},
        {"UTF-16 without its mark, its names quoted as R writes them",
         {},
         utf16("\"test\",\"BCHI\"\n", true).substr(2),
         "line 1: text after the closing quote of a field: the input looks like UTF-16 without "
         "its byte-order mark (save it as UTF-8, or as UTF-16 with its mark)"},
        {"big-endian UTF-16 without its mark, its names quoted",
         {},
         utf16("\"test\",\"BCHI\"\n", false).substr(2),
         "line 1: a quote inside an unquoted field: the input looks like UTF-16 without its "
         "byte-order mark (save it as UTF-8, or as UTF-16 with its mark)"},
        {"a workbook",
         {},
         std::string("PK\x03\x04\x14\0\x06\0", 8),
         "line 1: " + kNoColumn + ": the input is a workbook, not text (save it as CSV)"},
        {"names split by another separator than given",
         {"--separator", "comma"},
         "test;BCHI;BDF\nml;1;2\n",
         "line 1: " + kNoColumn +
             ": its names are separated by the semicolon (use --separator semicolon)"},
        {"a comma in a name made the guess wrong",
         {},
         "model, group;test;BCHI\n",
         "line 1: " + kNoColumn +
             ": its names are separated by the semicolon (use --separator semicolon)"},
        {"a title above the header",
         {},
         "Study 2, all models\n\nmodel,test,BCHI\nm1,ml,1\n",
         "line 1: " + kNoColumn +
             ": the header must be the first line, and line 3 looks like it (remove what stands "
             "above it)"},
        {"a file that is only a byte-order mark",
         {},
         "\xEF\xBB\xBF",
         "the CSV input has no header row"},
        {"a file that is only a UTF-16 mark", {}, "\xFF\xFE", "the CSV input has no header row"},
        {"only a Ctrl+Z", {}, "\x1A", "the CSV input has no header row"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--csv", "-"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome r = run(args, c.in);
        EXPECT_EQ(r.status, 2) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_EQ(r.err, "nestry-cli: " + c.err + "\n" + kHint) << c.what;
    }
}

// A number that holds the other decimal mark or thousands separators is refused with what it
// most likely is. No hint leads to reading a thousands separator as a decimal mark, nor to a
// reading that the file contradicts: --decimal is named once the whole file is read, where
// some number takes the other mark and none the file's own.
TEST(SavedFiles, MarkHintsNeverMislead) {
    const std::string pointReads =
        "; the numbers take the decimal point (--decimal point reads them)\n";
    const std::string commaReads =
        "; the numbers take the decimal comma (--decimal comma reads them)\n";
    const struct {
        const char* what;
        const char* header;
        std::string rows;
        std::string message;  // on the first row
        std::string reads;    // what the summary adds, with its line end
    } cases[] = {
        {"a European thousands separator", "test;BCHI;BDF;NCHI;NDF", "ml;900;24;1.100;27",
         "NCHI '1.100' has a point before three digits, a thousands separator where numbers "
         "take the decimal comma: save the numbers without thousands separators",
         ")\n"},
        {"a thousands separator and a decimal comma", "test;BCHI;BDF;NCHI;NDF",
         "ml;900;24;1.100,5;27",
         "NCHI '1.100,5' has a thousands separator: save the numbers without thousands "
         "separators",
         ")\n"},
        {"millions", "test;BCHI;BDF;NCHI;NDF", "ml;900;24;1.100.000;27",
         "NCHI '1.100.000' has a point before three digits, a thousands separator where numbers "
         "take the decimal comma: save the numbers without thousands separators",
         ")\n"},
        {"a decimal point in a semicolon file", "test;BCHI;BDF;NCHI;NDF", "ml;85.3;24;97.5;27",
         "BCHI '85.3' is not a number with a decimal comma", ")" + pointReads},
        {"points before three digits beside a decimal point", "test;BCHI;BDF;NCHI;NDF",
         "ml;85.306;24;97.5;27", "BCHI '85.306' is not a number with a decimal comma",
         ")" + pointReads},
        {"a decimal point beside a decimal comma: no option reads both", "test;BCHI;BDF;NCHI;NDF",
         "ml;85.3;24;97,5;27", "BCHI '85.3' is not a number with a decimal comma", ")\n"},
        {"a decimal point in one row, a decimal comma in a later one", "test;BCHI;BDF;NCHI;NDF",
         "ml;85.3;24;97.5;27\nml;1.100;24;1.200;27\nml;85,3;24;97,5;27",
         "BCHI '85.3' is not a number with a decimal comma", ")\n"},
        {"a decimal point in one row, thousands before a decimal comma in a later one",
         "test;BCHI;BDF;NCHI;NDF", "ml;85.3;24;97.5;27\nml;1.100;24;1.200,5;27",
         "BCHI '85.3' is not a number with a decimal comma", ")\n"},
        {"a decimal point in one row, thousands alone in another: the file takes the point",
         "test;BCHI;BDF;NCHI;NDF", "ml;1.100;24;1.200;27\nml;85.3;24;97.5;27",
         "BCHI '1.100' has a point before three digits, a thousands separator where numbers "
         "take the decimal comma: save the numbers without thousands separators",
         ")" + pointReads},
        {"an English thousands separator", "test,BCHI,BDF,NCHI,NDF", "ml,\"1,980.5\",24,2010.5,27",
         "BCHI '1,980.5' has a thousands separator: save the numbers without thousands "
         "separators",
         ")\n"},
        {"a comma before three digits in a comma file", "test,BCHI,BDF,NCHI,NDF",
         "ml,\"1,100\",24,2000,27",
         "BCHI '1,100' has a comma before three digits, a thousands separator where numbers "
         "take the decimal point: save the numbers without thousands separators",
         ")\n"},
        {"a decimal comma in a comma file", "test,BCHI,BDF,NCHI,NDF", "ml,\"85,3\",24,90,27",
         "BCHI '85,3' is not a number with a decimal point", ")" + commaReads},
        {"a tab file's decimal comma", "test\tBCHI\tBDF\tNCHI\tNDF", "ml\t85,3\t24\t97,546\t27",
         "BCHI '85,3' is not a number with a decimal point", ")" + commaReads},
        {"a second mark is no number under either", "test;BCHI;BDF;NCHI;NDF", "ml;1.2.3;24;90;27",
         "BCHI '1.2.3' is not a number with a decimal comma", ")\n"},
    };
    for (const auto& c : cases) {
        const Outcome r = run({"--csv", "-"}, std::string(c.header) + "\n" + c.rows + "\n");
        EXPECT_EQ(r.status, 1) << c.what;
        // The whole message, which ends its row (quoted where it holds the separator).
        const std::string message = "line 2: " + c.message;
        const std::size_t at = r.out.find(message);
        ASSERT_NE(at, std::string::npos) << c.what << "\n" << r.out;
        EXPECT_TRUE(r.out.substr(at + message.size()).starts_with('\n') ||
                    r.out.substr(at + message.size()).starts_with("\"\n"))
            << c.what << "\n"
            << r.out;
        EXPECT_TRUE(r.err.ends_with(c.reads)) << c.what << "\n" << r.err;
    }

    // The single request has no --decimal: it asks for the point where a comma is surely a
    // decimal one, and names a thousands separator; a comma before three digits may be either.
    const std::pair<const char*, const char*> options[] = {
        {"1,980.5", "has a thousands separator: give the number without it"},
        {"142,5", "is not a number: give it with a decimal point"},
        {"1,100", "is not a number"},
        {"1,2,3", "is not a number"},
    };
    for (const auto& [text, message] : options) {
        const Outcome r = run({"--test", "ml", "--baseline-chisq", text, "--baseline-df", "24",
                               "--nested-chisq", "2010.5", "--nested-df", "27"});
        EXPECT_EQ(r.err, "--baseline-chisq '" + std::string(text) + "' " + message + "\n");
    }
}

// What the command line writes reads back as it was written: a name holding another dialect's
// separator is quoted, so the guess of the separator comes out the same.
TEST(SavedFiles, EveryAnswerReadsBack) {
    const char* files[] = {
        "\"model, group\";test;BCHI;BDF;NCHI;NDF\nm1;ml;100;50;110;52\n",
        "\"model; group\",test,BCHI,BDF,NCHI,NDF\nm1,ml,100,50,110,52\n",
        "\"model\tgroup\",test,BCHI,BDF,NCHI,NDF\nm1,ml,100,50,110,52\n",
        "\"a,b\"\t\"c;d\"\ttest\tBCHI\tBDF\tNCHI\tNDF\nx\ty\tml\t100\t50\t110\t52\n",
        "sep=;\nmodel;test;BCHI;BDF;NCHI;NDF\nm1;ml;100;50;110;52\n",
    };
    for (const char* file : files) {
        const Outcome first = run({"--csv", "-"}, file);
        ASSERT_EQ(first.status, 0) << file << first.err;
        const Outcome again = run({"--csv", "-"}, first.out);
        EXPECT_EQ(again.status, 0) << file << "\n" << first.out << again.err;
        // Read back, the results are kept columns, and the same results follow them.
        const std::string row = first.out.substr(first.out.rfind('\n', first.out.size() - 2) + 1);
        EXPECT_NE(again.out.find(row.substr(0, row.size() - 1)), std::string::npos) << file << "\n"
                                                                                    << again.out;
    }
}

}  // namespace

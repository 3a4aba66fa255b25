// The tables researchers already have, as batches: columns of their own beside the values, names
// in any case, R's NA, semicolon files with decimal commas, a spreadsheet's empty rows; and what
// a batch says on standard error. Each row of the table is one file and its exact answer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunCli.h"

namespace {

using nestry::cli::test::Outcome;
using nestry::cli::test::run;

const std::string kValues =
    "test,program,BCHI,BDF,NCHI,NDF,BSBCHI,NSBCHI,NTWLSB,NTWLSN,M10CHI,"
    "M10SBCHI,M10NTWLS";
const std::string kResults =
    "RCHIText,RDFText,RPText,BSText,NSText,M10SText,RSBCHIText,Warn,message";
const std::string kHint = "Try 'nestry-cli --help' for more information.\n";

// The same header in the semicolon dialect.
std::string semicolons(std::string text) {
    for (char& c : text) {
        c = c == ',' ? ';' : c;
    }
    return text;
}

struct Batch {
    const char* what;
    std::vector<std::string> args;
    std::string in;
    int status;
    std::string out;
    std::string err;
};

TEST(Tables, EachFileAndItsAnswer) {
    const std::string mlResult = "10.000,2,.0067,,,,,false,";
    const Batch batches[] = {
        {"an ID column is kept in its place, beside its results",
         {},
         "model,test,program,BCHI,BDF,NCHI,NDF\nm1,ml,,100,50,110,52\n",
         0,
         "model," + kValues + "," + kResults + "\nm1,ml,,100,50,110,52,,,,,,,," + mlResult + "\n",
         ""},
        {"kept columns stay before the value column that follows them, or after all",
         {},
         "test,id,BCHI,BDF,NCHI,NDF,note\nml,7,100,50,110,52,first try\n",
         0,
         "test,program,id,BCHI,BDF,NCHI,NDF,BSBCHI,NSBCHI,NTWLSB,NTWLSN,M10CHI,M10SBCHI,M10NTWLS,"
         "note," +
             kResults + "\nml,,7,100,50,110,52,,,,,,,,first try," + mlResult + "\n",
         ""},
        {"R's row names under an empty name, NA where a value is missing",
         {},
         "\"\",\"test\",\"program\",\"BCHI\",\"BDF\",\"NCHI\",\"NDF\",\"BSBCHI\",\"NSBCHI\"\n"
         "\"1\",\"ml\",NA,100,50,110,52,NA,NA\n"
         "\"2\",\"sb\",\"eqs\",100,50,130,55,NA,100\n",
         1,
         "," + kValues + "," + kResults + "\n1,ml,NA,100,50,110,52,NA,NA,,,,,," + mlResult +
             "\n2,sb,eqs,100,50,130,55,NA,100,,,,,,,,,,,,,false,line 3: BSBCHI is missing: "
             "Please enter the SB chi-square value of the baseline model\n",
         "nestry-cli: 1 of 2 rows refused (line 3)\n"},
        {"an NA the test does not need; a quoted \"NA\" is a text, kept quoted",
         {},
         "test,program,BCHI,BDF,NCHI,NDF,NSBCHI,M10CHI,M10SBCHI,BSBCHI\n"
         "sb2010,eqs,13.993,19,19.873,20,21.091,19.873,20.828,NA\n"
         "\"NA\",,100,50,110,52,,,,\n",
         1,
         kValues + "," + kResults +
             "\nsb2010,eqs,13.993,19,19.873,20,NA,21.091,,,19.873,20.828,,5.880,1,.0042,,.94225,"
             ".95415,8.210,false,\n"
             "\"NA\",,100,50,110,52,,,,,,,,,,,,,,,false,\"line 3: unknown test 'NA' (use ml, sb "
             "or sb2010)\"\n",
         "nestry-cli: 1 of 2 rows refused (line 3)\n"},
        {"a first kept name that begins like a byte-order mark is quoted, so none drops it",
         {},
         "\xEF\xBB\xBF\xEF\xBB\xBFid,test,BCHI,BDF,NCHI,NDF\n1,ml,100,50,110,52\n",
         0,
         "\"\xEF\xBB\xBFid\"," + kValues + "," + kResults + "\n1,ml,,100,50,110,52,,,,,,,," +
             mlResult + "\n",
         ""},
        {"names in any case",
         {},
         "Test,PROGRAM,bchi,Bdf,nChi,ndf\nML,,100,50,110,52\n",
         0,
         kValues + "," + kResults + "\nML,,100,50,110,52,,,,,,,," + mlResult + "\n",
         ""},
        {"a spreadsheet's empty rows, before the header and after it, give none",
         {},
         ",,,,,\ntest,program,BCHI,BDF,NCHI,NDF\n,,,,,\nml,,100,50,110,52\n , ,\"\",NA,,\n",
         0,
         kValues + "," + kResults + "\nml,,100,50,110,52,,,,,,,," + mlResult + "\n",
         ""},
        {"a semicolon file takes decimal commas and is answered in its dialect",
         {},
         "model;test;program;BCHI;BDF;NCHI;NDF;BSBCHI;NSBCHI\n"
         "m1;ml;;85,306;24;97,546;27;;\n"
         "m2;sb;eqs;100;50;130;55;80;100\n"
         "m3;ml;;85.306;24;97,546;27;;\n",
         1,
         "model;" + semicolons(kValues + "," + kResults) +
             "\nm1;ml;;85,306;24;97,546;27;;;;;;;;12,240;3;,0066;;;;;false;"
             "\nm2;sb;eqs;100;50;130;55;80;100;;;;;;30,000;5;,0052;1,25000;1,30000;;16,667;false;"
             "\nm3;ml;;85.306;24;97,546;27;;;;;;;;;;;;;;;false;line 4: BCHI '85.306' has a point "
             "before three digits, a thousands separator where numbers take the decimal comma: "
             "save the numbers without thousands separators\n",
         "nestry-cli: 1 of 3 rows refused (line 4)\n"},
        {"R's write.csv2: quoted names, row names, NA",
         {},
         "\"\";\"test\";\"program\";\"BCHI\";\"BDF\";\"NCHI\";\"NDF\"\n"
         "\"1\";\"ml\";NA;85,306;24;97,546;27\n",
         0,
         ";" + semicolons(kValues + "," + kResults) +
             "\n1;ml;NA;85,306;24;97,546;27;;;;;;;;12,240;3;,0066;;;;;false;\n",
         ""},
        {"--separator and --decimal override the guess",
         {"--separator", "semicolon", "--decimal", "point"},
         "test;BCHI;BDF;NCHI;NDF\nml;100.5;50;110.5;52\n",
         0,
         semicolons(kValues + "," + kResults) + "\nml;;100.5;50;110.5;52;;;;;;;;" +
             semicolons(mlResult) + "\n",
         ""},
        {"a comma file with quoted decimal commas, the results quoted",
         {"--decimal", ","},
         "test,BCHI,BDF,NCHI,NDF\nml,\"85,306\",24,\"97,546\",27\n",
         0,
         kValues + "," + kResults +
             "\nml,,\"85,306\",24,\"97,546\",27,,,,,,,,\"12,240\",3,\",0066\",,,,,false,\n",
         ""},
        {"decimal commas quoted in a comma file, as a German spreadsheet writes them: the "
         "summary says how to read them",
         {},
         "test,BCHI,BDF,NCHI,NDF\nml,\"85,3\",24,\"97,546\",27\n",
         1,
         kValues + "," + kResults +
             "\nml,,\"85,3\",24,\"97,546\",27,,,,,,,,,,,,,,,false,\"line 2: BCHI '85,3' is not "
             "a number with a decimal point\"\n",
         "nestry-cli: 1 of 1 row refused (line 2); the numbers take the decimal comma (--decimal "
         "comma reads them)\n"},
        {"a comma before three digits is a thousands separator in a file of decimal points, "
         "whatever else the row holds",
         {},
         "test,BCHI,BDF,NCHI,NDF\nml,\"85,306\",24,\"97,546\",27\n",
         1,
         kValues + "," + kResults +
             "\nml,,\"85,306\",24,\"97,546\",27,,,,,,,,,,,,,,,false,\"line 2: BCHI '85,306' has "
             "a comma before three digits, a thousands separator where numbers take the decimal "
             "point: save the numbers without thousands separators\"\n",
         "nestry-cli: 1 of 1 row refused (line 2)\n"},
        {"the summary names at most ten lines",
         {},
         "test,BCHI,BDF,NCHI,NDF\n" + std::string("ml,100,50,110,52\n") +
             [] {
                 std::string rows;
                 for (int i = 0; i < 12; ++i) {
                     rows += "ml,100,50,90,52\n";
                 }
                 return rows;
             }(),
         1,
         "",
         "nestry-cli: 12 of 13 rows refused (lines 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, ...)\n"},
        {"a header that names no column of a request",
         {},
         "id,name\n1,a\n",
         2,
         "",
         "nestry-cli: line 1: the header names none of the columns test, program, BCHI, BDF, "
         "NCHI, NDF, BSBCHI, NSBCHI, NTWLSB, NTWLSN, M10CHI, M10SBCHI, M10NTWLS\n" +
             kHint},
        {"a column named twice, in another case",
         {},
         "test,BCHI,bchi\nml,1,2\n",
         2,
         "",
         "nestry-cli: line 1: CSV column 'bchi' given twice\n" + kHint},
        {"no header",
         {},
         "\n , ,\n",
         2,
         "",
         "nestry-cli: the CSV input has no header row\n" + kHint},
        {"a file that cannot be opened: its line and a hint, no usage",
         {"--csv", "/nonexistent/requests.csv"},
         "",
         2,
         "",
         "nestry-cli: cannot open '/nonexistent/requests.csv': No such file or directory\n" +
             kHint},
    };
    for (const Batch& batch : batches) {
        std::vector<std::string> args = batch.args;
        if (std::find(args.begin(), args.end(), "--csv") == args.end()) {
            args.insert(args.end(), {"--csv", "-"});
        }
        const Outcome r = run(args, batch.in);
        EXPECT_EQ(r.status, batch.status) << batch.what;
        if (!batch.out.empty() || batch.status == 2) {
            EXPECT_EQ(r.out, batch.out) << batch.what;
        }
        EXPECT_EQ(r.err, batch.err) << batch.what;
    }
}

// JSON Lines: one object per row, in order, with the line and the kept columns.
TEST(Tables, JsonLines) {
    const Outcome r = run({"--csv", "-", "--json"},
                          "model,test,program,BCHI,BDF,NCHI,NDF\n"
                          "m1,ml,,0,0,10,100000\n"
                          "\n"
                          "m2,ml,,100,50,90,52\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "{\"line\": 2, \"accepted\": true, \"test\": \"ML\", \"program\": \"None\", "
              "\"RCHI\": 10, \"RDF\": 100000, \"BS\": 0, \"NS\": 0, \"M10S\": 0, \"RSBCHI\": 0, "
              "\"RP\": 0.9999, \"Warn\": false, \"RCHIText\": \"10.000\", \"RDFText\": \"100000\", "
              "\"BSText\": \"\", \"NSText\": \"\", \"M10SText\": \"\", \"RSBCHIText\": \"\", "
              "\"RPText\": \".9999\", \"kept\": {\"model\": \"m1\"}}\n"
              "{\"line\": 4, \"accepted\": false, \"message\": \"line 4: NCHI 90 is below BCHI "
              "100\", \"focus\": \"BCHI\", \"kept\": {\"model\": \"m2\"}}\n");
    EXPECT_EQ(r.err, "nestry-cli: 1 of 2 rows refused (line 4)\n");
}

}  // namespace

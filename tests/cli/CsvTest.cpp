#include "Csv.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using nestry::cli::CsvReader;
using Record = std::vector<std::string>;

std::vector<Record> readAll(const std::string& text) {
    std::istringstream in(text);
    CsvReader reader(in);
    std::vector<Record> records;
    Record record;
    while (reader.next(record)) {
        records.push_back(record);
    }
    return records;
}

TEST(Csv, ReadsQuotedFieldsAndBothLineEnds) {
    const auto records = readAll("a,b,c\r\n1,\"x,y\",\"say \"\"hi\"\"\"\n\"two\nlines\",,\n");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], (Record{"a", "b", "c"}));
    EXPECT_EQ(records[1], (Record{"1", "x,y", "say \"hi\""}));
    EXPECT_EQ(records[2], (Record{"two\nlines", "", ""}));
}

TEST(Csv, LastLineWithoutLineBreakAndEmptyInput) {
    EXPECT_EQ(readAll("a,b"), (std::vector<Record>{{"a", "b"}}));
    EXPECT_TRUE(readAll("").empty());
}

TEST(Csv, QuotesOnlyWhatNeedsIt) {
    EXPECT_EQ(nestry::cli::csvField("12.5"), "12.5");
    EXPECT_EQ(nestry::cli::csvField("a,b"), "\"a,b\"");
    EXPECT_EQ(nestry::cli::csvField("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(nestry::cli::csvField("line\n"), "\"line\n\"");
    // What is written reads back unchanged.
    const std::string tricky = "a \"b\",\r\nc";
    EXPECT_EQ(readAll(nestry::cli::csvField(tricky) + "\n"), (std::vector<Record>{{tricky}}));
}

}  // namespace

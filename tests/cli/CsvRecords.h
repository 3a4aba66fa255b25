#pragma once

// What the command line's tests and its fuzz targets share.

#include <cstddef>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "Csv.h"

namespace nestry::cli::testing {

// One record as the reader gives it: its fields, or for a malformed one its message, and the
// line it began on.
struct CsvRecord {
    std::vector<std::string> fields;
    std::string error;
    std::size_t line = 0;
};

// Every record of the text, read with the bound given.
inline std::vector<CsvRecord> readRecords(const std::string& text,
                                          std::size_t bound = kMaxRecordBytes,
                                          bool* failed = nullptr) {
    std::istringstream in(text);
    CsvReader reader(in, bound);
    std::vector<CsvRecord> records;
    std::vector<std::string> fields;
    while (reader.next(fields)) {
        records.push_back({fields, reader.error(), reader.line()});
    }
    if (failed) {
        *failed = reader.failed();
    }
    return records;
}

// A desktop locale that groups thousands with '.' and writes a decimal comma: what any text
// made through a stream's locale would show.
struct GroupingLocale : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

inline std::locale groupingLocale() {
    return std::locale(std::locale::classic(), new GroupingLocale);
}

}  // namespace nestry::cli::testing

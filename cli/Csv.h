#pragma once

#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace nestry::cli {

// Reads comma-separated records as RFC 4180 writes them: fields may be quoted, quotes inside
// quoted fields are doubled, quoted fields may span lines, and lines end in LF or CR LF.
class CsvReader {
  public:
    explicit CsvReader(std::istream& in) : in_(in) {}

    // The next record, or false at the end of the input.
    bool next(std::vector<std::string>& fields);

  private:
    std::istream& in_;
};

// The field as it must be written: quoted when it holds a comma, a quote or a line break.
std::string csvField(std::string_view text);

}  // namespace nestry::cli

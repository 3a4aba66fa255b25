#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace nestry::cli {

// The longest record read whole: a line, or the lines a quoted field spans. A request takes a
// few dozen bytes; anything near this is not one, and is reported instead of kept.
inline constexpr std::size_t kMaxRecordBytes = 65536;

// Reads comma-separated records as RFC 4180 writes them: fields may be quoted, quotes inside
// quoted fields are doubled, quoted fields may span lines. Lines end in LF, CR LF or CR alone;
// a UTF-8 byte-order mark before the first record is skipped. Memory stays bounded whatever
// the input: no record longer than the bound is kept.
class CsvReader {
  public:
    explicit CsvReader(std::istream& in, std::size_t maxRecordBytes = kMaxRecordBytes)
        : in_(in),
          maxRecordBytes_(maxRecordBytes),
          tooLong_(" is longer than " + std::to_string(maxRecordBytes) + " bytes") {}

    // The next record, or false at the end of the input or when reading failed (see failed()).
    // A malformed record comes back without fields and with error() saying what is wrong and
    // where; reading goes on with the line after the one it began on, or for a line beyond the
    // bound, after that line.
    bool next(std::vector<std::string>& fields);

    // The line, counted from 1, on which the last record began.
    std::size_t line() const { return line_; }

    // What is wrong with the last record, with its line; empty when it is well formed.
    const std::string& error() const { return error_; }

    // The input reported an error (not just its end).
    bool failed() const { return failed_; }

  private:
    // Reads on until buffer_[at] exists; false at the end of the input.
    bool available(std::size_t at) { return at < buffer_.size() || fill(at); }
    bool fill(std::size_t at);
    std::size_t afterLineEnd(std::size_t at);  // index past the line end at buffer_[at]
    void skipLine();                           // drops input up to and past the next line end
    // Reports the record as malformed at line; the next record starts after the line end
    // that follows resume.
    void malformed(std::size_t resume, std::size_t line, std::string_view what);

    std::istream& in_;
    std::size_t maxRecordBytes_;
    std::string tooLong_;
    std::string buffer_;  // input read ahead; unread input starts at pos_
    std::size_t pos_ = 0;
    bool started_ = false;
    bool skipPending_ = false;
    bool end_ = false;
    bool failed_ = false;
    std::size_t nextLine_ = 1;
    std::size_t line_ = 0;
    std::string error_;
};

// The field must be quoted: it holds a comma, a quote or a line break.
bool needsQuotes(std::string_view text);

// The field as it must be written: quoted when it needs quotes.
std::string csvField(std::string_view text);

}  // namespace nestry::cli

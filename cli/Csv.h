#pragma once

#include <array>
#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nestry::cli {

// The longest record read whole: a line, or the lines a quoted field spans. A request takes a
// few dozen bytes; anything near this is not one, and is reported instead of kept.
inline constexpr std::size_t kMaxRecordBytes = 65536;

// A record as read: its fields, which of them were quoted, the line it began on and what is
// wrong with it.
struct Record {
    std::vector<std::string> fields;
    std::string quoted;  // one character for each field, 1 where it was quoted: no allocation
                         // for a row of up to 15 fields
    std::size_t line = 0;
    std::string error;
    bool zeroByte = false;  // a malformed record held one, as text written as UTF-16 does
};

// Reads records as RFC 4180 writes them, separated by commas or by another character (the
// semicolon of most European spreadsheets): fields may be quoted, quotes inside quoted fields
// are doubled, quoted fields may span lines. Lines end in LF, CR LF or CR alone; a UTF-8
// byte-order mark before the first record is skipped. Memory stays bounded whatever the input:
// no record longer than the bound is kept.
class CsvReader {
  public:
    explicit CsvReader(std::istream& in, std::size_t maxRecordBytes = kMaxRecordBytes,
                       char separator = ',')
        : in_(in), maxRecordBytes_(maxRecordBytes) {
        setSeparator(separator);
    }

    // The separator of the records read from now on.
    void setSeparator(char separator);

    // Passes over the lines that spreadsheets write above a file's header: Excel's "sep=;"
    // (any separator), whose separator it returns, and PowerShell's "#TYPE ..." line.
    struct Preamble {
        std::optional<char> separator;
        std::size_t lines = 0;
    };
    Preamble passPreamble();

    // The separator the first line of any content shows, read ahead without taking it: the
    // tab where it has more tabs outside quotes than commas and semicolons (a name may hold a
    // comma, and tabs may stand around names), else a semicolon where it has semicolons and no
    // commas outside quotes, else the comma. Lines of nothing but blanks and separators before it
    // are passed over, within the bound.
    char guessSeparator();

    // The next record, or false at the end of the input or when reading failed (see failed()).
    // A record that cannot be read comes back without fields and with error() saying what is
    // wrong and where. One that is malformed (a quote inside an unquoted field, text after a
    // closing quote, a quote not closed by the end of the input) ends with the line on which
    // that is found, named in the message where it is not the record's first; reading goes on
    // with the next line. One longer than the bound ends where it ends, its quoted fields
    // followed across lines without being kept, so no part of it is read as another record; a
    // quote that is never closed then takes the rest of the input. That end is sought only by
    // the next call, for it may never come.
    bool next(std::vector<std::string>& fields) { return next(fields, nullptr); }

    // The same, with which fields were quoted, the line and the error in the record.
    bool next(Record& record) {
        const bool read = next(record.fields, &record.quoted);
        record.line = line_;
        record.error = error_;
        record.zeroByte = zeroByte_;
        return read;
    }

    // The line, counted from 1, on which the last record began.
    std::size_t line() const { return line_; }

    // What is wrong with the last record, beginning "line N: "; empty when it is well formed.
    const std::string& error() const { return error_; }

    // The input reported an error (not just its end).
    bool failed() const { return failed_; }

  private:
    // Where a scan stands within a record.
    enum class State { Done, LineRest, FieldStart, Unquoted, Quoted, AfterQuote };

    bool next(std::vector<std::string>& fields, std::string* quoted);
    void start();  // skips a byte-order mark, once
    // A character that ends an unquoted field or has no place in one.
    bool isSpecial(char c) const { return special_[static_cast<unsigned char>(c)]; }

    // Reads on until buffer_[at] exists; false at the end of the input.
    bool available(std::size_t at) { return at < buffer_.size() || fill(at); }
    bool fill(std::size_t at);
    std::size_t afterLineEnd(std::size_t at);  // index past the line end at buffer_[at]
    // Drops the rest of the record that the last call left in state skip_ at pos_.
    void skipRest();
    // Reports the record as malformed at line; the next record starts after the line end
    // that follows resume.
    void malformed(std::size_t resume, std::size_t line, std::string_view what);
    // Reports the record as too long; the rest of it, from at in state, is skipped next time.
    void tooLong(std::size_t at, State state, std::size_t line);

    std::istream& in_;
    std::size_t maxRecordBytes_;
    char separator_ = ',';
    std::array<bool, 256> special_{};
    std::string buffer_;  // input read ahead; unread input starts at pos_
    std::size_t pos_ = 0;
    bool started_ = false;
    State skip_ = State::Done;
    bool end_ = false;
    bool failed_ = false;
    std::size_t nextLine_ = 1;
    std::size_t line_ = 0;
    std::string error_;
    bool zeroByte_ = false;  // in the last record, where it was malformed
};

// The field must be quoted: it holds the separator, a quote or a line break.
// (A header's names must also be quoted where they hold a separator that the guess could take
// for the file's: needsQuotesInHeader.)
bool needsQuotes(std::string_view text, char separator = ',');
bool needsQuotesInHeader(std::string_view text);

// The field as it must be written: quoted when it needs quotes.
std::string csvField(std::string_view text, char separator = ',');

// Appends the field, quoted, whatever it holds.
void appendQuoted(std::string& out, std::string_view text);

}  // namespace nestry::cli

// The CSV reader and the batch of nestry-cli --csv, in process, in either dialect.
//
// Input: the CSV file itself, in any encoding nestry-cli reads. Its "sep=" line or its header
// chooses the dialect as it does for nestry-cli: a semicolon file takes decimal commas.
//
// This file and the other checks are built without coverage instrumentation: libFuzzer is
// guided by the code under test alone, and does not spend its time on the checks' edges.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <iterator>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "Cli.h"
#include "Csv.h"
#include "Encoding.h"
#include "Invariants.h"
#include "Text.h"

using nestry::fuzz::require;

// A run frees some twenty kilobytes, a batch of a few kilobytes a few hundred at most: a
// quarantine of 1 MiB still holds every block freed within a run, so a use after free is caught
// as before. With AddressSanitizer's 256 MiB every allocation took fresh memory and a page
// fault, the largest cost of a run on a virtual machine; with 16 MiB it still left the caches.
// The fill of new blocks marks nothing that is checked.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=1:max_malloc_fill_size=0";
}

namespace {

using nestry::cli::Record;
using nestry::fuzz::kFieldCount;
using nestry::fuzz::trimmedBlanks;

// The choices, then the fields of a request.
const std::array<std::string_view, kFieldCount + 2> kInputColumns = [] {
    std::array<std::string_view, kFieldCount + 2> columns = {"test", "program"};
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        columns[i + 2] = nestry::kDiffFields[i].name;
    }
    return columns;
}();
constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);
constexpr std::string_view kResultNames[] = {"RCHIText", "RDFText",  "RPText",    "BSText",
                                             "NSText",   "M10SText", "RSBCHIText"};

// A stream over the text where it lies, without the copy a string stream makes: under ASan every
// allocation costs, and the text is read four times.
class TextStream : public std::streambuf {
  public:
    explicit TextStream(std::string_view text) {
        char* begin = const_cast<char*>(text.data());  // only read
        setg(begin, begin, begin + text.size());
    }
};

// Output into a text kept from run to run, whose room a string stream would give up each time.
class TextSink : public std::streambuf {
  public:
    std::string_view view() const { return text_; }
    void clear() { text_.clear(); }

  protected:
    std::streamsize xsputn(const char* data, std::streamsize count) override {
        text_.append(data, static_cast<std::size_t>(count));
        return count;
    }
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            text_ += traits_type::to_char_type(c);
        }
        return traits_type::not_eof(c);
    }

  private:
    std::string text_;
};

// The records of a text, one at a time, each checked for what holds for any record. They are
// read into a record the caller keeps from run to run, whose fields keep their room.
class Records {
  public:
    Records(std::string_view text, char separator, Record& into,
            std::size_t bound = nestry::cli::kMaxRecordBytes)
        : buffer_(text),
          in_(&buffer_),
          reader_(in_, bound, separator),
          record_(into),
          separator_(separator) {}

    // The same, in the dialect the file names in an Excel "sep=" line or its header shows,
    // guessed as nestry-cli guesses it.
    Records(std::string_view text, Record& into) : Records(text, ',', into) {
        const nestry::cli::CsvReader::Preamble preamble = reader_.passPreamble();
        preambleLines_ = preamble.lines;
        if (const std::optional<char> named = preamble.separator) {
            separator_ = *named;
        } else {
            separator_ = reader_.guessSeparator();
            require(separator_ == ',' || separator_ == ';' || separator_ == '\t',
                    "a separator of no dialect");
        }
        reader_.setSeparator(separator_);
    }

    char separator() const { return separator_; }

    // Passes over the lines above a header.
    void passPreamble() { preambleLines_ = reader_.passPreamble().lines; }
    std::size_t preambleLines() const { return preambleLines_; }

    // The next record, or nullptr at the end of the text.
    const Record* next() {
        if (!reader_.next(record_)) {
            require(!reader_.failed(), "a text stream failed");
            return nullptr;
        }
        require(record_.fields.empty() == !record_.error.empty(), "fields and an error together");
        require(record_.quoted.size() == record_.fields.size(), "a field without its quoting");
        require(record_.error.empty() || record_.error.starts_with("line "),
                "a reader error without its line", record_.error);
        nestry::fuzz::checkOneLine(record_.error);
        return &record_;
    }

  private:
    TextStream buffer_;
    std::istream in_;
    nestry::cli::CsvReader reader_;
    Record& record_;
    char separator_;
    std::size_t preambleLines_ = 0;
};

// The records of a text, held flat: one text for all fields, and for each record where its
// fields and its error lie. Under ASan every allocation costs, and a vector of strings for each
// record made a sixth of a run's allocations; one table serves every run.
class Table {
    struct Span {
        std::size_t at;
        std::size_t size;
    };
    struct Entry {
        std::size_t line;
        std::size_t first;  // in fields_
        std::size_t count;
        std::size_t errorAt;  // in text_
        std::size_t errorSize;
    };

  public:
    // Reads the text in the dialect its header shows, in the room the last text left.
    void read(std::string_view text) {
        text_.clear();
        fields_.clear();
        quoted_.clear();
        rows_.clear();
        Records reads(text, record_);
        separator_ = reads.separator();
        preambleLines_ = reads.preambleLines();
        const char separator = separator_;
        // Room made at once: a field ends at a separator or a line end, a record at a line end.
        const auto count = [text](auto which) {
            return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), which));
        };
        const std::size_t lineEnds = count([](char c) { return c == '\n' || c == '\r'; });
        const std::size_t fields = lineEnds + count([=](char c) { return c == separator; }) + 1;
        rows_.reserve(lineEnds + 1);
        fields_.reserve(fields);
        quoted_.reserve(fields);
        text_.reserve(text.size());
        while (const Record* record = reads.next()) {
            rows_.push_back({record->line, fields_.size(), record->fields.size(), text_.size(),
                             record->error.size()});
            text_ += record->error;
            for (const std::string& field : record->fields) {
                fields_.push_back({text_.size(), field.size()});
                text_ += field;
            }
            quoted_ += record->quoted;
        }
    }

    // One record as read: its line, its fields and which were quoted, or its error.
    class Row {
      public:
        Row(const Table& table, std::size_t index) : table_(table), entry_(table.rows_[index]) {}
        std::size_t line() const { return entry_.line; }
        std::size_t size() const { return entry_.count; }
        std::string_view operator[](std::size_t i) const {
            return table_.at(table_.fields_[entry_.first + i]);
        }
        bool quoted(std::size_t i) const { return table_.quoted_[entry_.first + i] != '\0'; }
        std::string_view error() const { return table_.at({entry_.errorAt, entry_.errorSize}); }
        // The same fields as a record read again.
        bool sameFields(const Record& other) const {
            if (other.fields.size() != size()) {
                return false;
            }
            for (std::size_t i = 0; i < size(); ++i) {
                if (other.fields[i] != (*this)[i]) {
                    return false;
                }
            }
            return true;
        }

      private:
        const Table& table_;
        const Entry& entry_;
    };

    char separator() const { return separator_; }
    std::size_t preambleLines() const { return preambleLines_; }
    std::size_t size() const { return rows_.size(); }
    Row operator[](std::size_t index) const { return Row(*this, index); }

  private:
    std::string_view at(Span span) const {
        return std::string_view(text_).substr(span.at, span.size);
    }

    std::string text_;
    std::vector<Span> fields_;
    std::string quoted_;  // a character for each field, as in Record
    std::vector<Entry> rows_;
    Record record_;  // each record as read
    char separator_ = ',';
    std::size_t preambleLines_ = 0;
};

bool writtenBack(const Table::Row& read) {
    return read.error().empty() && !(read.size() == 1 && read[0].empty());
}

// Every record, written back field by field, reads as itself. A first line of its own keeps
// a field that starts like a byte-order mark from standing at the start.
void checkRoundTrip(const Table& reads, char separator, std::size_t size) {
    static std::string written;
    static Record record;
    written = "first\n";
    written.reserve(2 * size + 16);
    for (std::size_t r = 0; r < reads.size(); ++r) {
        const Table::Row read = reads[r];
        if (!writtenBack(read)) {
            continue;
        }
        for (std::size_t i = 0; i < read.size(); ++i) {
            if (i) {
                written += separator;
            }
            if (nestry::cli::needsQuotes(read[i], separator)) {
                nestry::cli::appendQuoted(written, read[i]);
            } else {
                written += read[i];
            }
        }
        written += '\n';
    }
    Records again(written, separator, record);
    const Record* first = again.next();
    require(first && first->fields.size() == 1 && first->fields[0] == "first",
            "records written back read otherwise");
    for (std::size_t r = 0; r < reads.size(); ++r) {
        const Table::Row read = reads[r];
        if (!writtenBack(read)) {
            continue;
        }
        const Record* back = again.next();
        require(back, "records written back read as fewer");
        require(read.sameFields(*back), "a record written back reads otherwise");
    }
    require(!again.next(), "records written back read as more");
}

// A record too long for a reader with a small bound is reported where that reader would have
// read it, and nothing in it is read as a record of its own: on input that reads without a fault,
// the two readers give the same records on the same lines, but for those over the bound.
void checkSmallBound(std::string_view text, char separator, const Table& reads) {
    if (reads.preambleLines() > 0) {
        return;  // lines above the header, which a small bound would not pass over alike
    }
    for (std::size_t r = 0; r < reads.size(); ++r) {
        if (!reads[r].error().empty()) {
            return;
        }
    }
    constexpr std::size_t kBound = 16;
    static Record record;
    Records small(text, separator, record, kBound);
    for (std::size_t i = 0; i < reads.size(); ++i) {
        const Table::Row r = reads[i];
        const Record* s = small.next();
        require(s, "a small bound reads fewer records");
        require(s->line == r.line(), "a small bound puts a record on another line");
        if (s->error.empty()) {
            require(r.sameFields(*s), "a small bound reads a record otherwise");
        } else {
            const auto rest = nestry::fuzz::after(s->error, {"line ", std::to_string(r.line())});
            require(rest && *rest == ": the row is longer than 16 bytes",
                    "a small bound reports a fault of another kind", s->error);
        }
    }
    require(!small.next(), "a small bound reads more records");
}

bool sameName(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// A cell with no value: blanks, or NA written without quotes.
bool missing(const Table::Row& record, std::size_t i) {
    const std::string_view text = trimmedBlanks(record[i]);
    return text.empty() || (text == "NA" && !record.quoted(i));
}

bool emptyRow(const Table::Row& record) {
    if (!record.error().empty()) {
        return false;
    }
    for (std::size_t i = 0; i < record.size(); ++i) {
        if (!missing(record, i)) {
            return false;
        }
    }
    return true;
}

// The header as nestry-cli must read it: each request column's position (kAbsent where left
// out), and the output's input columns, the user's own before the request column that
// follows them; false where it names no request column, or one twice.
struct Plan {
    std::array<std::size_t, kInputColumns.size()> at;
    std::vector<std::size_t> written;     // header positions, kAbsent for a request column left out
    std::vector<std::string_view> names;  // of the output's columns
    // For each header position: the request column it names, and the one its column goes before.
    std::vector<std::size_t> columnAt;
    std::vector<std::size_t> anchor;
};

bool planOf(const Table::Row& header, Plan& plan) {
    const std::size_t size = header.size();
    plan.at.fill(kAbsent);
    plan.written.clear();
    plan.written.reserve(size + kInputColumns.size());
    plan.names.clear();
    plan.names.reserve(size + kInputColumns.size());
    std::vector<std::size_t>& columnAt = plan.columnAt;
    columnAt.assign(size, kAbsent);
    bool any = false;
    for (std::size_t i = 0; i < size; ++i) {
        for (std::size_t c = 0; c < kInputColumns.size(); ++c) {
            if (sameName(trimmedBlanks(header[i]), kInputColumns[c])) {
                if (plan.at[c] != kAbsent) {
                    return false;
                }
                plan.at[c] = i;
                columnAt[i] = c;
                any = true;
            }
        }
    }
    if (!any) {
        return false;
    }
    // The request column each of the user's columns goes before, or after them all.
    std::vector<std::size_t>& anchor = plan.anchor;
    anchor.assign(size, kAbsent);
    for (std::size_t i = size, next = kInputColumns.size(); i-- > 0;) {
        if (columnAt[i] == kAbsent) {
            anchor[i] = next;
        } else {
            next = columnAt[i];
        }
    }
    for (std::size_t c = 0; c <= kInputColumns.size(); ++c) {
        for (std::size_t i = 0; i < size; ++i) {
            if (anchor[i] == c) {
                plan.written.push_back(i);
                plan.names.push_back(header[i]);
            }
        }
        if (c < kInputColumns.size()) {
            plan.written.push_back(plan.at[c]);
            plan.names.push_back(kInputColumns[c]);
        }
    }
    return true;
}

std::string lower(std::string_view text) {
    std::string result(trimmedBlanks(text));
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return result;
}

// A row's message: its line, then what the reader, the names or the check found.
bool isRowMessage(std::string_view message, const Table::Row& in) {
    if (!in.error().empty()) {
        return message == in.error();
    }
    const std::string line = "line " + std::to_string(in.line()) + ": ";
    if (!message.starts_with(line)) {
        return false;
    }
    const std::string_view rest = message.substr(line.size());
    return nestry::fuzz::isPlacedRefusal(rest) || rest.starts_with("unknown test '") ||
           rest.starts_with("unknown program '") ||
           rest == "the row has more fields than the header" ||
           rest.starts_with("the row has one field more than the header: row names without");
}

// The text with the point for the decimal mark.
std::string pointed(std::string_view text, char decimal) {
    std::string result(text);
    if (decimal == ',') {
        std::replace(result.begin(), result.end(), ',', '.');
    }
    return result;
}

// One output row for every input row but the empty ones, its input cells as they came, its
// results well formed; the summary on standard error counts the refused rows.
void checkBatch(const Table& input, std::string_view written, const Plan& plan, std::size_t first,
                char separator, std::string_view err) {
    const char decimal = separator == ';' ? ',' : '.';
    const char other = decimal == '.' ? ',' : '.';
    static Record record;
    Records output(written, separator, record);
    output.passPreamble();  // the "sep=" line of an input that had one
    const Record* head = output.next();
    require(head && head->error.empty(), "no header row written");
    const std::vector<std::string>& header = head->fields;
    const std::size_t results = plan.written.size();
    require(header.size() == results + std::size(kResultNames) + 2 &&
                std::equal(plan.names.begin(), plan.names.end(), header.begin()) &&
                std::equal(std::begin(kResultNames), std::end(kResultNames),
                           header.begin() + static_cast<std::ptrdiff_t>(results)) &&
                header[header.size() - 2] == "Warn" && header.back() == "message",
            "the header written is not the header");
    const std::size_t warn = results + std::size(kResultNames);
    const std::size_t messageAt = warn + 1;

    std::size_t rows = 0;
    std::size_t refused = 0;
    std::string lines;
    bool otherMark = false;    // a number of the file holds the other mark
    bool ownAccepted = false;  // a number read holds the file's own
    for (std::size_t r = first + 1; r < input.size(); ++r) {
        const Table::Row in = input[r];
        if (emptyRow(in)) {
            continue;
        }
        const Record* written = output.next();
        require(written, "an input row has no output row");
        ++rows;
        const Record& out = *written;
        for (std::size_t f = 2; f < plan.at.size() && in.error().empty(); ++f) {
            const std::size_t at = plan.at[f];
            otherMark = otherMark || (at < in.size() && in[at].find(other) != std::string::npos);
        }
        require(out.error.empty() && out.fields.size() == messageAt + 1,
                "an output row with another number of fields");
        for (std::size_t c = 0; c < results; ++c) {
            const std::size_t at = plan.written[c];
            const std::string_view given = at < in.size() ? in[at] : std::string_view();
            require(out.fields[c] == given, "an input column changed on its way out",
                    out.fields[c]);
            // A quoted NA is a text, and stays one.
            if (at < in.size() && in.quoted(at) && trimmedBlanks(given) == "NA") {
                require(out.quoted[c], "a quoted NA written as R's missing value");
            }
        }
        const std::string& message = out.fields[messageAt];
        require(out.fields[warn] == "true" || out.fields[warn] == "false",
                "Warn is not true or false", out.fields[warn]);
        if (!in.error().empty()) {
            require(message == in.error(), "a malformed row without the reader's message", message);
        }
        if (!message.empty()) {
            nestry::fuzz::checkOneLine(message);
            require(isRowMessage(message, in), "a row message of no known kind", message);
            for (std::size_t c = results; c < warn; ++c) {
                require(out.fields[c].empty(), "a refused row with results", out.fields[c]);
            }
            if (++refused <= 10) {
                lines += (refused > 1 ? ", " : " ") + std::to_string(in.line());
            }
            continue;
        }
        // The request's texts as the command line reads them: NA is missing.
        const auto cell = [&](std::size_t column) {
            const std::size_t at = plan.at[column];
            return at < in.size() && !missing(in, at) ? std::string(in[at]) : std::string();
        };
        std::string texts[kFieldCount];
        for (std::size_t f = 0; f < kFieldCount; ++f) {
            texts[f] = cell(f + 2);
            ownAccepted = ownAccepted || texts[f].find(decimal) != std::string::npos;
        }
        std::array<std::string, std::size(kResultNames)> shown;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            require(decimal == '.' || out.fields[results + i].find('.') == std::string::npos,
                    "a result with a point in a file of decimal commas", out.fields[results + i]);
            shown[i] = pointed(out.fields[results + i], decimal);
        }
        // RCHIText, RDFText, RPText, BSText, NSText, M10SText, RSBCHIText.
        const std::string &rchi = shown[0], &rdf = shown[1], &rp = shown[2], &bs = shown[3],
                          &ns = shown[4], &m10s = shown[5], &rsbchi = shown[6];
        for (const std::string* text : {&rchi, &rdf, &rp}) {
            nestry::fuzz::checkResultText(*text);
        }
        nestry::fuzz::checkProbabilityText(rp);
        const std::string test = lower(cell(0));
        const auto testType = test == "sb"       ? nestry::TestType::SB
                              : test == "sb2010" ? nestry::TestType::SB2010
                                                 : nestry::TestType::ML;
        if (testType == nestry::TestType::ML) {
            require(rsbchi.empty(), "an ML row with a scaled difference", rsbchi);
        } else {
            nestry::fuzz::checkResultText(rsbchi);
        }
        for (const std::string* factor : {&bs, &ns, &m10s}) {
            if (!factor->empty()) {
                nestry::fuzz::checkResultText(*factor);
            }
        }
        nestry::fuzz::checkAcceptedNumbers(
            testType,
            lower(cell(1)) == "lisrel" ? nestry::SemProgram::LISREL : nestry::SemProgram::EQS,
            texts, rchi, rdf, {bs, ns, m10s}, decimal);
    }
    require(!output.next(), "more output rows than input rows");
    static std::string summary;  // made in place: its room stays from run to run
    summary.clear();
    if (refused > 0) {
        summary += "nestry-cli: ";
        summary += std::to_string(refused);
        summary += " of ";
        summary += std::to_string(rows);
        summary += rows == 1 ? " row refused (" : " rows refused (";
        summary += refused == 1 ? "line" : "lines";
        summary += lines;
        summary += refused > 10 ? ", ...)" : ")";
    }
    // The summary may name --decimal, but never where a number read takes the file's own mark
    // or none takes the other.
    const std::string_view reads =
        decimal == '.' ? "; the numbers take the decimal comma (--decimal comma reads them)"
                       : "; the numbers take the decimal point (--decimal point reads them)";
    const std::string_view end = refused > 0 ? "\n" : "";
    const bool named = refused > 0 && err.size() == summary.size() + reads.size() + 1 &&
                       err.starts_with(summary) && err.substr(summary.size()).starts_with(reads) &&
                       err.ends_with('\n');
    require(named || (err.starts_with(summary) && err.substr(summary.size()) == end),
            "standard error is not the summary of the refused rows", err);
    require(!named || (otherMark && !ownAccepted), "the summary names --decimal against the file",
            err);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The records as the batch sees them: of the text decoded as it decodes it.
    static std::string decodedText;
    {
        TextStream raw(text);
        std::istream rawStream(&raw);
        nestry::cli::DecodedInput decoded(rawStream);
        decodedText.assign(std::istreambuf_iterator<char>(decoded.stream()), {});
        for (std::string_view rest = decodedText; !rest.empty();) {
            const std::size_t length = nestry::cli::characterLength(rest);
            require(length > 0, "decoded text that is no UTF-8");
            rest.remove_prefix(length);
        }
    }
    static Table input;
    input.read(decodedText);
    const char separator = input.separator();
    checkRoundTrip(input, separator, decodedText.size());
    checkSmallBound(decodedText, separator, input);

    int status = 0;
    static TextSink outText;
    static TextSink errText;
    std::ostream out(&outText);
    std::ostream err(&errText);
    nestry::fuzz::checkBoundedWork(1.0, "a batch took more than 1 s", [&] {
        static const std::vector<std::string> kArguments = {"--csv", "-"};
        TextStream inBuffer(text);
        std::istream in(&inBuffer);
        outText.clear();
        errText.clear();
        out.clear();
        err.clear();
        status = nestry::cli::run(kArguments, in, out, err);
    });

    // The header: the first record that is not an empty row.
    std::size_t first = 0;
    while (first < input.size() && emptyRow(input[first])) {
        ++first;
    }
    static Plan plan;
    const bool readable =
        first < input.size() && input[first].error().empty() && planOf(input[first], plan);
    require(status >= 0 && status <= 2, "exit status outside 0 to 2", std::to_string(status));
    require((status == 2) == !readable, "a header taken otherwise than it reads",
            std::to_string(status));
    const std::string_view errors = errText.view();
    if (status == 2) {
        require(outText.view().empty(), "a usage error with output");
        require(errors.starts_with("nestry-cli: ") &&
                    errors.ends_with("\nTry 'nestry-cli --help' for more information.\n"),
                "an input error without its message and hint", errors);
        require(errors.find('\n') < 2000, "an input error message that repeats the input");
        return 0;
    }
    checkBatch(input, outText.view(), plan, first, separator, errors);
    require((status == 1) == !errors.empty(), "exit status does not say whether a row was refused");
    return 0;
}

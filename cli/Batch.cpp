#include "Batch.h"

#include <algorithm>
#include <fstream>
#include <future>
#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <system_error>
#include <thread>

#include "Columns.h"
#include "Csv.h"
#include "Dialect.h"
#include "Encoding.h"
#include "Errors.h"
#include "Files.h"
#include "Request.h"
#include "Text.h"
#include "Writers.h"

namespace nestry::cli {

namespace {

// The value of a cell without its blanks; empty where it has none: blanks alone, or R's NA
// written without quotes.
std::string_view valueOf(const Record& record, std::size_t position) {
    const std::string_view text = trimmed(record.fields[position]);
    return text == "NA" && !record.quoted[position] ? std::string_view() : text;
}

bool isMissing(const Record& record, std::size_t position) {
    return valueOf(record, position).empty();
}

// A record of missing cells alone gives no row: a blank line, or a spreadsheet's empty row.
bool isEmptyRow(const Record& record) {
    if (!record.error.empty()) {
        return false;
    }
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
        if (!isMissing(record, i)) {
            return false;
        }
    }
    return true;
}

// Answers the records of a batch with output rows; one for all threads.
class Answerer {
  public:
    Answerer(const Header& header, Dialect dialect, const RowWriter& writer)
        : header_(header), decimal_(dialect.decimal), writer_(writer) {}

    // Appends the record's output row, and adds the decimal marks its numbers show to marks;
    // false when the row is refused.
    bool answer(const Record& record, std::string& rows, MarksShown& marks) const {
        const Outcome outcome = assess(record, marks);
        writer_.row(rows, record, outcome);
        return outcome.check.accepted;
    }

  private:
    // The text of a request column in the record, without blanks; empty where it is missing.
    std::string_view cell(const Record& record, std::size_t column) const {
        const std::size_t position = header_.requestPositions()[column];
        return position < record.fields.size() ? valueOf(record, position) : std::string_view();
    }

    // "line N: " and the message, made at once: a file may be refused on every row.
    static std::string placed(const Record& record, std::string_view message) {
        constexpr std::string_view kLine = "line ";
        const std::string line = std::to_string(record.line);
        std::string text;
        text.reserve(kLine.size() + line.size() + 2 + message.size());
        text += kLine;
        text += line;
        text += ": ";
        text += message;
        return text;
    }

    Outcome assess(const Record& record, MarksShown& marks) const {
        const auto refusal = [&record](std::string_view message) {
            Outcome refused;
            refused.check.message = placed(record, message);
            return refused;
        };
        if (!record.error.empty()) {
            Outcome refused;  // the reader's message names its line itself
            refused.check.message = record.error;
            return refused;
        }
        if (record.fields.size() == header_.size() + 1 && !trimmed(header_.name(0)).empty() &&
            !trimmed(record.fields.back()).empty()) {
            // R's write.table writes its row names first, without a name above them; a
            // separator at the end of the row would leave its last field empty.
            return refusal(
                "the row has one field more than the header: row names without a name, as R's "
                "write.table writes them (write with row.names = FALSE, or col.names = NA)");
        }
        if (record.fields.size() > header_.size()) {
            return refusal("the row has more fields than the header");
        }
        const std::string_view testName = cell(record, 0);
        const std::string_view programName = cell(record, 1);
        const auto test = parseTest(testName);
        if (!test) {
            return refusal(unknownTest(testName));
        }
        const auto program = parseProgram(programName);
        if (!program) {
            return refusal(unknownProgram(programName));
        }
        DiffInputViews inputs{*test, *program, {}};
        for (std::size_t f = 0; f < inputs.texts.size(); ++f) {
            inputs.texts[f] = cell(record, f + 2);
        }
        const MarksShown shown = marksShown(inputs, decimal_);
        marks.own = marks.own || shown.own;
        marks.other = marks.other || shown.other;
        Outcome outcome = evaluate(inputs, Naming::Column, decimal_);
        if (!outcome.check.accepted) {
            outcome.check.message = placed(record, outcome.check.message);
        }
        return outcome;
    }

    const Header& header_;
    char decimal_;
    const RowWriter& writer_;
};

// Records are answered in chunks, up to so many records or input bytes each; with more than one
// core, several chunks at once, each on a thread of its own, while the next ones are read. The
// rows are written in the order of the input, and no more chunks are in hand than twice the
// threads, so that memory stays bounded. Reading is one thread's work: beyond a few, more
// threads would only wait for it.
constexpr std::size_t kChunkRecords = 4096;
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
constexpr unsigned kMostThreads = 8;
constexpr std::size_t kFirstRecords = 16;  // room made at once in a new chunk

struct Chunk {
    std::vector<Record> records;  // the first count hold this chunk's, the rest are kept for reuse
    std::size_t count = 0;
    std::string rows;
    std::size_t refused = 0;
    std::vector<std::size_t> refusedLines;  // the first kSummaryLines
    MarksShown marks;
};

// Empties the chunk's output, with room for rows records.
void startRows(Chunk& chunk, std::size_t rows) {
    constexpr std::size_t kRowBytes = 128;  // about a row of results, to reserve at once
    chunk.rows.clear();
    chunk.rows.reserve(rows * kRowBytes);
    chunk.refused = 0;
    chunk.refusedLines.clear();
    chunk.refusedLines.reserve(kSummaryLines);
    chunk.marks = {};
}

void answer(Chunk& chunk, const Record& record, const Answerer& answerer) {
    if (!answerer.answer(record, chunk.rows, chunk.marks)) {
        ++chunk.refused;
        if (chunk.refusedLines.size() < kSummaryLines) {
            chunk.refusedLines.push_back(record.line);
        }
    }
}

void answer(Chunk& chunk, const Answerer& answerer) {
    startRows(chunk, chunk.count);
    for (std::size_t r = 0; r < chunk.count; ++r) {
        answer(chunk, chunk.records[r], answerer);
    }
}

// The input bytes a chunk holds while it is read; it is full at so many records or bytes.
class Filling {
  public:
    bool full(std::size_t records) const {
        return records >= kChunkRecords || bytes_ >= kChunkBytes;
    }
    void add(const Record& record) {
        for (const std::string& field : record.fields) {
            bytes_ += field.size() + 1;
        }
    }

  private:
    std::size_t bytes_ = 0;
};

std::string_view separatorName(char separator) {
    return separator == ';' ? "semicolon" : separator == '\t' ? "tab" : "comma";
}

// Text read as UTF-8 that was written as UTF-16 without its mark: every other byte of its
// letters is zero.
bool looksLikeUtf16(const Record& record) {
    return std::any_of(record.fields.begin(), record.fields.end(),
                       [](const std::string& field) { return field.find('\0') != field.npos; });
}

constexpr std::string_view kUtf16 =
    ": the input looks like UTF-16 without its byte-order mark (save it as UTF-8, or as UTF-16 "
    "with its mark)";

// Why a first row names no column of a request, as far as the file tells, and what to do: the
// file is no text, or UTF-16 without its mark; its names are split by another separator; or
// the header stands below a title or a note.
std::string headerless(const Record& first, CsvReader& reader, Dialect dialect) {
    std::string message = "line " + std::to_string(first.line) + ": " + Header::namesNoColumn();
    std::string text;
    for (const std::string& field : first.fields) {
        text += text.empty() ? "" : std::string(1, dialect.separator);
        text += field;
    }
    if (text.starts_with("PK\x03\x04") || text.starts_with("\xD0\xCF\x11\xE0")) {
        return message + ": the input is a workbook, not text (save it as CSV)";
    }
    if (looksLikeUtf16(first)) {
        return message + std::string(kUtf16);
    }
    for (char separator : {',', ';', '\t'}) {
        if (separator == dialect.separator) {
            continue;
        }
        std::vector<std::string> names;
        for (std::size_t start = 0, end = 0; end != std::string::npos; start = end + 1) {
            end = text.find(separator, start);
            names.emplace_back(text.substr(start, end == std::string::npos ? end : end - start));
        }
        if (Header::namesAColumn(names)) {
            return message + ": its names are separated by the " +
                   std::string(separatorName(separator)) + " (use --separator " +
                   std::string(separatorName(separator)) + ")";
        }
    }
    Record next;
    while (reader.next(next) && isEmptyRow(next)) {
    }
    if (next.error.empty() && Header::namesAColumn(next.fields)) {
        return message + ": the header must be the first line, and line " +
               std::to_string(next.line) + " looks like it (remove what stands above it)";
    }
    return message;
}

BatchSummary run(std::istream& in, std::ostream& out, const BatchOptions& options) {
    DecodedInput decoded(in);
    CsvReader reader(decoded.stream());
    const std::optional<char> named = reader.passPreamble().separator;
    const Dialect dialect =
        chooseDialect(options.separator ? *options.separator
                      : named           ? *named
                                        : reader.guessSeparator(),
                      options.separator ? options.separator : named, options.decimal);
    reader.setSeparator(dialect.separator);
    const auto failed = [&] { return reader.failed() || decoded.decoding().failed(); };
    Record first;
    bool read = reader.next(first);
    while (read && isEmptyRow(first)) {
        read = reader.next(first);
    }
    if (!read) {
        throw InputError{failed() ? "cannot read the CSV input"
                                  : "the CSV input has no header row"};
    }
    if (!first.error.empty()) {
        // R quotes its names: UTF-16 then breaks the quoting before it can name no column.
        throw InputError{first.error + (first.zeroByte ? std::string(kUtf16) : "")};
    }
    if (!Header::namesAColumn(first.fields)) {
        throw InputError{headerless(first, reader, dialect)};
    }
    const Header header(std::move(first.fields), first.line);
    const std::unique_ptr<RowWriter> writer =
        options.json ? jsonLines(header) : csvRows(header, dialect);
    const Answerer answerer(header, dialect, *writer);

    BatchSummary summary;
    summary.refusedLines.reserve(kSummaryLines);
    summary.decimal = dialect.decimal;
    std::string head = writer->header();
    if (named && !options.json) {
        // Told in the file, so that the spreadsheet that opens the answer splits it alike.
        head.insert(0, std::string("sep=") + dialect.separator + '\n');
    }
    if (!put(out, head)) {
        summary.written = false;
        return summary;
    }
    // Counts a chunk's rows and writes them; false when the output failed.
    const auto write = [&](const Chunk& chunk) {
        summary.rows += chunk.count;
        summary.refused += chunk.refused;
        summary.ownMark = summary.ownMark || chunk.marks.own;
        summary.otherMark = summary.otherMark || chunk.marks.other;
        for (std::size_t line : chunk.refusedLines) {
            if (summary.refusedLines.size() < kSummaryLines) {
                summary.refusedLines.push_back(line);
            }
        }
        summary.written = put(out, chunk.rows);
        return summary.written;
    };

    unsigned threads = 0;  // asked for only when a second chunk comes
    // Oldest first. At most twice the threads, so taking the front costs nothing; a deque
    // would allocate even for a file answered without threads.
    std::vector<std::future<Chunk>> pending;
    std::vector<Chunk> spare;  // written chunks, whose storage the next ones reuse
    const auto writeOldest = [&] {
        Chunk chunk = pending.front().get();
        pending.erase(pending.begin());
        const bool written = write(chunk);
        spare.push_back(std::move(chunk));
        return written;
    };
    // The first chunk is answered as it is read, in the room of one record: most batches are a
    // few rows, and a record kept for each would cost an allocation for each.
    Chunk opening;
    startRows(opening, kFirstRecords);
    Record& record = first;  // its fields went to the header
    record.fields.reserve(header.size());
    Filling filled;
    bool more = true;
    while (more && !filled.full(opening.count)) {
        more = reader.next(record);
        if (more && !isEmptyRow(record)) {
            filled.add(record);
            ++opening.count;
            answer(opening, record, answerer);
        }
    }
    if (!write(opening) && more) {
        return summary;  // the caller reports the failed write
    }

    while (more) {
        Chunk chunk;
        if (!spare.empty()) {
            chunk = std::move(spare.back());
            spare.pop_back();
        } else {
            chunk.records.reserve(kFirstRecords);
        }
        chunk.count = 0;
        Filling filling;
        while (!filling.full(chunk.count)) {
            if (chunk.count == chunk.records.size()) {
                // The fields of a row, made at once.
                chunk.records.emplace_back().fields.reserve(header.size());
            }
            Record& next = chunk.records[chunk.count];
            if (!reader.next(next)) {
                more = false;
                break;
            }
            if (!isEmptyRow(next)) {
                filling.add(next);
                ++chunk.count;
            }
        }
        // A last chunk with none before it in hand is answered here, without a thread.
        if (!more && pending.empty()) {
            answer(chunk, answerer);
            write(chunk);
            break;
        }
        if (threads == 0) {
            threads = options.threads
                          ? std::clamp(std::thread::hardware_concurrency(), 1U, kMostThreads)
                          : 1;
        }
        // On one thread a chunk is answered and written at once, without a future.
        if (threads == 1) {
            answer(chunk, answerer);
            const bool written = write(chunk);
            spare.push_back(std::move(chunk));
            if (!written) {
                return summary;  // the caller reports the failed write
            }
            continue;
        }
        // Where no thread can be had, a chunk is answered when written.
        const auto inHand = std::make_shared<Chunk>(std::move(chunk));
        const auto work = [inHand, &answerer] {
            answer(*inHand, answerer);
            return std::move(*inHand);
        };
        std::future<Chunk> rows;
        if (threads > 1) {
            try {
                rows = std::async(std::launch::async, work);
            } catch (const std::system_error&) {
            }
        }
        pending.push_back(rows.valid() ? std::move(rows) : std::async(std::launch::deferred, work));
        while (pending.size() > (more ? 2 * threads - 1 : 0)) {
            if (!writeOldest()) {
                return summary;  // the caller reports the failed write
            }
        }
    }
    if (failed()) {
        throw InputError{"cannot read the CSV input"};
    }
    return summary;
}

// While a batch is read, the input must not flush the output before every read, as standard
// input does to standard output: one write per row made a batch from a pipe 2-3 times slower.
class Untied {
  public:
    explicit Untied(std::istream& in) : in_(in), tie_(in.tie(nullptr)) {}
    ~Untied() { in_.tie(tie_); }
    Untied(const Untied&) = delete;
    Untied& operator=(const Untied&) = delete;

  private:
    std::istream& in_;
    std::ostream* tie_;
};

}  // namespace

BatchSummary runBatch(const std::string& path, std::istream& in, std::ostream& out,
                      const BatchOptions& options) {
    if (path == "-") {
        const Untied untied(in);
        return run(in, out, options);
    }
    std::ifstream file = openInput(path);
    return run(file, out, options);
}

BatchSummary answerBatch(std::string_view text, std::string& out, BatchOptions options) {
    // Reads the text where it lies.
    class TextBuffer : public std::streambuf {
      public:
        explicit TextBuffer(std::string_view text) {
            char* begin = const_cast<char*>(text.data());  // only ever read
            setg(begin, begin, begin + text.size());
        }
    };
    // Writes onto the end of out.
    class Appending : public std::streambuf {
      public:
        explicit Appending(std::string& out) : out_(out) {}

      private:
        int_type overflow(int_type c) override {
            if (!traits_type::eq_int_type(c, traits_type::eof())) {
                out_ += traits_type::to_char_type(c);
            }
            return traits_type::not_eof(c);
        }
        std::streamsize xsputn(const char* s, std::streamsize n) override {
            out_.append(s, static_cast<std::size_t>(n));
            return n;
        }
        std::string& out_;
    };
    TextBuffer input(text);
    Appending output(out);
    std::istream in(&input);
    std::ostream written(&output);
    options.threads = false;
    return run(in, written, options);
}

std::string refusalSummary(const BatchSummary& summary) {
    if (summary.refused == 0) {
        return {};
    }
    // Made in place, with room for ten line numbers of up to six digits.
    std::string line;
    line.reserve(64 + 8 * kSummaryLines);
    line += "nestry-cli: ";
    line += std::to_string(summary.refused);
    line += " of ";
    line += std::to_string(summary.rows);
    line += summary.rows == 1 ? " row" : " rows";
    line += summary.refused == 1 ? " refused (line" : " refused (lines";
    for (std::size_t i = 0; i < summary.refusedLines.size(); ++i) {
        line += i ? ", " : " ";
        line += std::to_string(summary.refusedLines[i]);
    }
    line += summary.refused > summary.refusedLines.size() ? ", ...)" : ")";
    if (summary.otherMark && !summary.ownMark) {
        // Only now is it known that no row contradicts the other mark: "1.100" in a file whose
        // numbers take the comma is 1100, and --decimal point would read it as 1.1.
        const std::string_view other = summary.decimal == '.' ? "comma" : "point";
        line += "; the numbers take the decimal ";
        line += other;
        line += " (--decimal ";
        line += other;
        line += " reads them)";
    }
    line += '\n';
    return line;
}

}  // namespace nestry::cli

// The CSV reader and the batch of nestry-cli --csv, in process.
//
// Input: the CSV text itself.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Cli.h"
#include "Csv.h"
#include "CsvRecords.h"
#include "Invariants.h"

using nestry::fuzz::require;

namespace {

using Record = std::vector<std::string>;

using nestry::fuzz::kFieldCount;

// The choices, then the fields of a request.
const std::array<std::string_view, kFieldCount + 2> kInputColumns = [] {
    std::array<std::string_view, kFieldCount + 2> columns = {"test", "program"};
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        columns[i + 2] = nestry::kDiffFields[i].name;
    }
    return columns;
}();
constexpr std::string_view kHeader =
    "test,program,BCHI,BDF,NCHI,NDF,BSBCHI,NSBCHI,NTWLSB,NTWLSN,M10CHI,M10SBCHI,M10NTWLS,"
    "RCHIText,RDFText,RPText,BSText,NSText,M10SText,RSBCHIText,Warn,message";
// Where the output columns begin: the results, Warn and the message after the input columns.
constexpr std::size_t kResults = kFieldCount + 2;
constexpr std::size_t kWarn = kResults + 7;
constexpr std::size_t kMessage = kWarn + 1;

using Read = nestry::cli::testing::CsvRecord;

std::vector<Read> readAll(const std::string& text,
                          std::size_t bound = nestry::cli::kMaxRecordBytes) {
    bool failed = false;
    std::vector<Read> reads = nestry::cli::testing::readRecords(text, bound, &failed);
    for (const Read& read : reads) {
        require(read.fields.empty() == !read.error.empty(), "fields and an error together");
        require(read.error.empty() || read.error.starts_with("line "),
                "a reader error without its line", read.error);
        nestry::fuzz::checkOneLine(read.error);
    }
    require(!failed, "a string stream failed");
    return reads;
}

// Every record, written back field by field, reads as itself. A first line of its own keeps
// a field that starts like a byte-order mark from standing at the start.
void checkRoundTrip(const std::vector<Read>& reads) {
    std::string written = "first\n";
    std::vector<Record> records = {{"first"}};
    for (const Read& read : reads) {
        if (!read.error.empty() || (read.fields.size() == 1 && read.fields[0].empty())) {
            continue;
        }
        for (std::size_t i = 0; i < read.fields.size(); ++i) {
            written += (i ? "," : "") + nestry::cli::csvField(read.fields[i]);
        }
        written += '\n';
        records.push_back(read.fields);
    }
    const std::vector<Read> again = readAll(written);
    require(again.size() == records.size(), "records written back read as more or fewer");
    for (std::size_t i = 0; i < records.size(); ++i) {
        require(again[i].fields == records[i], "a record written back reads otherwise");
    }
}

// A record too long for a reader with a small bound is reported where that reader would have
// read it, and nothing in it is read as a record of its own: on input that reads without a fault,
// the two readers give the same records on the same lines, but for those over the bound.
void checkSmallBound(const std::string& text, const std::vector<Read>& reads) {
    if (std::any_of(reads.begin(), reads.end(), [](const Read& r) { return !r.error.empty(); })) {
        return;
    }
    constexpr std::size_t kBound = 16;
    const std::vector<Read> small = readAll(text, kBound);
    require(small.size() == reads.size(), "a small bound reads more or fewer records");
    for (std::size_t i = 0; i < reads.size(); ++i) {
        require(small[i].line == reads[i].line, "a small bound puts a record on another line");
        if (small[i].error.empty()) {
            require(small[i].fields == reads[i].fields, "a small bound reads a record otherwise");
        } else {
            require(small[i].error == "line " + std::to_string(reads[i].line) +
                                          ": the row is longer than 16 bytes",
                    "a small bound reports a fault of another kind", small[i].error);
        }
    }
}

using nestry::fuzz::trimmedBlanks;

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
bool isRowMessage(std::string_view message, const Read& in) {
    if (!in.error.empty()) {
        return message == in.error;
    }
    const std::string line = "line " + std::to_string(in.line) + ": ";
    if (!message.starts_with(line)) {
        return false;
    }
    const std::string_view rest = message.substr(line.size());
    return nestry::fuzz::isRefusal(rest, false) || nestry::fuzz::isFormRefusal(rest) ||
           rest.starts_with("unknown test '") || rest.starts_with("unknown program '") ||
           rest == "the row has more fields than the header";
}

// One output row for every input row, its input columns as they came, its results well formed.
void checkBatch(const std::vector<Read>& input, const std::vector<Read>& output) {
    require(!output.empty() && output[0].error.empty(), "no header row written");
    std::string header;
    for (std::size_t i = 0; i < output[0].fields.size(); ++i) {
        header += (i ? "," : "") + output[0].fields[i];
    }
    require(header == kHeader, "the header written is not the header", header);

    std::vector<std::size_t> columnOf;
    for (const std::string& name : input[0].fields) {
        const auto column =
            std::find(kInputColumns.begin(), kInputColumns.end(), trimmedBlanks(name));
        require(column != kInputColumns.end(), "an unknown column was accepted", name);
        columnOf.push_back(static_cast<std::size_t>(column - kInputColumns.begin()));
    }

    std::size_t row = 1;
    for (std::size_t r = 1; r < input.size(); ++r) {
        const Read& in = input[r];
        if (in.error.empty() && in.fields.size() == 1 && trimmedBlanks(in.fields[0]).empty()) {
            continue;  // a line of blanks, or none
        }
        require(row < output.size(), "an input row has no output row");
        const Record& out = output[row++].fields;
        require(out.size() == kMessage + 1, "an output row with another number of fields");

        std::array<std::string, kInputColumns.size()> cells;
        for (std::size_t i = 0; i < in.fields.size() && i < columnOf.size(); ++i) {
            cells[columnOf[i]] = in.fields[i];
        }
        for (std::size_t c = 0; c < cells.size(); ++c) {
            require(out[c] == cells[c], "an input column changed on its way out", out[c]);
        }
        const std::string& message = out[kMessage];
        require(out[kWarn] == "true" || out[kWarn] == "false", "Warn is not true or false",
                out[kWarn]);
        if (!in.error.empty()) {
            require(message == in.error, "a malformed row without the reader's message", message);
        }
        if (!message.empty()) {
            nestry::fuzz::checkOneLine(message);
            require(isRowMessage(message, in), "a row message of no known kind", message);
            for (std::size_t c = kResults; c < kWarn; ++c) {
                require(out[c].empty(), "a refused row with results", out[c]);
            }
            continue;
        }
        // RCHIText, RDFText, RPText, BSText, NSText, M10SText, RSBCHIText.
        const std::size_t rchi = kResults, rdf = kResults + 1, rp = kResults + 2, bs = kResults + 3,
                          ns = kResults + 4, m10s = kResults + 5, rsbchi = kResults + 6;
        for (std::size_t c : {rchi, rdf, rp}) {
            nestry::fuzz::checkResultText(out[c]);
        }
        nestry::fuzz::checkProbabilityText(out[rp]);
        const std::string test = lower(cells[0]);
        const auto testType = test == "sb"       ? nestry::TestType::SB
                              : test == "sb2010" ? nestry::TestType::SB2010
                                                 : nestry::TestType::ML;
        if (testType == nestry::TestType::ML) {
            require(out[rsbchi].empty(), "an ML row with a scaled difference", out[rsbchi]);
        } else {
            nestry::fuzz::checkResultText(out[rsbchi]);
        }
        // Which factors a row has is checked with their values below.
        for (std::size_t c : {bs, ns, m10s}) {
            if (!out[c].empty()) {
                nestry::fuzz::checkResultText(out[c]);
            }
        }
        std::string texts[kFieldCount];
        std::copy(cells.begin() + 2, cells.end(), std::begin(texts));
        nestry::fuzz::checkAcceptedNumbers(
            testType,
            lower(cells[1]) == "lisrel" ? nestry::SemProgram::LISREL : nestry::SemProgram::EQS,
            texts, out[rchi], out[rdf], {out[bs], out[ns], out[m10s]});
    }
    require(row == output.size(), "more output rows than input rows");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<Read> input = readAll(text);
    checkRoundTrip(input);
    checkSmallBound(text, input);

    std::istringstream in(text);
    std::ostringstream out;
    std::ostringstream err;
    const double start = nestry::fuzz::threadSeconds();
    const int status = nestry::cli::run({"--csv", "-"}, in, out, err);
    nestry::fuzz::checkBoundedWork(start, 1.0, "a batch took more than 1 s");

    require(status >= 0 && status <= 2, "exit status outside 0 to 2", std::to_string(status));
    if (status == 2) {
        require(out.str().empty(), "a usage error with output");
        require(err.str().starts_with("nestry-cli: "), "a usage error without its message",
                err.str());
        require(err.str().size() < 2000, "a usage error message that repeats the input whole");
        return 0;
    }
    require(err.str().empty(), "a batch wrote to standard error", err.str());
    require(!input.empty() && input[0].error.empty(), "a batch ran without a header");
    const std::vector<Read> output = readAll(out.str());
    checkBatch(input, output);

    bool anyMessage = false;
    for (std::size_t r = 1; r < output.size(); ++r) {
        anyMessage = anyMessage || !output[r].fields[kMessage].empty();
    }
    require((status == 1) == anyMessage, "exit status does not say whether a row was refused");
    return 0;
}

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
#include "Invariants.h"

using nestry::cli::CsvReader;
using nestry::fuzz::require;

namespace {

using Record = std::vector<std::string>;

constexpr std::array<std::string_view, 10> kInputColumns = {
    "test", "program", "BCHI", "BDF", "NCHI", "NDF", "BSBCHI", "NSBCHI", "NTWLSB", "NTWLSN"};
constexpr std::string_view kHeader =
    "test,program,BCHI,BDF,NCHI,NDF,BSBCHI,NSBCHI,NTWLSB,NTWLSN,RCHIText,RDFText,RPText,BSText,"
    "NSText,RSBCHIText,Warn,message";

struct Read {
    Record fields;
    std::string error;
};

std::vector<Read> readAll(const std::string& text) {
    std::istringstream in(text);
    CsvReader reader(in);
    std::vector<Read> reads;
    Record fields;
    while (reader.next(fields)) {
        require(fields.empty() == !reader.error().empty(), "fields and an error together");
        require(reader.error().empty() || reader.error().starts_with("line "),
                "a reader error without its line", reader.error());
        reads.push_back({fields, reader.error()});
    }
    require(!reader.failed(), "a string stream failed");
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

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    return first == std::string_view::npos
               ? std::string_view{}
               : text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool isScaled(std::string_view test) {
    const std::string_view name = trimmed(test);
    return name.size() == 2 && (name[0] == 's' || name[0] == 'S') &&
           (name[1] == 'b' || name[1] == 'B');
}

bool isRowMessage(std::string_view message) {
    return nestry::fuzz::isRefusal(message) || message.starts_with("line ") ||
           message.starts_with("unknown test '") || message.starts_with("unknown program '");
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
        const auto column = std::find(kInputColumns.begin(), kInputColumns.end(), trimmed(name));
        require(column != kInputColumns.end(), "an unknown column was accepted", name);
        columnOf.push_back(static_cast<std::size_t>(column - kInputColumns.begin()));
    }

    std::size_t row = 1;
    for (std::size_t r = 1; r < input.size(); ++r) {
        const Read& in = input[r];
        if (in.error.empty() && in.fields.size() == 1 && in.fields[0].empty()) {
            continue;  // blank line
        }
        require(row < output.size(), "an input row has no output row");
        const Record& out = output[row++].fields;
        require(out.size() == 18, "an output row without 18 fields");

        std::array<std::string, 10> cells;
        for (std::size_t i = 0; i < in.fields.size() && i < columnOf.size(); ++i) {
            cells[columnOf[i]] = in.fields[i];
        }
        for (std::size_t c = 0; c < cells.size(); ++c) {
            require(out[c] == cells[c], "an input column changed on its way out", out[c]);
        }
        const std::string& message = out[17];
        require(out[16] == "true" || out[16] == "false", "Warn is not true or false", out[16]);
        if (!in.error.empty()) {
            require(message == in.error, "a malformed row without the reader's message", message);
        }
        if (!message.empty()) {
            require(isRowMessage(message), "a row message of no known kind", message);
            for (std::size_t c = 10; c < 16; ++c) {
                require(out[c].empty(), "a refused row with results", out[c]);
            }
            continue;
        }
        for (std::size_t c : {10, 11, 12}) {
            nestry::fuzz::checkResultText(out[c]);
        }
        nestry::fuzz::checkProbabilityText(out[12]);
        const bool scaled = isScaled(cells[0]);
        for (std::size_t c : {13, 14, 15}) {
            if (scaled) {
                nestry::fuzz::checkResultText(out[c]);
            } else {
                require(out[c].empty(), "an ML row with scaled results", out[c]);
            }
        }
    }
    require(row == output.size(), "more output rows than input rows");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<Read> input = readAll(text);
    checkRoundTrip(input);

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
        anyMessage = anyMessage || !output[r].fields[17].empty();
    }
    require((status == 1) == anyMessage, "exit status does not say whether a row was refused");
    return 0;
}

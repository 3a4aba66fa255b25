#include "Cli.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string_view>
#include <system_error>
#include <thread>

#include "Csv.h"
#include "DiffResults.h"
#include "Version.h"

namespace nestry::cli {

namespace {

// How a value is written in the usage: X a decimal number, N a whole number.
std::string_view placeholder(NumberKind kind) {
    switch (kind) {
        case NumberKind::Decimal:
            return "X";
        case NumberKind::Whole:
            return "N";
    }
    return "X";
}

std::string makeUsage() {
    std::string every;
    std::string scaled;
    std::string m10;
    for (const DiffFieldInfo& field : kDiffFields) {
        const std::string value =
            std::string(field.option) + " " + std::string(placeholder(field.kind));
        switch (field.use) {
            case FieldUse::Every:
                every += (every.empty() ? "" : " ") + value;
                break;
            case FieldUse::Scaled:
            case FieldUse::Lisrel:
                scaled += (scaled.empty() ? "[" : " [") + value + "]";
                break;
            case FieldUse::M10:
            case FieldUse::M10EqsMplus:
            case FieldUse::M10Lisrel:
                m10 += (m10.empty() ? "[" : " [") + value + "]";
                break;
        }
    }
    // Continuation lines start under the first option, after "Usage: nestry-cli ".
    const std::string indent(18, ' ');
    return "Usage: nestry-cli --test ml|sb|sb2010 [--program eqs|mplus|lisrel]\n" + indent + every +
           "\n" + indent + scaled + "\n" + indent + m10 + "\n" + indent +
           "[--json]\n"
           "       nestry-cli --csv FILE|-\n"
           "       nestry-cli --help | --version\n";
}

const std::string& usage() {
    static const std::string text = makeUsage();
    return text;
}

// Input columns of a batch, in the order they are echoed: the choices, then the entry fields.
std::vector<std::string_view> makeInputColumns() {
    std::vector<std::string_view> columns = {"test", "program"};
    for (const DiffFieldInfo& field : kDiffFields) {
        columns.push_back(field.name);
    }
    return columns;
}

const std::vector<std::string_view>& inputColumns() {
    static const std::vector<std::string_view> columns = makeInputColumns();
    return columns;
}

// The result texts of a batch, after its input columns and before Warn and message.
constexpr ShownResult kResultColumns[] = {kRCHIShown, kRDFShown,  kRPShown,    kBSShown,
                                          kNSShown,   kM10SShown, kRSBCHIShown};

std::string makeHelp() {
    std::string values;
    std::size_t optionWidth = 0;
    std::size_t nameWidth = 0;
    for (const DiffFieldInfo& field : kDiffFields) {
        optionWidth = std::max(optionWidth, field.option.size() + 2);
        nameWidth = std::max(nameWidth, field.name.size());
    }
    for (const DiffFieldInfo& field : kDiffFields) {
        std::string line =
            "  " + std::string(field.option) + " " + std::string(placeholder(field.kind));
        line.resize(2 + optionWidth + 2, ' ');
        line += field.name;
        line.resize(2 + optionWidth + 2 + nameWidth + 2, ' ');
        values += line + std::string(field.caption) + "\n";
    }
    std::string columns;
    for (std::string_view column : inputColumns()) {
        columns += (columns.empty() ? "" : ",") + std::string(column);
    }
    return "\n"
           "Chi-square difference test between a baseline model and a more restricted nested\n"
           "model, with the checks and messages of the Nestry window. --program is needed for\n"
           "the Satorra-Bentler tests (sb, sb2010): EQS and Mplus scale with the ML\n"
           "chi-squares, LISREL with the NTWLS chi-squares.\n"
           "\n"
           "  ml      the ML difference\n"
           "  sb      the scaled difference of Satorra and Bentler (2001)\n"
           "  sb2010  their strictly positive scaled difference (2010), whose correction takes\n"
           "          the baseline's part from M10, the baseline model evaluated at the nested\n"
           "          model's final estimates. Use it when sb is negative or unstable (huge, its\n"
           "          correction near 0), or always, as Satorra and Bentler recommend. For M10,\n"
           "          run the baseline model again with the nested model's final estimates as\n"
           "          start values and zero iterations (Mplus: the start values that OUTPUT:\n"
           "          SVALUES writes; EQS, LISREL: the iteration limit set to 0), and give its\n"
           "          ML and SB chi-squares (LISREL: its NTWLS and SB chi-squares). The\n"
           "          baseline's SB chi-square may be left out; given, its scale factor is\n"
           "          shown. With 0 baseline df M10's values do not enter the statistic. A\n"
           "          negative result means that M10 is not the baseline model at the nested\n"
           "          model's estimates.\n"
           "\n"
           "Values, as options and as CSV columns:\n" +
           values +
           "X is a decimal number with the point and an optional exponent (100000, 1e+05,\n"
           "2.5E-3), N a whole number in that form up to 9223372036854775807; neither may be\n"
           "negative. Blanks around a value do not count. Any other value refuses the request\n"
           "with a message that names it; an empty one gets the window's message.\n"
           "\n"
           "--json   print one JSON object with every result (non-finite numbers as null)\n"
           "--csv    one request per row; the header names the columns, of\n"
           "         " +
           columns +
           "\n"
           "         Each row gives one output row; the message of a refused one begins with\n"
           "         its line number. A line of blanks is skipped. A malformed row, or one\n"
           "         longer than " +
           std::to_string(kMaxRecordBytes) +
           " bytes (quoted fields may span lines), is one refused\n"
           "         row, and reading goes on after it.\n"
           "A value that begins with two hyphens goes after an equals sign (option=value).\n"
           "\n"
           "Exit status: 0 all requests accepted, 1 a request or a row refused, 2 usage error\n"
           "or unreadable input, 3 the results could not be written. A broken pipe, as when\n"
           "the output goes to head, ends nestry-cli quietly through SIGPIPE as it ends other\n"
           "filters; where SIGPIPE is ignored, nestry-cli exits with 3.\n";
}

struct UsageError {
    std::string message;
};

// Spreadsheets and hand-written files put blanks around names and values. Compared one by
// one: find_first_not_of searches its set once for every character.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// A record of nothing but blanks: a line that gives no row, before the header as after it.
bool isBlankLine(const std::vector<std::string>& fields) {
    return fields.size() == 1 && trimmed(fields[0]).empty();
}

// The text without its surrounding blanks, in place of the one in to.
void assignTrimmed(std::string& to, std::string_view text) {
    const std::string_view kept = trimmed(text);
    to.assign(kept.data(), kept.size());
}

// The text is the name, written in any case. ASCII only: the C library's tolower follows the
// locale (a Turkish one lowers 'I' to a dotless i), and names are ASCII.
bool isName(std::string_view text, std::string_view lowerCaseName) {
    return std::equal(
        text.begin(), text.end(), lowerCaseName.begin(), lowerCaseName.end(),
        [](char c, char n) { return (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) == n; });
}

// An empty name is no choice, as in the window before a radio button is selected.
std::optional<TestType> parseTest(std::string_view name) {
    const std::string_view n = trimmed(name);
    if (n.empty())
        return TestType::None;
    if (isName(n, "ml"))
        return TestType::ML;
    if (isName(n, "sb"))
        return TestType::SB;
    if (isName(n, "sb2010"))
        return TestType::SB2010;
    return std::nullopt;
}

std::optional<SemProgram> parseProgram(std::string_view name) {
    const std::string_view n = trimmed(name);
    if (n.empty())
        return SemProgram::None;
    if (isName(n, "eqs"))
        return SemProgram::EQS;
    if (isName(n, "mplus"))
        return SemProgram::Mplus;
    if (isName(n, "lisrel"))
        return SemProgram::LISREL;
    return std::nullopt;
}

// The length of the well-formed UTF-8 character at the start of text, or 0 for a byte that
// begins none: a stray continuation byte, an overlong form, a surrogate, beyond U+10FFFF or cut
// short.
std::size_t characterLength(std::string_view text) {
    const auto byte = [text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;  // the range of the second byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

// An input text as a message may repeat it: at most kEchoBytes of it, whole characters only,
// with control characters (C0, DEL and C1) and bytes of no UTF-8 character shown as '?', so
// that a message cannot work the terminal, never breaks its line and is valid UTF-8.
constexpr std::size_t kEchoBytes = 32;

std::string echoed(std::string_view text) {
    std::string result;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t length = std::max<std::size_t>(characterLength(text.substr(i)), 1);
        if (i + length > kEchoBytes) {
            break;
        }
        const std::string_view character = text.substr(i, length);
        const auto lead = static_cast<unsigned char>(character[0]);
        const bool control = lead < 0x20 || lead == 0x7F ||
                             (lead == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0);
        if (control || characterLength(character) == 0) {
            result += '?';
        } else {
            result += character;
        }
        i += length;
    }
    if (i < text.size()) {
        result += "...";
    }
    return result;
}

std::string unknownTest(std::string_view name) {
    return "unknown test '" + echoed(name) + "' (use ml, sb or sb2010)";
}

std::string unknownProgram(std::string_view name) {
    return "unknown program '" + echoed(name) + "' (use eqs, mplus or lisrel)";
}

struct Outcome {
    DiffCheck check;  // a refusal's message is one line, without its end
    DiffResults results;
};

// How a message names a value: by its option, or by its CSV column.
enum class Naming { Option, Column };

// The window's rules with the strict reading, on texts whose surrounding blanks are gone.
Outcome evaluate(const DiffInputViews& inputs, Naming naming) {
    StrictCheck strict = checkInputsStrictly(inputs);
    if (strict.check.accepted) {
        // Made in place: a batch makes a million of them.
        const DiffValues values = strict.check.values;
        return {std::move(strict.check), computeResults(inputs.test, inputs.program, values)};
    }
    if (strict.fault != NumberFault::None) {
        const DiffFieldInfo& field = fieldInfo(*strict.check.focus);
        strict.check.message = std::string(naming == Naming::Option ? field.option : field.name) +
                               " '" + echoed(inputs.text(field.field)) + "' " +
                               std::string(describe(strict.fault));
    }
    return {std::move(strict.check), {}};
}

// Writes text; false when the stream has failed. errno is cleared first, so that after a
// failure it names the cause, if the stream's writes set it.
bool put(std::ostream& out, std::string_view text) {
    errno = 0;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return static_cast<bool>(out);
}

// The results the window shows for the test, labelled as it labels them; a result left empty
// (the 2010 test's baseline factor, when the baseline's SB chi-square is not given) has no line.
void writePlain(std::ostream& out, TestType test, const DiffResults& results) {
    std::vector<ShownResult> shown;
    std::size_t width = 0;
    for (const ShownResult& result : shownResults(test)) {
        if (!(results.*result.text).empty()) {
            shown.push_back(result);
            width = std::max(width, result.caption.size());
        }
    }
    std::string lines;
    for (const ShownResult& result : shown) {
        lines += result.caption;
        lines.append(width + 2 - result.caption.size(), ' ');
        lines += results.*result.text;
        lines += '\n';
    }
    if (results.Warn) {
        lines += kNegativeWarning;
        lines += '\n';
    }
    put(out, lines);
}

std::string jsonString(std::string_view text) {
    std::string json = "\"";
    for (char c : text) {
        switch (c) {
            case '"':
                json += "\\\"";
                break;
            case '\\':
                json += "\\\\";
                break;
            case '\n':
                json += "\\n";
                break;
            case '\r':
                json += "\\r";
                break;
            case '\t':
                json += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    constexpr std::string_view kHex = "0123456789abcdef";
                    json += "\\u00";
                    json += kHex[static_cast<unsigned char>(c) >> 4];
                    json += kHex[static_cast<unsigned char>(c) & 0xF];
                } else {
                    json += c;
                }
        }
    }
    return json + '"';
}

// Shortest text that reads back as the same double; JSON has no infinities or NaN. Numbers
// are written by to_chars, never through a stream, whose locale may group thousands.
std::string jsonNumber(double value) {
    if (!std::isfinite(value)) {
        return "null";
    }
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string jsonNumber(std::int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

void writeJson(std::ostream& out, const DiffInputs& inputs, const Outcome& outcome) {
    if (!outcome.check.accepted) {
        const auto& focus = outcome.check.focus;
        put(out, "{\"accepted\": false, \"message\": " + jsonString(outcome.check.message) +
                     ", \"focus\": " + (focus ? jsonString(toString(*focus)) : "null") + "}\n");
        return;
    }
    const DiffResults& r = outcome.results;
    put(out, "{\"accepted\": true, \"test\": " + jsonString(toString(inputs.test)) +
                 ", \"program\": " + jsonString(toString(inputs.program)) +
                 ", \"RCHI\": " + jsonNumber(r.RCHI) + ", \"RDF\": " + jsonNumber(r.RDF) +
                 ", \"BS\": " + jsonNumber(r.BS) + ", \"NS\": " + jsonNumber(r.NS) +
                 ", \"M10S\": " + jsonNumber(r.M10S) + ", \"RSBCHI\": " + jsonNumber(r.RSBCHI) +
                 ", \"RP\": " + jsonNumber(r.RP) + ", \"Warn\": " + (r.Warn ? "true" : "false") +
                 ", \"RCHIText\": " + jsonString(r.RCHIText) +
                 ", \"RDFText\": " + jsonString(r.RDFText) +
                 ", \"BSText\": " + jsonString(r.BSText) + ", \"NSText\": " + jsonString(r.NSText) +
                 ", \"M10SText\": " + jsonString(r.M10SText) + ", \"RSBCHIText\": " +
                 jsonString(r.RSBCHIText) + ", \"RPText\": " + jsonString(r.RPText) + "}\n");
}

struct Arguments {
    DiffInputs inputs;
    bool json = false;
    std::optional<std::string> csv;
    bool valuesGiven = false;
};

// Splits "--name=value" and "--name value"; returns the value of the option at args[i]. A
// separate value that is itself an option is a usage error: "--baseline-chisq --json" leaves
// out the chi-square, it does not ask for a text of "--json". Such a value is written with '='.
std::string takeValue(const std::vector<std::string>& args, std::size_t& i, std::string_view name) {
    const std::string& arg = args[i];
    if (arg.size() > name.size() && arg[name.size()] == '=') {
        return arg.substr(name.size() + 1);
    }
    if (i + 1 >= args.size()) {
        throw UsageError{std::string(name) + " needs a value"};
    }
    const std::string& value = args[i + 1];
    if (value.starts_with("--") || value == "-h") {
        throw UsageError{std::string(name) + " needs a value, not the option '" + echoed(value) +
                         "'"};
    }
    ++i;
    return value;
}

bool isOption(std::string_view arg, std::string_view name) {
    return arg == name || (arg.size() > name.size() && arg.substr(0, name.size()) == name &&
                           arg[name.size()] == '=');
}

Arguments parseArguments(const std::vector<std::string>& args) {
    Arguments parsed;
    std::map<std::string_view, bool> seen;
    auto once = [&seen](std::string_view name) {
        if (seen[name]) {
            throw UsageError{std::string(name) + " given twice"};
        }
        seen[name] = true;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--json") {
            once("--json");
            parsed.json = true;
            continue;
        }
        if (isOption(arg, "--csv")) {
            once("--csv");
            parsed.csv = takeValue(args, i, "--csv");
            continue;
        }
        if (isOption(arg, "--test")) {
            once("--test");
            const std::string name = takeValue(args, i, "--test");
            const auto test = parseTest(name);
            if (!test)
                throw UsageError{unknownTest(name)};
            parsed.inputs.test = *test;
            parsed.valuesGiven = true;
            continue;
        }
        if (isOption(arg, "--program")) {
            once("--program");
            const std::string name = takeValue(args, i, "--program");
            const auto program = parseProgram(name);
            if (!program)
                throw UsageError{unknownProgram(name)};
            parsed.inputs.program = *program;
            parsed.valuesGiven = true;
            continue;
        }
        const auto field = std::find_if(std::begin(kDiffFields), std::end(kDiffFields),
                                        [arg](const auto& f) { return isOption(arg, f.option); });
        if (field == std::end(kDiffFields)) {
            throw UsageError{"unknown argument '" + echoed(arg) + "'"};
        }
        once(field->option);
        assignTrimmed(parsed.inputs.text(field->field), takeValue(args, i, field->option));
        parsed.valuesGiven = true;
    }
    if (parsed.csv && (parsed.valuesGiven || parsed.json)) {
        throw UsageError{"--csv takes its requests from the file alone"};
    }
    return parsed;
}

int runSingle(const Arguments& arguments, std::ostream& out, std::ostream& err) {
    const Outcome outcome = evaluate(viewsOf(arguments.inputs), Naming::Option);
    if (arguments.json) {
        writeJson(out, arguments.inputs, outcome);
    } else if (outcome.check.accepted) {
        writePlain(out, arguments.inputs.test, outcome.results);
    }
    if (!outcome.check.accepted) {
        err << outcome.check.message << '\n';
        return kRefused;
    }
    return kAllAccepted;
}

// Appends the field to a CSV row, followed by a comma.
void appendField(std::string& row, std::string_view text) {
    if (needsQuotes(text)) {
        row += csvField(text);
    } else {
        row += text;
    }
    row += ',';
}

// A record of a batch as read: its fields, the line it began on and what is wrong with it.
struct Record {
    std::vector<std::string> fields;
    std::size_t line = 0;
    std::string error;
};

// Answers the records of a batch with output rows. Each thread has its own: it keeps the
// texts of the row in hand.
class Answerer {
  public:
    Answerer(const std::vector<std::size_t>& columnOf, std::size_t columns)
        : columnOf_(&columnOf), cells_(columns) {}

    // Appends the record's output row; false when the row is refused.
    bool answer(const Record& record, std::string& rows) {
        const std::size_t given = columnOf_->size();
        std::fill(cells_.begin(), cells_.end(), std::string_view());
        for (std::size_t i = 0; i < record.fields.size() && i < given; ++i) {
            cells_[(*columnOf_)[i]] = record.fields[i];
        }
        const Outcome outcome = assess(record);

        for (std::string_view cell : cells_) {
            appendField(rows, cell);
        }
        // Result texts are digits, a point and a sign, or NaN or Inf: never quoted.
        for (const ShownResult& result : kResultColumns) {
            rows += outcome.results.*result.text;
            rows += ',';
        }
        rows += outcome.results.Warn ? "true," : "false,";
        if (!outcome.check.message.empty()) {
            rows += csvField(outcome.check.message);
        }
        rows += '\n';
        return outcome.check.accepted;
    }

  private:
    // The outcome of the record whose texts are in the cells.
    Outcome assess(const Record& record) {
        const auto line = [&record] { return "line " + std::to_string(record.line) + ": "; };
        const auto refusal = [](std::string message) {
            Outcome refused;
            refused.check.message = std::move(message);
            return refused;
        };
        const auto test = parseTest(cells_[0]);
        const auto program = parseProgram(cells_[1]);
        if (!record.error.empty()) {
            return refusal(record.error);
        }
        if (record.fields.size() > columnOf_->size()) {
            return refusal(line() + "the row has more fields than the header");
        }
        if (!test) {
            return refusal(line() + unknownTest(cells_[0]));
        }
        if (!program) {
            return refusal(line() + unknownProgram(cells_[1]));
        }
        DiffInputViews inputs{*test, *program, {}};
        for (std::size_t f = 0; f < inputs.texts.size(); ++f) {
            inputs.texts[f] = trimmed(cells_[f + 2]);
        }
        Outcome outcome = evaluate(inputs, Naming::Column);
        if (!outcome.check.accepted) {
            outcome.check.message.insert(0, line());
        }
        return outcome;
    }

    const std::vector<std::size_t>* columnOf_;  // header position -> input column
    std::vector<std::string_view> cells_;  // the record's texts in input-column order, as given
};

// Records are answered in chunks, up to so many records or input bytes each; with more than one
// core, several chunks at once, each on a thread of its own, while the next ones are read. The
// rows are written in the order of the input, and no more chunks are in hand than twice the
// threads, so that memory stays bounded. Reading is one thread's work: beyond a few, more
// threads would only wait for it.
constexpr std::size_t kChunkRecords = 4096;
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
constexpr unsigned kMostThreads = 8;

struct Chunk {
    std::vector<Record> records;  // the first count hold this chunk's, the rest are kept for reuse
    std::size_t count = 0;
    std::string rows;
    bool refused = false;
};

Chunk answered(Chunk chunk, Answerer answerer) {
    chunk.rows.clear();
    chunk.refused = false;
    for (std::size_t r = 0; r < chunk.count; ++r) {
        if (!answerer.answer(chunk.records[r], chunk.rows)) {
            chunk.refused = true;
        }
    }
    return chunk;
}

int runBatch(std::istream& in, std::ostream& out) {
    const std::vector<std::string_view>& columns = inputColumns();
    CsvReader reader(in);
    std::vector<std::string> header;
    bool read = reader.next(header);
    while (read && reader.error().empty() && isBlankLine(header)) {
        read = reader.next(header);
    }
    if (!read) {
        throw UsageError{reader.failed() ? "cannot read the CSV input"
                                         : "the CSV input has no header row"};
    }
    if (!reader.error().empty()) {
        throw UsageError{reader.error()};
    }
    std::vector<std::size_t> columnOf(header.size());  // header position -> input column
    std::vector<bool> present(columns.size(), false);
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string_view name = trimmed(header[i]);
        const auto column = std::find(columns.begin(), columns.end(), name);
        if (column == columns.end()) {
            throw UsageError{"unknown CSV column '" + echoed(header[i]) + "'"};
        }
        columnOf[i] = static_cast<std::size_t>(column - columns.begin());
        if (present[columnOf[i]]) {
            throw UsageError{"CSV column '" + echoed(name) + "' given twice"};
        }
        present[columnOf[i]] = true;
    }

    std::string headerRow;
    for (std::string_view column : columns) {
        headerRow += column;
        headerRow += ',';
    }
    for (const ShownResult& result : kResultColumns) {
        headerRow += result.name;
        headerRow += "Text,";
    }
    headerRow += "Warn,message\n";
    if (!put(out, headerRow)) {
        return kAllAccepted;  // the caller reports the failed write
    }

    const Answerer answerer(columnOf, columns.size());
    const std::size_t threads = std::clamp(std::thread::hardware_concurrency(), 1U, kMostThreads);
    int status = kAllAccepted;
    std::deque<std::future<Chunk>> pending;
    std::vector<Chunk> spare;  // written chunks, whose storage the next ones reuse
    // Writes the oldest chunk in hand; false when the output failed.
    const auto writeOldest = [&] {
        Chunk chunk = pending.front().get();
        pending.pop_front();
        status = chunk.refused ? kRefused : status;
        const bool written = put(out, chunk.rows);
        spare.push_back(std::move(chunk));
        return written;
    };
    for (bool more = true; more;) {
        Chunk chunk;
        if (!spare.empty()) {
            chunk = std::move(spare.back());
            spare.pop_back();
        }
        chunk.count = 0;
        std::size_t bytes = 0;
        while (chunk.count < kChunkRecords && bytes < kChunkBytes) {
            if (chunk.count == chunk.records.size()) {
                chunk.records.emplace_back();
            }
            Record& record = chunk.records[chunk.count];
            if (!reader.next(record.fields)) {
                more = false;
                break;
            }
            if (isBlankLine(record.fields)) {
                continue;
            }
            record.line = reader.line();
            record.error = reader.error();
            for (const std::string& field : record.fields) {
                bytes += field.size() + 1;
            }
            ++chunk.count;
        }
        // One core, or all of a small input in hand, is answered when written, on this thread;
        // so is a chunk that finds no thread to run on.
        const auto inHand = std::make_shared<Chunk>(std::move(chunk));
        const auto answer = [inHand, answerer] { return answered(std::move(*inHand), answerer); };
        std::future<Chunk> rows;
        if (threads > 1 && (more || !pending.empty())) {
            try {
                rows = std::async(std::launch::async, answer);
            } catch (const std::system_error&) {
            }
        }
        pending.push_back(rows.valid() ? std::move(rows)
                                       : std::async(std::launch::deferred, answer));
        while (pending.size() > (more ? 2 * threads - 1 : 0)) {
            if (!writeOldest()) {
                return status;  // the caller reports the failed write
            }
        }
    }
    if (reader.failed()) {
        throw UsageError{"cannot read the CSV input"};
    }
    return status;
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

int runCsv(const std::string& path, std::istream& in, std::ostream& out) {
    if (path == "-") {
        const Untied untied(in);
        return runBatch(in, out);
    }
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        throw UsageError{"'" + echoed(path) + "' is a directory"};
    }
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        const int cause = errno;
        throw UsageError{"cannot open '" + echoed(path) + "'" +
                         (cause ? ": " + std::generic_category().message(cause) : "")};
    }
    return runBatch(file, out);
}

int runArguments(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                 std::ostream& err) {
    if (std::find(args.begin(), args.end(), "--help") != args.end() ||
        std::find(args.begin(), args.end(), "-h") != args.end()) {
        put(out, usage() + makeHelp());
        return kAllAccepted;
    }
    if (std::find(args.begin(), args.end(), "--version") != args.end()) {
        put(out, "nestry-cli " + std::string(kVersion) + "\n");
        return kAllAccepted;
    }
    try {
        const Arguments arguments = parseArguments(args);
        if (arguments.csv) {
            return runCsv(*arguments.csv, in, out);
        }
        if (!arguments.valuesGiven) {
            throw UsageError{"no request given"};
        }
        return runSingle(arguments, out, err);
    } catch (const UsageError& error) {
        err << "nestry-cli: " << error.message << '\n' << usage();
        return kUsageError;
    }
}

}  // namespace

int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err) {
    const int status = runArguments(args, in, out, err);
    // Results that did not reach their reader are lost: say so, whatever else happened.
    if (out) {
        errno = 0;
        out.flush();
    }
    if (!out) {
        const int cause = errno;
        err << "nestry-cli: cannot write the results"
            << (cause ? ": " + std::generic_category().message(cause) : std::string()) << '\n';
        return kOutputError;
    }
    return status;
}

}  // namespace nestry::cli

#include "Cli.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <istream>
#include <map>
#include <optional>
#include <ostream>
#include <string_view>
#include <system_error>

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

// ASCII only: the C library's tolower follows the locale (a Turkish one lowers 'I' to a dotless
// i), and names are ASCII.
std::string lowered(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return result;
}

// Spreadsheets and hand-written files put blanks around names and values.
constexpr std::string_view kBlanks = " \t";

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

void trim(std::string& text) {
    const std::size_t last = text.find_last_not_of(kBlanks);
    text.erase(last == std::string::npos ? 0 : last + 1);
    text.erase(0, text.find_first_not_of(kBlanks));
}

// An empty name is no choice, as in the window before a radio button is selected.
std::optional<TestType> parseTest(std::string_view name) {
    const std::string n = lowered(trimmed(name));
    if (n.empty())
        return TestType::None;
    if (n == "ml")
        return TestType::ML;
    if (n == "sb")
        return TestType::SB;
    if (n == "sb2010")
        return TestType::SB2010;
    return std::nullopt;
}

std::optional<SemProgram> parseProgram(std::string_view name) {
    const std::string n = lowered(trimmed(name));
    if (n.empty())
        return SemProgram::None;
    if (n == "eqs")
        return SemProgram::EQS;
    if (n == "mplus")
        return SemProgram::Mplus;
    if (n == "lisrel")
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
Outcome evaluate(const DiffInputs& inputs, Naming naming) {
    StrictCheck strict = checkInputsStrictly(inputs);
    Outcome outcome{std::move(strict.check), {}};
    if (strict.fault != NumberFault::None) {
        const DiffFieldInfo& field = fieldInfo(*outcome.check.focus);
        outcome.check.message = std::string(naming == Naming::Option ? field.option : field.name) +
                                " '" + echoed(inputs.text(field.field)) + "' " +
                                std::string(describe(strict.fault));
    }
    if (outcome.check.accepted) {
        outcome.results = computeResults(inputs.test, inputs.program, outcome.check.values);
    }
    return outcome;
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
        std::string& text = parsed.inputs.text(field->field);
        text = takeValue(args, i, field->option);
        trim(text);
        parsed.valuesGiven = true;
    }
    if (parsed.csv && (parsed.valuesGiven || parsed.json)) {
        throw UsageError{"--csv takes its requests from the file alone"};
    }
    return parsed;
}

int runSingle(const Arguments& arguments, std::ostream& out, std::ostream& err) {
    const Outcome outcome = evaluate(arguments.inputs, Naming::Option);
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

int runBatch(std::istream& in, std::ostream& out) {
    const std::vector<std::string_view>& columns = inputColumns();
    CsvReader reader(in);
    std::vector<std::string> header;
    if (!reader.next(header)) {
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

    std::string row;
    for (std::string_view column : columns) {
        row += column;
        row += ',';
    }
    for (const ShownResult& result : kResultColumns) {
        row += result.name;
        row += "Text,";
    }
    row += "Warn,message\n";
    if (!put(out, row)) {
        return kAllAccepted;  // the caller reports the failed write
    }

    int status = kAllAccepted;
    std::vector<std::string> record;
    // The texts of a row as given, in input-column order: the names, then the entry texts.
    std::vector<std::string> cells(columns.size());
    DiffInputs inputs;  // the request: the entry texts without their surrounding blanks
    while (reader.next(record)) {
        if (record.size() == 1 && trimmed(record[0]).empty()) {
            continue;  // a blank line
        }
        for (std::string& cell : cells) {
            cell.clear();
        }
        for (std::size_t i = 0; i < record.size() && i < header.size(); ++i) {
            cells[columnOf[i]].swap(record[i]);
        }

        Outcome outcome;
        const std::string line = "line " + std::to_string(reader.line()) + ": ";
        const auto test = parseTest(cells[0]);
        const auto program = parseProgram(cells[1]);
        if (!reader.error().empty()) {
            outcome.check.message = reader.error();
        } else if (record.size() > header.size()) {
            outcome.check.message = line + "the row has more fields than the header";
        } else if (!test) {
            outcome.check.message = line + unknownTest(cells[0]);
        } else if (!program) {
            outcome.check.message = line + unknownProgram(cells[1]);
        } else {
            inputs.test = *test;
            inputs.program = *program;
            for (std::size_t f = 0; f < std::size(kDiffFields); ++f) {
                std::string& text = inputs.text(kDiffFields[f].field);
                text.assign(cells[f + 2]);
                trim(text);
            }
            outcome = evaluate(inputs, Naming::Column);
            if (!outcome.check.accepted) {
                outcome.check.message.insert(0, line);
            }
        }

        row.clear();
        for (const std::string& cell : cells) {
            appendField(row, cell);
        }
        for (const ShownResult& result : kResultColumns) {
            appendField(row, outcome.results.*result.text);
        }
        row += outcome.results.Warn ? "true," : "false,";
        if (!outcome.check.message.empty()) {
            row += csvField(outcome.check.message);
        }
        row += '\n';
        if (!put(out, row)) {
            return status;  // the caller reports the failed write
        }
        if (!outcome.check.accepted) {
            status = kRefused;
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

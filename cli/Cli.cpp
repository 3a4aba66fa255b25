#include "Cli.h"

#include <algorithm>
#include <array>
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

constexpr std::string_view kUsage =
    "Usage: nestry-cli --test ml|sb [--program eqs|mplus|lisrel]\n"
    "                  --baseline-chisq T --baseline-df T --nested-chisq T --nested-df T\n"
    "                  [--baseline-sb T] [--nested-sb T] [--baseline-ntwls T] [--nested-ntwls T]\n"
    "                  [--json]\n"
    "       nestry-cli --csv FILE|-\n"
    "       nestry-cli --help | --version\n";

constexpr std::string_view kHelp =
    "\n"
    "Chi-square difference test between a baseline model and a more restricted nested model.\n"
    "Each value is taken as the text an SEM program printed; the checks and messages are those\n"
    "of the Nestry window. --program is needed for the Satorra-Bentler test (sb): EQS and Mplus\n"
    "scale with the ML chi-squares, LISREL with the NTWLS chi-squares (--baseline-ntwls,\n"
    "--nested-ntwls).\n"
    "\n"
    "--json   print one JSON object with every result (non-finite numbers as null)\n"
    "--csv    one request per row; the header names the columns\n"
    "         test,program,BCHI,BDF,NCHI,NDF,BSBCHI,NSBCHI,NTWLSB,NTWLSN\n"
    "         A malformed row, or one longer than 65536 bytes, is reported with its line in\n"
    "         the message column, and reading goes on with the next line.\n"
    "A value that begins with two hyphens goes after an equals sign (option=value).\n"
    "\n"
    "Exit status: 0 all requests accepted, 1 a request refused or a row malformed, 2 usage\n"
    "error or unreadable input, 3 the results could not be written.\n";

constexpr std::string_view kWarning = "Warning: Negative chi-square difference";

// Command-line option of each entry text.
constexpr std::array<std::pair<std::string_view, DiffField>, 8> kValueOptions = {{
    {"--baseline-chisq", DiffField::BCHI},
    {"--baseline-df", DiffField::BDF},
    {"--nested-chisq", DiffField::NCHI},
    {"--nested-df", DiffField::NDF},
    {"--baseline-sb", DiffField::BSBCHI},
    {"--nested-sb", DiffField::NSBCHI},
    {"--baseline-ntwls", DiffField::NTWLSB},
    {"--nested-ntwls", DiffField::NTWLSN},
}};

constexpr std::string_view kResultColumns =
    "RCHIText,RDFText,RPText,BSText,NSText,RSBCHIText,Warn,message";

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

// Spreadsheets and hand-written files put blanks around names.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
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

// An input text as a message may repeat it: at most kEchoBytes, cut at a character boundary,
// with control characters shown as '?' so that a message cannot work the terminal.
constexpr std::size_t kEchoBytes = 32;

std::string echoed(std::string_view text) {
    std::size_t length = text.size();
    if (length > kEchoBytes) {
        length = kEchoBytes;
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
            --length;  // not inside a UTF-8 sequence
        }
    }
    std::string result(text.substr(0, length));
    for (char& c : result) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = '?';
        }
    }
    if (length < text.size()) {
        result += "...";
    }
    return result;
}

std::string unknownTest(std::string_view name) {
    return "unknown test '" + echoed(name) + "' (use ml or sb)";
}

std::string unknownProgram(std::string_view name) {
    return "unknown program '" + echoed(name) + "' (use eqs, mplus or lisrel)";
}

struct Outcome {
    DiffCheck check;
    DiffResults results;
};

Outcome evaluate(const DiffInputs& inputs) {
    Outcome outcome{checkInputs(inputs), {}};
    if (outcome.check.accepted) {
        outcome.results = computeResults(inputs.test, inputs.program, outcome.check.values);
    }
    return outcome;
}

// The results the window shows for the test, labelled as it labels them, in its order.
std::vector<std::pair<std::string_view, const std::string*>> shownResults(TestType test,
                                                                          const DiffResults& r) {
    if (test == TestType::SB) {
        return {{"ML Diff", &r.RCHIText},
                {"df Diff", &r.RDFText},
                {"Baseline ML Scale factor", &r.BSText},
                {"Nested ML Scale factor", &r.NSText},
                {"SB Diff", &r.RSBCHIText},
                {"Probability", &r.RPText}};
    }
    return {{"ML Diff", &r.RCHIText}, {"df Diff", &r.RDFText}, {"Probability", &r.RPText}};
}

// Writes text; false when the stream has failed. errno is cleared first, so that after a
// failure it names the cause, if the stream's writes set it.
bool put(std::ostream& out, std::string_view text) {
    errno = 0;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return static_cast<bool>(out);
}

void writePlain(std::ostream& out, TestType test, const DiffResults& results) {
    const auto rows = shownResults(test, results);
    std::size_t width = 0;
    for (const auto& [label, text] : rows) {
        width = std::max(width, label.size());
    }
    std::string lines;
    for (const auto& [label, text] : rows) {
        lines += label;
        lines.append(width + 2 - label.size(), ' ');
        lines += *text;
        lines += '\n';
    }
    if (results.Warn) {
        lines += kWarning;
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
                 ", \"RSBCHI\": " + jsonNumber(r.RSBCHI) + ", \"RP\": " + jsonNumber(r.RP) +
                 ", \"Warn\": " + (r.Warn ? "true" : "false") + ", \"RCHIText\": " +
                 jsonString(r.RCHIText) + ", \"RDFText\": " + jsonString(r.RDFText) +
                 ", \"BSText\": " + jsonString(r.BSText) + ", \"NSText\": " + jsonString(r.NSText) +
                 ", \"RSBCHIText\": " + jsonString(r.RSBCHIText) +
                 ", \"RPText\": " + jsonString(r.RPText) + "}\n");
}

// Messages may already end in their line break; end the report with exactly one.
void writeMessage(std::ostream& err, std::string_view message) {
    err << message;
    if (message.empty() || message.back() != '\n') {
        err << '\n';
    }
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
        const auto option = std::find_if(kValueOptions.begin(), kValueOptions.end(),
                                         [arg](const auto& o) { return isOption(arg, o.first); });
        if (option == kValueOptions.end()) {
            throw UsageError{"unknown argument '" + echoed(arg) + "'"};
        }
        once(option->first);
        parsed.inputs.text(option->second) = takeValue(args, i, option->first);
        parsed.valuesGiven = true;
    }
    if (parsed.csv && (parsed.valuesGiven || parsed.json)) {
        throw UsageError{"--csv takes its requests from the file alone"};
    }
    return parsed;
}

int runSingle(const Arguments& arguments, std::ostream& out, std::ostream& err) {
    const Outcome outcome = evaluate(arguments.inputs);
    if (arguments.json) {
        writeJson(out, arguments.inputs, outcome);
    } else if (outcome.check.accepted) {
        writePlain(out, arguments.inputs.test, outcome.results);
    }
    if (!outcome.check.accepted) {
        writeMessage(err, outcome.check.message);
        return kRefused;
    }
    return kAllAccepted;
}

// Input columns of a batch, in the order they are echoed.
constexpr std::array<std::string_view, 10> kInputColumns = {
    "test", "program", "BCHI", "BDF", "NCHI", "NDF", "BSBCHI", "NSBCHI", "NTWLSB", "NTWLSN"};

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
    std::vector<bool> present(kInputColumns.size(), false);
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string_view name = trimmed(header[i]);
        const auto column = std::find(kInputColumns.begin(), kInputColumns.end(), name);
        if (column == kInputColumns.end()) {
            throw UsageError{"unknown CSV column '" + echoed(header[i]) + "'"};
        }
        columnOf[i] = static_cast<std::size_t>(column - kInputColumns.begin());
        if (present[columnOf[i]]) {
            throw UsageError{"CSV column '" + echoed(name) + "' given twice"};
        }
        present[columnOf[i]] = true;
    }

    std::string row;
    for (std::size_t c = 0; c < kInputColumns.size(); ++c) {
        row += kInputColumns[c];
        row += ',';
    }
    row += kResultColumns;
    row += '\n';
    if (!put(out, row)) {
        return kAllAccepted;  // the caller reports the failed write
    }

    int status = kAllAccepted;
    std::vector<std::string> record;
    // The texts of a row, in input-column order: the names, then the request's own texts.
    std::string testName;
    std::string programName;
    DiffInputs inputs;
    std::array<std::string*, kInputColumns.size()> cells{&testName, &programName};
    for (std::size_t f = 0; f < std::size(kAllDiffFields); ++f) {
        cells[f + 2] = &inputs.text(kAllDiffFields[f]);
    }
    while (reader.next(record)) {
        if (record.size() == 1 && record[0].empty()) {
            continue;  // blank line
        }
        for (std::string* cell : cells) {
            cell->clear();
        }
        for (std::size_t i = 0; i < record.size() && i < header.size(); ++i) {
            cells[columnOf[i]]->swap(record[i]);
        }

        Outcome outcome;
        const auto test = parseTest(testName);
        const auto program = parseProgram(programName);
        if (!reader.error().empty()) {
            outcome.check.message = reader.error();
        } else if (record.size() > header.size()) {
            outcome.check.message = "line " + std::to_string(reader.line()) +
                                    ": the row has more fields than the header";
        } else if (!test) {
            outcome.check.message = unknownTest(testName);
        } else if (!program) {
            outcome.check.message = unknownProgram(programName);
        } else {
            inputs.test = *test;
            inputs.program = *program;
            outcome = evaluate(inputs);
        }

        row.clear();
        for (const std::string* cell : cells) {
            appendField(row, *cell);
        }
        const DiffResults& r = outcome.results;
        for (const std::string* text :
             {&r.RCHIText, &r.RDFText, &r.RPText, &r.BSText, &r.NSText, &r.RSBCHIText}) {
            appendField(row, *text);
        }
        row += r.Warn ? "true," : "false,";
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
        put(out, std::string(kUsage) + std::string(kHelp));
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
        err << "nestry-cli: " << error.message << '\n' << kUsage;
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

#include "Cli.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <istream>
#include <map>
#include <optional>
#include <ostream>
#include <string_view>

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
    "\n"
    "Exit status: 0 all requests accepted, 1 a request refused, 2 usage error.\n";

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

std::string lowered(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// An empty name is no choice, as in the window before a radio button is selected.
std::optional<TestType> parseTest(std::string_view name) {
    const std::string n = lowered(name);
    if (n.empty())
        return TestType::None;
    if (n == "ml")
        return TestType::ML;
    if (n == "sb")
        return TestType::SB;
    return std::nullopt;
}

std::optional<SemProgram> parseProgram(std::string_view name) {
    const std::string n = lowered(name);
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

std::string unknownTest(std::string_view name) {
    return "unknown test '" + std::string(name) + "' (use ml or sb)";
}

std::string unknownProgram(std::string_view name) {
    return "unknown program '" + std::string(name) + "' (use eqs, mplus or lisrel)";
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

void writePlain(std::ostream& out, TestType test, const DiffResults& results) {
    const auto rows = shownResults(test, results);
    std::size_t width = 0;
    for (const auto& [label, text] : rows) {
        width = std::max(width, label.size());
    }
    for (const auto& [label, text] : rows) {
        out << std::left << std::setw(static_cast<int>(width + 2)) << label << *text << '\n';
    }
    if (results.Warn) {
        out << kWarning << '\n';
    }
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
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", c);
                    json += escape;
                } else {
                    json += c;
                }
        }
    }
    return json + '"';
}

// Shortest text that reads back as the same double; JSON has no infinities or NaN.
std::string jsonNumber(double value) {
    if (!std::isfinite(value)) {
        return "null";
    }
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

void writeJson(std::ostream& out, const DiffInputs& inputs, const Outcome& outcome) {
    if (!outcome.check.accepted) {
        const auto& focus = outcome.check.focus;
        out << "{\"accepted\": false, \"message\": " << jsonString(outcome.check.message)
            << ", \"focus\": " << (focus ? jsonString(toString(*focus)) : "null") << "}\n";
        return;
    }
    const DiffResults& r = outcome.results;
    out << "{\"accepted\": true, \"test\": " << jsonString(toString(inputs.test))
        << ", \"program\": " << jsonString(toString(inputs.program))
        << ", \"RCHI\": " << jsonNumber(r.RCHI) << ", \"RDF\": " << r.RDF
        << ", \"BS\": " << jsonNumber(r.BS) << ", \"NS\": " << jsonNumber(r.NS)
        << ", \"RSBCHI\": " << jsonNumber(r.RSBCHI) << ", \"RP\": " << jsonNumber(r.RP)
        << ", \"Warn\": " << (r.Warn ? "true" : "false")
        << ", \"RCHIText\": " << jsonString(r.RCHIText)
        << ", \"RDFText\": " << jsonString(r.RDFText) << ", \"BSText\": " << jsonString(r.BSText)
        << ", \"NSText\": " << jsonString(r.NSText)
        << ", \"RSBCHIText\": " << jsonString(r.RSBCHIText)
        << ", \"RPText\": " << jsonString(r.RPText) << "}\n";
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

// Splits "--name=value" and "--name value"; returns the value of the option at args[i].
std::string takeValue(const std::vector<std::string>& args, std::size_t& i, std::string_view name) {
    const std::string& arg = args[i];
    if (arg.size() > name.size() && arg[name.size()] == '=') {
        return arg.substr(name.size() + 1);
    }
    if (i + 1 >= args.size()) {
        throw UsageError{std::string(name) + " needs a value"};
    }
    return args[++i];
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
            throw UsageError{"unknown argument '" + std::string(arg) + "'"};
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

int runBatch(std::istream& in, std::ostream& out) {
    CsvReader reader(in);
    std::vector<std::string> header;
    if (!reader.next(header)) {
        throw UsageError{"the CSV input has no header row"};
    }
    std::vector<std::size_t> columnOf(header.size());  // header position -> input column
    std::vector<bool> present(kInputColumns.size(), false);
    for (std::size_t i = 0; i < header.size(); ++i) {
        const auto column = std::find(kInputColumns.begin(), kInputColumns.end(), header[i]);
        if (column == kInputColumns.end()) {
            throw UsageError{"unknown CSV column '" + header[i] + "'"};
        }
        columnOf[i] = static_cast<std::size_t>(column - kInputColumns.begin());
        if (present[columnOf[i]]) {
            throw UsageError{"CSV column '" + header[i] + "' given twice"};
        }
        present[columnOf[i]] = true;
    }

    for (std::size_t c = 0; c < kInputColumns.size(); ++c) {
        out << (c ? "," : "") << kInputColumns[c];
    }
    out << ',' << kResultColumns << '\n';

    int status = kAllAccepted;
    std::vector<std::string> record;
    std::array<std::string, kInputColumns.size()> cells;
    while (reader.next(record)) {
        if (record.size() == 1 && record[0].empty()) {
            continue;  // blank line
        }
        cells.fill({});
        for (std::size_t i = 0; i < record.size() && i < header.size(); ++i) {
            cells[columnOf[i]] = std::move(record[i]);
        }

        Outcome outcome;
        DiffInputs inputs;
        const auto test = parseTest(cells[0]);
        const auto program = parseProgram(cells[1]);
        if (record.size() > header.size()) {
            outcome.check.message = "the row has more fields than the header";
        } else if (!test) {
            outcome.check.message = unknownTest(cells[0]);
        } else if (!program) {
            outcome.check.message = unknownProgram(cells[1]);
        } else {
            inputs.test = *test;
            inputs.program = *program;
            for (std::size_t f = 0; f < std::size(kAllDiffFields); ++f) {
                inputs.text(kAllDiffFields[f]) = cells[f + 2];
            }
            outcome = evaluate(inputs);
        }

        for (const std::string& cell : cells) {
            out << csvField(cell) << ',';
        }
        const DiffResults& r = outcome.results;
        for (const std::string* text :
             {&r.RCHIText, &r.RDFText, &r.RPText, &r.BSText, &r.NSText, &r.RSBCHIText}) {
            out << csvField(*text) << ',';
        }
        out << (r.Warn ? "true" : "false") << ',' << csvField(outcome.check.message) << '\n';
        if (!outcome.check.accepted) {
            status = kRefused;
        }
    }
    return status;
}

}  // namespace

int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err) {
    if (std::find(args.begin(), args.end(), "--help") != args.end() ||
        std::find(args.begin(), args.end(), "-h") != args.end()) {
        out << kUsage << kHelp;
        return kAllAccepted;
    }
    if (std::find(args.begin(), args.end(), "--version") != args.end()) {
        out << "nestry-cli " << kVersion << '\n';
        return kAllAccepted;
    }
    try {
        const Arguments arguments = parseArguments(args);
        if (!arguments.csv) {
            if (!arguments.valuesGiven) {
                throw UsageError{"no request given"};
            }
            return runSingle(arguments, out, err);
        }
        if (*arguments.csv == "-") {
            return runBatch(in, out);
        }
        std::ifstream file(*arguments.csv, std::ios::binary);
        if (!file) {
            throw UsageError{"cannot open '" + *arguments.csv + "'"};
        }
        return runBatch(file, out);
    } catch (const UsageError& error) {
        err << "nestry-cli: " << error.message << '\n' << kUsage;
        return kUsageError;
    }
}

}  // namespace nestry::cli

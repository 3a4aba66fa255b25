// The command line's option parser and what it runs, in process.
//
// Input: the arguments, separated by NUL bytes. Standard input holds a small valid batch.
// Arguments that would have nestry-cli open a file are left out of the run: the fuzzer must
// not read the machine's files and devices.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Cli.h"
#include "Invariants.h"
#include "Version.h"

using nestry::fuzz::require;

namespace {

constexpr std::string_view kValueOptions[] = {
    "--test",      "--program",     "--baseline-chisq", "--baseline-df",    "--nested-chisq",
    "--nested-df", "--baseline-sb", "--nested-sb",      "--baseline-ntwls", "--nested-ntwls",
    "--csv"};

bool isValueOption(std::string_view arg) {
    return std::find(std::begin(kValueOptions), std::end(kValueOptions), arg) !=
           std::end(kValueOptions);
}

bool looksLikeOption(std::string_view arg) {
    return arg.starts_with("--") || arg == "-h";
}

// An argument list that could name a file for --csv, other than "-".
bool namesAFile(const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i].starts_with("--csv=") && args[i] != "--csv=-") {
            return true;
        }
        if (args[i] == "--csv" && i + 1 < args.size() && args[i + 1] != "-" &&
            !looksLikeOption(args[i + 1])) {
            return true;
        }
    }
    return false;
}

bool has(const std::vector<std::string>& args, std::string_view arg) {
    return std::find(args.begin(), args.end(), arg) != args.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty() && args.size() < 32) {
        const std::size_t end = rest.find('\0');
        args.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    if (namesAFile(args)) {
        return 0;
    }

    std::istringstream in(
        "test,program,BCHI,BDF,NCHI,NDF,BSBCHI,NSBCHI\nsb,eqs,100,50,130,55,80,100\n");
    std::ostringstream out;
    std::ostringstream err;
    const double start = nestry::fuzz::threadSeconds();
    const int status = nestry::cli::run(args, in, out, err);
    nestry::fuzz::checkBoundedWork(start, 0.25, "a command line took more than 0.25 s");

    require(status >= 0 && status <= 2, "exit status outside 0 to 2", std::to_string(status));
    const bool help = has(args, "--help") || has(args, "-h");
    if (help) {
        require(status == 0 && out.str().starts_with("Usage: nestry-cli"), "help not given");
        return 0;
    }
    if (has(args, "--version")) {
        require(status == 0 && out.str() == "nestry-cli " + std::string(nestry::kVersion) + "\n",
                "version not given");
        return 0;
    }
    // A separate value that is itself an option is a usage error.
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (isValueOption(args[i]) && looksLikeOption(args[i + 1])) {
            require(status == 2, "an option taken as a value", args[i] + " " + args[i + 1]);
        }
    }
    switch (status) {
        case 2:
            require(out.str().empty(), "a usage error with output", out.str());
            require(err.str().starts_with("nestry-cli: ") &&
                        err.str().find("\nUsage: nestry-cli") != std::string::npos,
                    "a usage error without its message and usage", err.str());
            require(err.str().find('\n') < 200, "a usage message repeats an argument whole",
                    err.str());
            break;
        case 1:
            if (!has(args, "--csv")) {
                std::string message = err.str();
                require(!message.empty() && message.back() == '\n', "a refusal without its end");
                require(nestry::fuzz::isRefusal(message) ||
                            nestry::fuzz::isRefusal(message.substr(0, message.size() - 1)),
                        "a refusal that is none of the 14", message);
            }
            break;
        default:
            require(err.str().empty(), "an accepted request wrote to standard error", err.str());
            require(!out.str().empty(), "an accepted request wrote nothing");
            if (has(args, "--json")) {
                const std::string json = out.str();
                const std::size_t rdf = json.find("\"RDF\": ");
                require(rdf != std::string::npos, "JSON without RDF", json);
                const std::size_t end = json.find(',', rdf);
                const std::string digits = json.substr(rdf + 7, end - rdf - 7);
                require(
                    !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos,
                    "RDF in JSON is not a plain integer", digits);
            }
    }
    return 0;
}

// nestry-cli --csv on a million Satorra-Bentler requests: the rows a second of each stage of a
// row in process (one thread), and the program beside R with data.table doing the same job
// (batch.R), A B A B, with their outputs compared byte for byte. Not a timed test: it reports,
// and fails only when the outputs differ or a program fails. Without R or data.table the
// comparison is skipped (exit 77) and says why.
//
// Usage: nestry_batch_bench [--rows N] [--runs N] [--program PATH]
// 1000000 rows and 3 runs of each by default; PATH is another build of nestry-cli.

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Csv.h"
#include "DiffResults.h"
#include "FormatMask.h"
#include "Measure.h"
#include "ProbModule.h"

// Times the CSV batch job from two sides. requests() builds one text, which stages() works through
// in memory on one thread and main also saves to a scratch folder for the child programs. run()
// starts a program, waits for it and returns its wall and processor time, and sameBytes() compares
// the two output files after each pair of runs. main carries the outcome in one status: 0, 1 for a
// failure or a difference, or kSkipped when R cannot take part.
extern char** environ;

namespace {

using nestry::bench::loadAverage;
using nestry::bench::median;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kSkipped = 77;

// Requests as SEM programs print them: chi-squares with three decimals and their degrees of
// freedom, the three programs in turn, scaling factors from 1 to 1.6, and now and then a nested
// model scaled less than its baseline, whose scaled difference is negative.
std::string requests(int rows) {
    // The fixed seed, with a plain remainder instead of a standard distribution, whose results
    // differ between libraries, gives the same text for the same number of rows everywhere.
    std::mt19937_64 random(14);
    const auto below = [&random](std::uint64_t n) { return random() % n; };
    // Prints a count of thousandths as a decimal. Adding 1000 and dropping the first digit keeps
    // leading zeros: 12045 gives "12", then 1045 cut to "045", so 12.045.
    const auto thousandths = [](std::uint64_t n) {
        return std::to_string(n / 1000) + "." + std::to_string(1000 + n % 1000).substr(1);
    };
    std::string text =
        "test,program,BCHI,BDF,NCHI,NDF,BSBCHI,NSBCHI,NTWLSB,NTWLSN,M10CHI,M10SBCHI,M10NTWLS\n";
    const char* programs[] = {"eqs", "mplus", "lisrel"};
    for (int i = 0; i < rows; ++i) {
        const std::uint64_t bdf = 5 + below(300);
        const std::uint64_t ndf = bdf + 1 + below(12);
        // In thousandths, so the statistic lies between one and about three times its degrees of
        // freedom: 50 df give 50.000 to 150.999.
        const std::uint64_t bchi = bdf * 1000 + below(bdf * 2000 + 1000);
        const std::uint64_t nchi = bchi + 500 + below(60000);
        const std::uint64_t bScale = 1000 + below(600);
        // From 40 below the baseline's scale to 259 above it. The smallest value is 1000 - 40 =
        // 960, so the unsigned subtraction cannot wrap and the division below never meets zero.
        const std::uint64_t nScale = bScale + below(300) - 40;
        const bool lisrel = i % 3 == 2;
        text += "sb,";
        text += programs[i % 3];
        // The scaled statistics are whole-number divisions in thousandths: 100000 at a scale of
        // 1250 gives 80000, printed as 80.000.
        text += "," + thousandths(bchi) + "," + std::to_string(bdf) + "," + thousandths(nchi) +
                "," + std::to_string(ndf) + "," + thousandths(bchi * 1000 / bScale) + "," +
                thousandths(nchi * 1000 / nScale) + ",";
        if (lisrel) {
            text += thousandths(bchi * 104 / 100) + "," + thousandths(nchi * 105 / 100);
        } else {
            // With the comma already written after NSBCHI, this leaves NTWLSB and NTWLSN empty but
            // present, so every row has the 13 fields of the header.
            text += ",";
        }
        text += ",,,\n";  // M10's values belong to the 2010 test alone
    }
    return text;
}

double secondsOf(const std::function<void()>& work) {
    const Clock::time_point start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The stages of a row, each over all rows on one thread, chunk by chunk as nestry-cli goes.
void stages(const std::string& input, const fs::path& scratch) {
    constexpr std::size_t kChunk = 4096;
    double reading = 0, parsing = 0, probability = 0, formatting = 0, writing = 0;
    std::size_t rows = 0;

    // Reading gets a pass of its own, timed as a whole. The second pass below reads the same text
    // again outside the clock, only to feed the other stages.
    reading = secondsOf([&] {
        std::istringstream in(input);
        nestry::cli::CsvReader reader(in);
        std::vector<std::string> record;
        while (reader.next(record)) {
            ++rows;
        }
    });
    --rows;  // the header

    std::istringstream in(input);
    nestry::cli::CsvReader reader(in);
    std::vector<std::vector<std::string>> chunk(kChunk);
    // Takes the header out of the way; the first data record then overwrites chunk[0].
    reader.next(chunk[0]);  // the header
    std::ofstream out(scratch / "stages.csv", std::ios::binary);
    std::vector<nestry::DiffInputs> inputs(kChunk);
    std::vector<nestry::StrictCheck> checks(kChunk);
    std::vector<nestry::DiffResults> results(kChunk);
    std::vector<double> tails(kChunk);
    // The masks are split at compile time, so that work is not part of the formatting figure.
    constexpr nestry::MaskParts kChi = nestry::partsOf(nestry::kChiSquareMask);
    constexpr nestry::MaskParts kScale = nestry::partsOf(nestry::kScaleFactorMask);
    constexpr nestry::MaskParts kTail = nestry::partsOf(nestry::kProbabilityMask);
    for (;;) {
        std::size_t count = 0;
        // The count is tested first, so that a full chunk does not read one more record and lose
        // it. The last chunk may be short: 1000000 rows make 244 full chunks and one of 576.
        while (count < kChunk && reader.next(chunk[count])) {
            ++count;
        }
        if (count == 0) {
            break;
        }
        parsing += secondsOf([&] {
            for (std::size_t r = 0; r < count; ++r) {
                nestry::DiffInputs& request = inputs[r];
                request.test = nestry::TestType::SB;
                request.program = chunk[r][1] == "lisrel" ? nestry::SemProgram::LISREL
                                  : chunk[r][1] == "eqs"  ? nestry::SemProgram::EQS
                                                          : nestry::SemProgram::Mplus;
                // Columns 0 and 1 are test and program, so field f comes from column f + 2. The
                // order of kDiffFields must therefore match the header that requests() writes.
                for (std::size_t f = 0; f < std::size(nestry::kDiffFields); ++f) {
                    request.text(nestry::kDiffFields[f].field) = chunk[r][f + 2];
                }
                checks[r] = nestry::checkInputsStrictly(request);
            }
        });
        // Computed outside the clock: the later stages need these results, but the time is in none
        // of the figures reported.
        for (std::size_t r = 0; r < count; ++r) {
            results[r] =
                nestry::computeResults(inputs[r].test, inputs[r].program, checks[r].check.values);
        }
        probability += secondsOf([&] {
            for (std::size_t r = 0; r < count; ++r) {
                tails[r] = nestry::ProbModule::x2prob(results[r].RSBCHI, results[r].RDF);
            }
        });
        formatting += secondsOf([&] {
            for (std::size_t r = 0; r < count; ++r) {
                const nestry::DiffResults& result = results[r];
                results[r].RCHIText = nestry::formatMask(result.RCHI, kChi);
                results[r].RDFText = nestry::formatMask(result.RDF, nestry::kDfMask);
                results[r].RPText = nestry::formatMask(tails[r], kTail);
                results[r].BSText = nestry::formatMask(result.BS, kScale);
                results[r].NSText = nestry::formatMask(result.NS, kScale);
                results[r].RSBCHIText = nestry::formatMask(result.RSBCHI, kChi);
            }
        });
        // Composes the whole chunk in one string and hands it over in a single write, so the
        // figure covers escaping, joining and the stream together.
        writing += secondsOf([&] {
            std::string text;
            for (std::size_t r = 0; r < count; ++r) {
                for (const std::string& field : chunk[r]) {
                    text += nestry::cli::csvField(field);
                    text += ',';
                }
                // Seven columns, though only six texts were formatted above; M10SText goes out as
                // computeResults left it.
                for (const std::string* result :
                     {&results[r].RCHIText, &results[r].RDFText, &results[r].RPText,
                      &results[r].BSText, &results[r].NSText, &results[r].M10SText,
                      &results[r].RSBCHIText}) {
                    text += *result;
                    text += ',';
                }
                // The comma before the line end leaves an empty last column.
                text += results[r].Warn ? "true,\n" : "false,\n";
            }
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
        });
    }
    out.flush();
    const auto rate = [rows](const char* stage, double seconds) {
        std::printf("  %-44s %12.0f\n", stage, static_cast<double>(rows) / seconds);
    };
    std::printf("Stages in process, one thread, rows a second:\n");
    rate("reading (CSV records)", reading);
    rate("parsing (numbers read strictly, the rules)", parsing);
    rate("probability (x2prob)", probability);
    rate("formatting (the six result texts)", formatting);
    rate("writing (rows composed and written to a file)", writing);
}

struct Run {
    // Wall time from just before the start to the end of the wait; it stays exactly 0 when the
    // command could not be started, which rMissing() relies on.
    double seconds = 0;
    double cpu = 0;  // user and system
    bool ok = false;
};

// Runs the command (found on PATH) with its standard output going to the file, if any.
Run run(const std::vector<std::string>& command, const std::optional<fs::path>& output) {
    // The pointers refer to the strings in command, which must stay unchanged until the spawn; the
    // command must have at least one word, since argv[0] names the program.
    std::vector<char*> argv;
    for (const std::string& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output) {
        // Truncating matters because each run reuses the same file, and a longer earlier output
        // would otherwise leave its tail behind.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output->c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    // Error messages are dropped, so a failure shows only in the exit status.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    Run result;
    if (failed) {
        return result;
    }
    int status = 0;
    rusage usage{};
    // wait4 gives the resource use of this child alone, where getrusage with RUSAGE_CHILDREN would
    // add up all the runs so far.
    wait4(pid, &status, 0, &usage);
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    result.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    // The exit code means something only after a normal exit; a program ended by a signal counts
    // as failed.
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

// Compares in blocks of 64 KiB. A short last block ends the loop only after it has been compared:
// 70000 bytes are read as 65536 and then 4464.
bool sameBytes(const fs::path& a, const fs::path& b) {
    std::ifstream x(a, std::ios::binary);
    std::ifstream y(b, std::ios::binary);
    std::vector<char> p(1 << 16);
    std::vector<char> q(1 << 16);
    while (x && y) {
        x.read(p.data(), static_cast<std::streamsize>(p.size()));
        y.read(q.data(), static_cast<std::streamsize>(q.size()));
        // Unequal counts mean unequal lengths, and testing them first keeps the comparison within
        // the bytes just read.
        if (x.gcount() != y.gcount() || !std::equal(p.begin(), p.begin() + x.gcount(), q.begin())) {
            return false;
        }
    }
    // Both must have reached their end; a file that could not be opened never enters the loop and
    // has no end-of-file mark, so it counts as different.
    return x.eof() && y.eof();
}

// Why R cannot do the job here, or nothing when it can.
std::optional<std::string> rMissing() {
    const Run r = run({"Rscript", "-e",
                       "quit(status = if (requireNamespace('data.table', quietly = TRUE)) 0 "
                       "else 3)"},
                      std::nullopt);
    if (r.seconds == 0) {
        return "Rscript is not installed";
    }
    if (!r.ok) {
        return "R has no data.table";
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    int rows = 1000000;
    int runs = 3;
    std::string program = NESTRY_CLI;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rows") == 0 && i + 1 < argc) {
            // atoi gives 0 for text that is no number, which is raised to 1. The same floor on
            // runs ensures that median() has at least one value.
            rows = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--program") == 0 && i + 1 < argc) {
            program = argv[++i];
        } else {
            std::fprintf(stderr, "Usage: %s [--rows N] [--runs N] [--program PATH]\n", argv[0]);
            return 2;
        }
    }
    std::string folder = (fs::temp_directory_path() / "nestry-batch-XXXXXX").string();
    // mkdtemp replaces the X's in place, so folder holds the real name afterwards.
    if (!mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path scratch(folder);
    const fs::path input = scratch / "requests.csv";
    const std::string text = requests(rows);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // any program reads it.
    std::ofstream(input, std::ios::binary)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
    std::printf("nestry-cli --csv on %d SB requests (%.1f MB), %u cores\n", rows,
                static_cast<double>(text.size()) / 1e6, std::thread::hardware_concurrency());
    std::printf("load average %s\n", loadAverage().c_str());
    stages(text, scratch);

    int status = 0;
    if (const auto missing = rMissing()) {
        std::printf("Comparison with R skipped: %s\n", missing->c_str());
        status = kSkipped;
    } else {
        const fs::path ours = scratch / "nestry.csv";
        const fs::path theirs = scratch / "r.csv";
        std::vector<double> nestry, nestryCpu, r, rCpu;
        for (int i = 0; i < runs && status == 0; ++i) {
            const Run a = run({program, "--csv", input.string()}, ours);
            // nestry-cli writes to standard output, which run() sends to the file, while the R
            // script is given its output path as an argument.
            const Run b =
                run({"Rscript", NESTRY_BATCH_R, input.string(), theirs.string()}, std::nullopt);
            // When both fail, only nestry-cli is named. Either failure sets status to 1, which
            // ends the loop and skips the medians.
            if (!a.ok || !b.ok) {
                std::printf("%s failed\n", a.ok ? "Rscript" : "nestry-cli");
                status = 1;
            } else if (!sameBytes(ours, theirs)) {
                std::printf("The outputs differ: %s and %s\n", ours.c_str(), theirs.c_str());
                status = 1;
            }
            nestry.push_back(a.seconds);
            nestryCpu.push_back(a.cpu);
            r.push_back(b.seconds);
            rCpu.push_back(b.cpu);
        }
        if (status == 0) {
            std::printf(
                "Whole programs, %d runs each alternating, medians (load average now %s):\n", runs,
                loadAverage().c_str());
            const auto line = [rows](const char* name, const std::vector<double>& wall,
                                     const std::vector<double>& cpu) {
                std::printf("  %-24s %7.2f s %12.0f rows a second, %.2f s of processor time\n",
                            name, median(wall), rows / median(wall), median(cpu));
            };
            line("nestry-cli --csv", nestry, nestryCpu);
            line("R with data.table", r, rCpu);
            std::printf("  nestry-cli is %.1f times as fast; the outputs are the same bytes\n",
                        median(r) / median(nestry));
        }
    }
    // After a failure the folder stays, so that the files named in the message can be examined; a
    // success or a skip removes it.
    if (status != 1) {
        fs::remove_all(scratch);
    }
    return status;
}

// nestry-cli --csv on a million requests: the installed program from a file, from standard
// input redirected from the file and from a pipe, and the batch in process. items_per_second
// is rows a second; the aim is well over 500,000 for each.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>

#include "Cli.h"

namespace {

constexpr int kRows = 1000000;

// A million rows of the three kinds of request, written once per run and removed at its end.
class Requests {
  public:
    Requests() : path_(std::filesystem::temp_directory_path() / "nestry-cli-bench.csv") {
        std::ofstream out(path_, std::ios::binary);
        out << "test,program,BCHI,BDF,NCHI,NDF,BSBCHI,NSBCHI,NTWLSB,NTWLSN\n";
        for (int i = 0; i < kRows; ++i) {
            const int v = i % 1000;
            switch (i % 3) {
                case 0:
                    out << "ml,," << 100 + v << ".25,50," << 150 + v << ".5,57,,,,\n";
                    break;
                case 1:
                    out << "sb,eqs,100,50," << 130 + v % 50 << ".125,55,80,100,,\n";
                    break;
                default:
                    out << "sb,lisrel,100,50,130,55,80,100,105," << 120 + v % 40 << ".5\n";
            }
        }
    }
    ~Requests() { std::filesystem::remove(path_); }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

const Requests& requests() {
    static const Requests instance;
    return instance;
}

// Runs a shell command made of the program and the file; the shell's own start is a few
// milliseconds of the second or so a million rows take.
void BM_cli_process(benchmark::State& state, const char* redirection) {
    const std::string file = requests().path().string();
    std::string command = redirection;
    command.replace(command.find("FILE"), 4, file);
    command.replace(command.find("CLI"), 3, NESTRY_CLI);
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("nestry-cli failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK_CAPTURE(BM_cli_process, file, "'CLI' --csv 'FILE' >/dev/null")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_cli_process, standard_input, "'CLI' --csv - <'FILE' >/dev/null")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_cli_process, pipe, "cat 'FILE' | 'CLI' --csv - >/dev/null")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Takes whatever is written and keeps none of it.
class Discard : public std::streambuf {
  protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// The batch alone, from memory to nowhere.
void BM_cli_in_process(benchmark::State& state) {
    std::ifstream file(requests().path(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    const std::string input = text.str();
    for (auto _ : state) {
        std::istringstream in(input);
        Discard discard;
        std::ostream out(&discard);
        std::ostringstream err;
        benchmark::DoNotOptimize(nestry::cli::run({"--csv", "-"}, in, out, err));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_cli_in_process)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

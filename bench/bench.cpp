#include <benchmark/benchmark.h>

#include <boost/math/special_functions/gamma.hpp>

#include "DiffResults.h"
#include "ProbModule.h"

namespace {

constexpr std::int64_t kDf = 5;

// Statistics from 0.5 to 3000; the argument is twice the statistic.
void statistics(benchmark::internal::Benchmark* b) {
    for (int twice : {1, 10, 100, 1000, 2000, 4000, 6000}) {
        b->Arg(twice);
    }
}

void BM_x2prob(benchmark::State& state) {
    const double x = 0.5 * static_cast<double>(state.range(0));
    double arg = x;
    for (auto _ : state) {
        benchmark::DoNotOptimize(arg);
        benchmark::DoNotOptimize(nestry::ProbModule::x2prob(arg, kDf));
    }
    state.SetLabel("x=" + std::to_string(x));
}
BENCHMARK(BM_x2prob)->Apply(statistics);

void BM_boost_gamma_q(benchmark::State& state) {
    const double x = 0.5 * static_cast<double>(state.range(0));
    double arg = x;
    for (auto _ : state) {
        benchmark::DoNotOptimize(arg);
        benchmark::DoNotOptimize(boost::math::gamma_q(0.5 * kDf, 0.5 * arg));
    }
    state.SetLabel("x=" + std::to_string(x));
}
BENCHMARK(BM_boost_gamma_q)->Apply(statistics);

// One press of Calculate without the window: check, compute, format.
void BM_request(benchmark::State& state) {
    nestry::DiffInputs inputs;
    inputs.test = nestry::TestType::SB;
    inputs.program = nestry::SemProgram::LISREL;
    inputs.BCHI = "100";
    inputs.BDF = "50";
    inputs.NCHI = "130";
    inputs.NDF = "55";
    inputs.BSBCHI = "80";
    inputs.NSBCHI = "100";
    inputs.NTWLSB = "105";
    inputs.NTWLSN = "138";
    for (auto _ : state) {
        const nestry::DiffCheck check = nestry::checkInputs(inputs);
        benchmark::DoNotOptimize(nestry::computeResults(inputs.test, inputs.program, check.values));
    }
}
BENCHMARK(BM_request);

}  // namespace

BENCHMARK_MAIN();

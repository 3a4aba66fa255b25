#pragma once

#include <cstdint>

namespace nestry::ProbModule {

// Upper-tail probability of a chi-square variable with df degrees of freedom beyond x, the
// regularised upper incomplete gamma function Q(df / 2, x / 2), accurate to about 1e-12 relative
// (down to the smallest normal double) for every df and x, and capped at .9999. Callers that
// want a lower bound apply it themselves.
//
// Edges: a statistic of 0 (either sign) gives the cap. A NaN, negative or infinite statistic
// gives NaN, as does a negative df: there is no such tail. On 0 df the distribution sits at 0,
// so a positive statistic gives 0 and a statistic of 0 gives NaN.
//
// Pure: no state, no exceptions, no errno; every call does a bounded amount of work.
double x2prob(double x, std::int64_t df);

}  // namespace nestry::ProbModule

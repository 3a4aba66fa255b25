#pragma once

#include <cstdint>

namespace nestry::ProbModule {

// Upper-tail probability of a chi-square variable with df degrees of freedom beyond x,
// capped at .9999. Callers that want a lower bound apply it themselves.
double x2prob(double x, std::int64_t df);

}  // namespace nestry::ProbModule

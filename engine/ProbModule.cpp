#include "ProbModule.h"

#include <cmath>

namespace nestry::ProbModule {

namespace {

// ln Gamma(a + 1) from a six-term Lanczos-type series. The coefficients keep exactly these
// digits: the published results of the program were computed with them.
double lnGammaOfAPlusOne(double a) {
    const double t = a + 5.5;
    const double u = (a + 0.5) * std::log(t) - t;
    double s = 1.0;
    s += 76.18009173 / (a + 1.0);
    s += -86.50532033 / (a + 2.0);
    s += 24.01409822 / (a + 3.0);
    s += -1.231739516 / (a + 4.0);
    s += 0.00120858 / (a + 5.0);
    s += -5.364e-6 / (a + 6.0);
    return u + std::log(2.506628275 * s);
}

}  // namespace

double x2prob(double x, std::int64_t df) {
    constexpr double kCap = .9999;
    const double h = 0.5 * x;
    const double a = 0.5 * static_cast<double>(df);

    const double front = std::exp(((a * std::log(h)) - lnGammaOfAPlusOne(a)) - h);

    // A front factor that underflows to zero beyond the mean means the upper tail is smaller
    // than any double; skipping the series there would report the cap instead of ~0.
    if (front == 0.0 && h > a) {
        return 0.0;
    }

    // Power series of the lower regularized gamma P(a, h) = front * sum. A NaN front factor
    // still runs the series; a NaN ratio ends it.
    double sum = 0.0;
    if (front != 0.0) {
        double term = 1.0;
        double c = a;
        sum = 1.0;
        do {
            c += 1.0;
            term = (term * h) / c;
            sum += term;
        } while (term / sum > 1e-6);
    }

    const double q = 1.0 - sum * front;
    return q > kCap ? kCap : q;
}

}  // namespace nestry::ProbModule

#pragma once

// What the comparisons of bench/ share: the load they were measured under and the median.

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace nestry::bench {

// The load average over 1, 5 and 15 minutes, as uptime shows it.
inline std::string loadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace nestry::bench

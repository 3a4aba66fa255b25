#pragma once

// What must hold for any input, checked by every fuzz target. A broken invariant prints what
// broke and aborts, which libFuzzer reports as a crash with the input that caused it.

#include <time.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "DiffRequest.h"

namespace nestry::fuzz {

[[noreturn]] inline void broken(std::string_view what, std::string_view detail = {}) {
    std::fprintf(stderr, "invariant broken: %.*s [%.*s]\n", static_cast<int>(what.size()),
                 what.data(), static_cast<int>(detail.size()), detail.data());
    std::abort();
}

inline void require(bool holds, std::string_view what, std::string_view detail = {}) {
    if (!holds) {
        broken(what, detail);
    }
}

// A result text: "NaN", "Inf", "-Inf" or a point number of ASCII digits; never empty, never a
// comma, a grouping mark or any other character a locale might bring.
inline void checkResultText(std::string_view text) {
    require(!text.empty(), "result text is empty");
    if (text == "NaN" || text == "Inf" || text == "-Inf") {
        return;
    }
    std::string_view digits = text;
    if (digits.front() == '-') {
        digits.remove_prefix(1);
    }
    require(!digits.empty(), "result text is a lone minus", text);
    require(std::all_of(digits.begin(), digits.end(),
                        [](char c) { return (c >= '0' && c <= '9') || c == '.'; }),
            "result text has a character other than digits and the point", text);
    require(std::count(digits.begin(), digits.end(), '.') <= 1, "result text has two points", text);
    require(digits != ".", "result text is a lone point", text);
}

// The probability text: "NaN", or a point and one to four digits without a trailing zero,
// between .0001 and .9999.
inline void checkProbabilityText(std::string_view text) {
    if (text == "NaN") {
        return;
    }
    require(text.size() >= 2 && text.size() <= 5 && text.front() == '.',
            "probability text is not a point and up to four digits", text);
    const std::string_view digits = text.substr(1);
    require(std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }),
            "probability text has a character other than digits", text);
    require(digits.back() != '0', "probability text ends in a zero", text);
    require(digits.find_first_not_of('0') != std::string_view::npos,
            "probability text is below .0001", text);
}

// The fourteen refusals of the check, each with or without its line break as the rule says.
inline bool isRefusal(std::string_view message) {
    struct Refusal {
        std::string_view text;
        bool lineBreak;
    };
    static constexpr Refusal kRefusals[] = {
        {"Select either ML difference or SB difference test.", false},
        {"Select the SEM program used to compute chi-square values.", false},
        {"Please enter the ML chi-square value of the baseline model", true},
        {"Please enter the degrees of freedom for the baseline model", true},
        {"Please enter the ML chi-square value of the nested comparison model", true},
        {"Please enter the degrees of freedom for the nested comparison model", true},
        {"Nested chi-square must be larger than ML chi-square.", true},
        {"Nested degrees of freedom must be greater than ML degrees of freedom", true},
        {"Please enter the SB chi-square value of the baseline model", true},
        {"Please enter the SB chi-square value of the nested comparison model", true},
        {"Please enter the SB chi-square value of the baseline model", false},
        {"Please enter the SB chi-square value of the nested comparison model", false},
        {"Please enter the NTWLS chi-square value of the baseline model.", false},
        {"Please enter the NTWLS chi-square value of the nested comparison model.", false},
    };
    return std::any_of(std::begin(kRefusals), std::end(kRefusals), [&](const Refusal& r) {
        return message == std::string(r.text) + (r.lineBreak ? "\n" : "");
    });
}

// CPU time of this thread, which a busy machine does not inflate.
inline double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Fails when the work since the given start took more CPU time than the limit. A request takes
// microseconds (see bench/); the limits here are far above that, because AddressSanitizer now
// and then recycles its quarantine inside an allocation and charges tens of milliseconds to it.
// They catch work that grows without bound, which libFuzzer's own timeout would catch late.
inline void checkBoundedWork(double start, double limitSeconds, std::string_view what) {
    const double spent = threadSeconds() - start;
    require(spent <= limitSeconds, what, std::to_string(spent) + " s of CPU time");
}

inline std::optional<double> parseDouble(std::string_view text) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace nestry::fuzz

#pragma once

// What must hold for any input, checked by every fuzz target. A broken invariant prints what
// broke and aborts, which libFuzzer reports as a crash with the input that caused it.

#include <time.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "DiffRequest.h"
#include "DiffResults.h"
#include "FormatMask.h"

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

// The refusals of the check (the window's fourteen and the five of M10), each with or without
// its line break as the rule says; or, as the command line writes them, all without one.
inline bool isRefusal(std::string_view message, bool lineBreaks = true) {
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
        {"Please enter the ML chi-square value of the M10 model", true},
        {"Please enter the SB chi-square value of the M10 model", true},
        {"Please enter the SB chi-square value of the M10 model", false},
        {"Please enter the NTWLS chi-square value of the M10 model.", false},
        {kM10BelowBaseline, true},
    };
    // Compared without building strings: each allocation costs much under AddressSanitizer.
    return std::any_of(std::begin(kRefusals), std::end(kRefusals), [&](const Refusal& r) {
        if (r.lineBreak && lineBreaks) {
            return message.size() == r.text.size() + 1 && message.starts_with(r.text) &&
                   message.back() == '\n';
        }
        return message == r.text;
    });
}

// What follows the pieces at the start of the text, in order; nothing where they are not there.
inline std::optional<std::string_view> after(std::string_view text,
                                             std::initializer_list<std::string_view> pieces) {
    for (std::string_view piece : pieces) {
        if (!text.starts_with(piece)) {
            return std::nullopt;
        }
        text.remove_prefix(piece.size());
    }
    return text;
}

// A placed refusal's first word, the option or column it names, and the rest from the blank on.
// The name is taken once and compared whole: each comparison of texts that fails passes through
// libFuzzer's memcmp hook, which costs, and which would offer the mutator these messages' words
// as if the code under test had compared its input with them.
struct Named {
    std::string_view name;
    std::string_view rest;
};

inline std::optional<Named> named(std::string_view message) {
    const std::size_t blank = message.find(' ');
    if (blank == std::string_view::npos) {
        return std::nullopt;
    }
    return Named{message.substr(0, blank), message.substr(blank)};
}

// A refusal of a value for its form: "NAME 'TEXT' WHAT", NAME an option or a CSV column; a
// text with the other decimal mark or thousands separators says what it most likely is.
inline bool isFormRefusal(std::string_view message) {
    static constexpr std::string_view kFaults[] = {
        "' is not a number",
        "' is not a whole number",
        "' is out of range",
        "' is negative",
        "' is not a number with a decimal comma",
        "' is not a number with a decimal point",
        "' has a thousands separator: save the numbers without thousands separators",
        "' has a thousands separator: give the number without it",
        "' has a point before three digits, a thousands separator where numbers take the "
        "decimal comma: save the numbers without thousands separators",
        "' has a comma before three digits, a thousands separator where numbers take the "
        "decimal point: save the numbers without thousands separators",
        "' is not a number: give it with a decimal point"};
    const auto parts = named(message);
    if (!parts || !parts->rest.starts_with(" '")) {
        return false;
    }
    const bool field =
        std::any_of(std::begin(kDiffFields), std::end(kDiffFields), [&](const DiffFieldInfo& info) {
            return parts->name == info.option || parts->name == info.name;
        });
    const bool fault = std::any_of(std::begin(kFaults), std::end(kFaults),
                                   [&](std::string_view f) { return message.ends_with(f); });
    return field && fault;
}

// A refusal as the command line words it, naming the option or CSV column it concerns: a value
// of the wrong form, a missing one with the rule's sentence ("NCHI is missing: Please enter
// ..."), or two values out of order with both texts ("NCHI 90 is below BCHI 100").
inline bool isPlacedRefusal(std::string_view message) {
    if (isFormRefusal(message)) {
        return true;
    }
    const auto parts = named(message);
    if (!parts) {
        return false;
    }
    constexpr std::string_view kMissing = " is missing: ";
    const std::optional<std::string_view> sentence =
        parts->rest.starts_with(kMissing) ? std::optional(parts->rest.substr(kMissing.size()))
                                          : std::nullopt;
    for (std::string_view choice : {"test", "program", "--test", "--program"}) {
        if (sentence && parts->name == choice) {
            return isRefusal(*sentence, false) && sentence->starts_with("Select");
        }
    }
    struct Order {
        DiffField low, high;
        std::string_view relation, why;
    };
    static constexpr Order kOrders[] = {
        {DiffField::NCHI, DiffField::BCHI, " is below ", ""},
        {DiffField::NDF, DiffField::BDF, " is not above ", ""},
        {DiffField::M10CHI, DiffField::BCHI, " is below ", kM10BelowBaseline},
    };
    for (bool option : {true, false}) {
        const auto name = [option](DiffField field) {
            return option ? fieldInfo(field).option : fieldInfo(field).name;
        };
        for (const DiffFieldInfo& field : kDiffFields) {
            if (sentence && parts->name == name(field.field)) {
                return isRefusal(*sentence, false) && !sentence->starts_with("Select");
            }
        }
        for (const Order& order : kOrders) {
            // LOW x RELATION HIGH y, x and y numbers without blanks.
            if (parts->name != name(order.low)) {
                continue;
            }
            const std::string_view values = parts->rest.substr(1);
            const std::size_t blank = values.find(' ');
            const auto high = after(values.substr(std::min(blank, values.size())),
                                    {order.relation, name(order.high), " "});
            if (blank == 0 || !high || high->empty()) {
                continue;
            }
            // y, then for M10's rule the reason.
            const std::size_t end = high->find(order.why.empty() ? ' ' : ':');
            if (order.why.empty()) {
                return end == std::string_view::npos;
            }
            const auto tail = end == std::string_view::npos
                                  ? std::nullopt
                                  : after(high->substr(end), {": ", order.why});
            return tail && tail->empty() &&
                   high->substr(0, end).find(' ') == std::string_view::npos;
        }
    }
    return false;
}

// A message is one line. Each character is compared, not looked up in a set: find_first_of
// calls memchr for every character, and under ASan each call is checked.
inline void checkOneLine(std::string_view message) {
    require(
        std::none_of(message.begin(), message.end(), [](char c) { return c == '\r' || c == '\n'; }),
        "a message breaks its line", message);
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
    if (spent > limitSeconds) {
        broken(what, std::to_string(spent) + " s of CPU time");
    }
}

// Runs the work, and fails when it took more CPU time than the limit. The wall clock, read
// without a system call, decides nearly every run, for a thread's CPU time is never more; only
// a run that it finds slower runs again, as it does the same work each time, timed by the
// thread's CPU clock. Read around every run, that clock's system calls took a tenth of a
// batch's time.
template <class Work>
void checkBoundedWork(double limitSeconds, std::string_view what, const Work& work) {
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    work();
    timespec end{};
    clock_gettime(CLOCK_MONOTONIC, &end);
    const double wall = static_cast<double>(end.tv_sec - start.tv_sec) +
                        1e-9 * static_cast<double>(end.tv_nsec - start.tv_nsec);
    if (wall > limitSeconds) {
        const double cpu = threadSeconds();
        work();
        checkBoundedWork(cpu, limitSeconds, what);
    }
}

// The text without its leading and trailing blanks, compared one by one (see checkOneLine).
inline std::string_view trimmedBlanks(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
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

namespace nestry::fuzz {

inline constexpr std::size_t kFieldCount = std::size(kDiffFields);

// The result texts of the scale factors.
struct FactorTexts {
    std::string_view BS, NS, M10S;
};

// What an accepted request of the command line must have read: each value it uses is, with
// its blanks gone (and under the decimal comma with the comma for the point, and no point), a
// text that from_chars reads whole as a finite number not below 0, and the results come from
// exactly those numbers. texts holds the value of each field as given, program whether
// LISREL, EQS or Mplus scales a scaled test (None for ML).
inline void checkAcceptedNumbers(TestType test, SemProgram program,
                                 const std::string (&texts)[kFieldCount], std::string_view RCHIText,
                                 std::string_view RDFText, const FactorTexts& factors,
                                 char decimal = '.') {
    // A text the request reads, as from_chars would read it.
    const auto pointed = [&](DiffField field) {
        std::string text(trimmedBlanks(texts[static_cast<int>(field)]));
        if (decimal == ',') {
            require(text.find('.') == std::string::npos, "a point accepted under the decimal comma",
                    text);
            std::replace(text.begin(), text.end(), ',', '.');
        }
        return text;
    };
    const auto number = [&](DiffField field) {
        const std::string text = pointed(field);
        const auto value = parseDouble(text);
        require(value && std::isfinite(*value) && !(*value < 0),
                "an accepted value is no finite number of at least 0 as from_chars reads it", text);
        return *value == 0 ? 0.0 : *value;  // "-0" is read as zero, not minus zero
    };
    const double b = number(DiffField::BCHI);
    const double n = number(DiffField::NCHI);
    require(RCHIText == formatMask(n - b, kChiSquareMask),
            "the ML difference is not that of the numbers given", RCHIText);
    // Degrees of freedom: whole numbers; written as digits alone, their difference is exact.
    const double bdf = number(DiffField::BDF);
    const double ndf = number(DiffField::NDF);
    require(bdf == std::floor(bdf) && ndf == std::floor(ndf), "an accepted df is not whole");
    const std::string bdfText = pointed(DiffField::BDF);
    const std::string ndfText = pointed(DiffField::NDF);
    std::int64_t bdfExact = 0;
    std::int64_t ndfExact = 0;
    const auto exact = [](std::string_view text, std::int64_t& value) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        return error == std::errc{} && end == text.data() + text.size();
    };
    if (exact(bdfText, bdfExact) && exact(ndfText, ndfExact)) {
        require(RDFText == std::to_string(ndfExact - bdfExact),
                "the df difference is not exactly that of the df given", RDFText);
    }
    if (test != TestType::SB && test != TestType::SB2010) {
        require(factors.BS.empty() && factors.NS.empty() && factors.M10S.empty(),
                "an ML test with scale factors");
        return;
    }
    const bool lisrel = program == SemProgram::LISREL;
    // The 2010 test shows the baseline's factor when its SB chi-square is given.
    if (test == TestType::SB ||
        !trimmedBlanks(texts[static_cast<int>(DiffField::BSBCHI)]).empty()) {
        const double bs = (lisrel ? number(DiffField::NTWLSB) : b) / number(DiffField::BSBCHI);
        require(factors.BS == formatMask(bs, kScaleFactorMask), "the baseline scale factor",
                factors.BS);
    } else {
        require(factors.BS.empty(), "a baseline scale factor without its SB chi-square",
                factors.BS);
    }
    const double ns = (lisrel ? number(DiffField::NTWLSN) : n) / number(DiffField::NSBCHI);
    require(factors.NS == formatMask(ns, kScaleFactorMask), "the nested scale factor", factors.NS);
    if (test == TestType::SB) {
        require(factors.M10S.empty(), "the 2001 test with an M10 scale factor", factors.M10S);
        return;
    }
    const double m10s =
        number(lisrel ? DiffField::M10NTWLS : DiffField::M10CHI) / number(DiffField::M10SBCHI);
    require(factors.M10S == formatMask(m10s, kScaleFactorMask), "the M10 scale factor",
            factors.M10S);
}

}  // namespace nestry::fuzz

// Set-up shared by every fuzz target.

#include <locale>
#include <string>

namespace {

// A desktop locale that groups thousands with '.' and writes a decimal comma.
struct Grouping : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

}  // namespace

// The global C++ locale groups thousands while the targets run, so that any output made
// through a stream's locale would show in the texts they check.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::locale::global(std::locale(std::locale::classic(), new Grouping));
    return 0;
}

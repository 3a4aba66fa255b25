// Set-up shared by every fuzz target.

#include <locale>

#include "CsvRecords.h"

// The global C++ locale groups thousands while the targets run, so that any output made
// through a stream's locale would show in the texts they check.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::locale::global(nestry::cli::testing::groupingLocale());
    return 0;
}

#include <iostream>
#include <string>
#include <vector>

#include "Cli.h"

#ifdef _WIN32
#include <windows.h>  // before the headers that build on it

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#endif

namespace {

#ifdef _WIN32
// Windows starts a program with its command line in UTF-16; the command line's code, like
// Linux, takes UTF-8 (and its manifest makes UTF-8 the code page of the C library's file names).
std::vector<std::string> arguments(int, char**) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; wide && i < count; ++i) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string arg(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), size, nullptr, nullptr);
        args.push_back(std::move(arg));
    }
    LocalFree(wide);
    return args;
}

// The streams carry bytes, as on Linux: no CR added before LF on output, no CR LF folded and
// no end at Ctrl+Z on input. A console shows the UTF-8 that is written to it as such. Windows
// has no SIGPIPE: a write to a pipe whose reader is gone fails, and the batch ends with the
// status of output that cannot be written.
class Streams {
  public:
    Streams() : consoleCodePage_(GetConsoleOutputCP()) {
        _setmode(_fileno(stdin), _O_BINARY);
        _setmode(_fileno(stdout), _O_BINARY);
        _setmode(_fileno(stderr), _O_BINARY);
        if (consoleCodePage_ != 0) {
            SetConsoleOutputCP(CP_UTF8);
        }
    }
    ~Streams() {
        if (consoleCodePage_ != 0) {
            SetConsoleOutputCP(consoleCodePage_);
        }
    }
    Streams(const Streams&) = delete;
    Streams& operator=(const Streams&) = delete;

  private:
    UINT consoleCodePage_;
};
#else
std::vector<std::string> arguments(int argc, char** argv) {
    return {argv + 1, argv + argc};
}

struct Streams {};
#endif

}  // namespace

int main(int argc, char** argv) {
    [[maybe_unused]] const Streams streams;  // for the whole run
    // nestry-cli writes through the streams alone: let them buffer on their own.
    std::ios::sync_with_stdio(false);
    return nestry::cli::run(arguments(argc, argv), std::cin, std::cout, std::cerr);
}

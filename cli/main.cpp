#include <iostream>
#include <string>
#include <vector>

#include "Cli.h"

int main(int argc, char** argv) {
    // nestry-cli writes through the streams alone: let them buffer on their own.
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return nestry::cli::run(args, std::cin, std::cout, std::cerr);
}

// The installed nestry-cli as a shell runs it, for what only a real process shows: closed,
// full and broken standard output, and devices and directories in place of a file.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class Process : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("nestry-process-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        std::ofstream csv(dir_ / "big.csv");
        csv << "test,program,BCHI,BDF,NCHI,NDF\n";
        for (int i = 0; i < 200000; ++i) {
            csv << "ml,,100,50,110,52\n";
        }
    }
    void TearDown() override { fs::remove_all(dir_); }

    struct Result {
        int status;
        std::string err;
    };

    // Runs script with CLI naming the program and DIR a scratch directory holding big.csv; the
    // script leaves the program's status in $DIR/status and its standard error in $DIR/err.
    Result shell(const std::string& script) {
        const std::string command = "CLI='" NESTRY_CLI "'; DIR='" + dir_.string() + "'; " + script;
        const int code = std::system(command.c_str());  // through /bin/sh -c
        EXPECT_TRUE(WIFEXITED(code)) << script;
        const std::string status = slurp(dir_ / "status");
        return {status.empty() ? -1 : std::stoi(status), slurp(dir_ / "err")};
    }

    fs::path dir_;
};

constexpr const char* kRequest =
    "\"$CLI\" --test ml --baseline-chisq 100 --baseline-df 50 --nested-chisq 110 --nested-df 52";

TEST_F(Process, HostileSurroundings) {
    struct Row {
        const char* finding;
        std::string script;
        int status;
        const char* err;  // start of the first line of standard error
    };
    const std::string request = kRequest;
    const Row rows[] = {
        {"closed standard output", request + " >&- 2>\"$DIR/err\"; echo $? >\"$DIR/status\"", 3,
         "nestry-cli: cannot write the results"},
        {"full standard output", request + " >/dev/full 2>\"$DIR/err\"; echo $? >\"$DIR/status\"",
         3, "nestry-cli: cannot write the results: No space left on device"},
        {"full standard output in a batch",
         "\"$CLI\" --csv \"$DIR/big.csv\" >/dev/full 2>\"$DIR/err\"; echo $? >\"$DIR/status\"", 3,
         "nestry-cli: cannot write the results: No space left on device"},
        {"broken pipe with SIGPIPE ignored",
         "trap '' PIPE; { \"$CLI\" --csv \"$DIR/big.csv\" 2>\"$DIR/err\"; echo $? "
         ">\"$DIR/status\"; } | head -n 1 >/dev/null",
         3, "nestry-cli: cannot write the results: Broken pipe"},
        {"endless input without a line break",
         "\"$CLI\" --csv /dev/zero >/dev/null 2>\"$DIR/err\"; echo $? >\"$DIR/status\"", 2,
         "nestry-cli: line 1: the row is longer than 65536 bytes"},
        {"a 100 MB header line on standard input",
         "head -c 100000000 /dev/zero | tr '\\0' a | { \"$CLI\" --csv - >/dev/null "
         "2>\"$DIR/err\"; echo $? >\"$DIR/status\"; }",
         2, "nestry-cli: line 1: the row is longer than 65536 bytes"},
        {"a directory as the CSV file",
         "\"$CLI\" --csv \"$DIR\" >/dev/null 2>\"$DIR/err\"; echo $? >\"$DIR/status\"", 2,
         "nestry-cli: '"},
    };
    for (const Row& row : rows) {
        const Result r = shell(row.script);
        EXPECT_EQ(r.status, row.status) << row.finding << "\n" << r.err;
        EXPECT_EQ(r.err.rfind(row.err, 0), 0u) << row.finding << "\n" << r.err;
        EXPECT_LT(r.err.size(), 1000u) << row.finding;
    }
}

// With SIGPIPE at its default, the pipe to head ends the program quietly, as it ends cat.
TEST_F(Process, BrokenPipeMayEndQuietly) {
    std::signal(SIGPIPE, SIG_DFL);  // whatever the test runner set, the shell passes it on
    const Result r = shell(
        "{ \"$CLI\" --csv \"$DIR/big.csv\" 2>\"$DIR/err\"; echo $? >\"$DIR/status\"; } | head -n "
        "1 >/dev/null");
    EXPECT_EQ(r.status, 128 + SIGPIPE);
    EXPECT_EQ(r.err, "");
}

// Standard input gives what the file gives.
TEST_F(Process, StandardInputAndFileAgree) {
    const Result file = shell(
        "\"$CLI\" --csv \"$DIR/big.csv\" >\"$DIR/file\" 2>\"$DIR/err\"; echo $? "
        ">\"$DIR/status\"");
    const Result input = shell(
        "\"$CLI\" --csv - <\"$DIR/big.csv\" >\"$DIR/input\" 2>\"$DIR/err\"; echo $? "
        ">\"$DIR/status\"");
    EXPECT_EQ(file.status, 0);
    EXPECT_EQ(input.status, 0);
    const std::string written = slurp(dir_ / "file");
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 200001);
    EXPECT_EQ(slurp(dir_ / "input"), written);
}

}  // namespace

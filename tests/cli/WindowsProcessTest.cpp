// nestry-cli.exe as Windows starts it: its command line in UTF-16, its standard streams as
// handles that may be files, pipes or nothing. What it writes must be the bytes that the same
// request gives on Linux, which the command line's code gives in process.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "RunCli.h"
#include "Utf16.h"

namespace {

namespace fs = std::filesystem;
using nestry::cli::test::Outcome;
using nestry::testing::wide;

// One argument as the C runtime splits a command line: quoted, its quotes and the backslashes
// before them escaped.
std::wstring quoted(const std::wstring& argument) {
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
        } else {
            text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
            backslashes = 0;
        }
        text += c;
    }
    text.append(2 * backslashes, L'\\');
    return text + L"\"";
}

class Pipe {
  public:
    Pipe() {
        SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        EXPECT_TRUE(CreatePipe(&read_, &write_, &inherited, 0));
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    HANDLE read() const { return read_; }
    HANDLE write() const { return write_; }
    void closeRead() { close(read_); }
    void closeWrite() { close(write_); }

  private:
    static void close(HANDLE& handle) {
        if (handle) {
            CloseHandle(handle);
            handle = nullptr;
        }
    }
    HANDLE read_ = nullptr;
    HANDLE write_ = nullptr;
};

std::string readAll(HANDLE handle) {
    std::string text;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(handle, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        text.append(buffer, got);
    }
    return text;
}

// How standard output is handed to the program.
enum class Output { Pipe, None, ReadOneBlockThenClose };

// Runs nestry-cli.exe with the arguments (UTF-8 here, UTF-16 on its command line) and the
// input on its standard input.
Outcome runProcess(const std::vector<std::string>& args, const std::string& input = "",
                   Output output = Output::Pipe) {
    std::wstring command = quoted(wide(NESTRY_CLI));
    for (const std::string& arg : args) {
        command += L" " + quoted(wide(arg));
    }
    Pipe in;
    Pipe out;
    Pipe err;
    SetHandleInformation(in.write(), HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(out.read(), HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(err.read(), HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.read();
    startup.hStdOutput = output == Output::None ? nullptr : out.write();
    startup.hStdError = err.write();
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        ADD_FAILURE() << "cannot start " << NESTRY_CLI << ": error " << GetLastError();
        return {-1, "", ""};
    }
    CloseHandle(process.hThread);
    in.closeRead();
    out.closeWrite();
    err.closeWrite();

    std::string outText;
    std::string errText;
    std::thread writer([&] {
        DWORD written = 0;
        WriteFile(in.write(), input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
        in.closeWrite();
    });
    std::thread errReader([&] { errText = readAll(err.read()); });
    if (output == Output::ReadOneBlockThenClose) {
        char buffer[4096];
        DWORD got = 0;
        EXPECT_TRUE(ReadFile(out.read(), buffer, sizeof buffer, &got, nullptr));
        outText.assign(buffer, got);
        out.closeRead();
    } else {
        outText = readAll(out.read());
    }
    writer.join();
    errReader.join();
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    return {static_cast<int>(status), outText, errText};
}

std::string batch(int rows) {
    std::ostringstream csv;
    csv << "test,program,BCHI,BDF,NCHI,NDF,BSBCHI,NSBCHI\r\n";
    for (int i = 0; i < rows; ++i) {
        csv << (i % 3 ? "sb,eqs," : "ml,,") << 100 + i % 17 << ",50," << 130 + i % 29 << ",55,80,"
            << 100 + i % 7 << "\r\n";
    }
    return csv.str();
}

class WindowsProcess : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("nestry-windows-" + std::to_string(GetCurrentProcessId()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A file whose UTF-8 name is given.
    std::string write(const std::string& name, const std::string& contents) {
        const fs::path path = dir_ / fs::path(wide(name));
        std::ofstream(path, std::ios::binary) << contents;
        const std::u8string utf8 = path.u8string();
        return std::string(utf8.begin(), utf8.end());
    }

    fs::path dir_;
};

// Windows hands a program its arguments in UTF-16; file names outside the ANSI code page (Greek
// on a Western machine) must open as well as those inside it.
TEST_F(WindowsProcess, FileNamesAndArgumentsOutsideAscii) {
    const std::string csv = batch(20);
    const Outcome expected = nestry::cli::test::run({"--csv", "-"}, csv);
    ASSERT_EQ(expected.status, 0) << expected.err;
    for (const char* name : {"Modelle f\xC3\xBCr Pr\xC3\xBC"
                             "fung.csv",
                             "\xCE\x9C\xCE\xBF\xCE\xBD\xCF\x84\xCE\xAD"
                             "\xCE\xBB\xCE\xB1 \xCE\xA9.csv"}) {
        const std::string path = write(name, csv);
        const Outcome got = runProcess({"--csv", path});
        EXPECT_EQ(got.status, 0) << name << "\n" << got.err;
        EXPECT_EQ(got.out, expected.out) << name;
    }
    // An argument comes back in a message as it was given, in UTF-8.
    const std::string test =
        "Pr\xC3\xBC"
        "fung\xCE\xA9";
    const Outcome got = runProcess({"--test", test});
    EXPECT_EQ(got.status, 2);
    EXPECT_EQ(got.err.rfind("nestry-cli: unknown test '" + test + "'", 0), 0u) << got.err;
}

// Standard output in binary mode: the bytes of Linux, no CR before each LF; standard input in
// binary mode: a CR LF or a Ctrl+Z in a quoted field reads as it does from a file.
TEST_F(WindowsProcess, StreamsCarryTheBytesOfLinux) {
    struct Row {
        const char* what;
        std::vector<std::string> args;
        std::string input;
    };
    const std::string awkward =
        "test,program,BCHI,BDF,NCHI,NDF,note\r\nml,,100,50,110,52,\"a\r\n"
        "b\x1A"
        "c\"\nml,,1,2,3\n";
    const Row rows[] = {
        {"one request",
         {"--test", "sb", "--program", "eqs", "--baseline-chisq", "100", "--baseline-sb", "80",
          "--baseline-df", "50", "--nested-chisq", "130", "--nested-sb", "100", "--nested-df",
          "55"},
         ""},
        {"json",
         {"--test", "ml", "--baseline-chisq", "1", "--baseline-df", "1", "--nested-chisq", "9",
          "--nested-df", "3", "--json"},
         ""},
        {"a batch of 2000 rows from standard input", {"--csv", "-"}, batch(2000)},
        {"CR LF and Ctrl+Z in quoted fields", {"--csv", "-"}, awkward},
        {"help", {"--help"}, ""},
    };
    for (const Row& row : rows) {
        const Outcome expected = nestry::cli::test::run(row.args, row.input);
        const Outcome got = runProcess(row.args, row.input);
        EXPECT_EQ(got.status, expected.status) << row.what << "\n" << got.err;
        EXPECT_EQ(got.out, expected.out) << row.what;
        EXPECT_EQ(got.err, expected.err) << row.what;
    }
    const std::string path = write("awkward.csv", awkward);
    EXPECT_EQ(runProcess({"--csv", path}).out, runProcess({"--csv", "-"}, awkward).out);
}

// Windows has no SIGPIPE: a reader that goes away ends the batch with the status and the
// message of any output that cannot be written, as does an output that is not there at all.
TEST_F(WindowsProcess, OutputThatGoesAwayEndsTheBatch) {
    const std::string path = write("big.csv", batch(200000));
    const Outcome closed = runProcess({"--csv", path}, "", Output::ReadOneBlockThenClose);
    EXPECT_EQ(closed.status, 3) << closed.err;
    EXPECT_EQ(closed.err.rfind("nestry-cli: cannot write the results", 0), 0u) << closed.err;
    EXPECT_LT(closed.err.size(), 1000u);
    EXPECT_EQ(closed.out.rfind("test,program,", 0), 0u);

    const Outcome none = runProcess({"--test", "ml", "--baseline-chisq", "100", "--baseline-df",
                                     "50", "--nested-chisq", "110", "--nested-df", "52"},
                                    "", Output::None);
    EXPECT_EQ(none.status, 3) << none.err;
    EXPECT_EQ(none.err.rfind("nestry-cli: cannot write the results", 0), 0u) << none.err;
}

}  // namespace

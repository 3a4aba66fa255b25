// The two executables as Windows reads them: the version resource that Explorer's Properties
// show (from the one version source), the icon in every size Windows asks for, the manifest,
// the subsystem, and a command line that needs no Qt.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "Version.h"
#include "cli/Utf16.h"

namespace {

using nestry::testing::narrow;
using nestry::testing::wide;

// What differs between the two programs. The version test reads the three names, the other test
// the subsystem, and both open the file at path.
struct Executable {
    const char* path;
    const char* description;
    const char* originalName;
    const char* internalName;
    WORD subsystem;
};

const Executable kExecutables[] = {
    {NESTRY_GUI_EXE, "Nestry", "Nestry.exe", "", IMAGE_SUBSYSTEM_WINDOWS_GUI},
    {NESTRY_CLI_EXE, "Nestry command line", "nestry-cli.exe", "nestry-cli",
     IMAGE_SUBSYSTEM_WINDOWS_CUI},
};

// A text of the version resource's US English, Unicode block, as Explorer reads it; "(none)"
// where there is none.
std::string versionText(const std::vector<char>& block, const char* key) {
    // VerQueryValueW sets this to point into block and allocates nothing, so the text has to be
    // copied out while block lives.
    wchar_t* value = nullptr;
    UINT length = 0;
    // The folder name is the language 0409 followed by the code page 04B0, which is 1200 in
    // hexadecimal: the same pair that the Translation check expects.
    const std::wstring path = L"\\StringFileInfo\\040904B0\\" + wide(key);
    if (!VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length)) {
        return "(none)";
    }
    // The length counts the closing null: "Final" comes back as 6 and 5 characters are kept. The
    // guard keeps a length of 0 from wrapping round to a huge unsigned count.
    return narrow(std::wstring(value, length > 0 ? length - 1 : 0));
}

TEST(Executables, CarryTheVersionOfTheOneVersionSource) {
    // Windows version numbers have four parts, so a fourth part of 0 is added to kVersion.
    const std::string version = std::string(nestry::kVersion) + ".0";
    for (const Executable& exe : kExecutables) {
        const std::wstring path = wide(exe.path);
        const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
        // A size of 0 means that there is no version resource. Stopping here keeps the queries
        // below from reading an empty block.
        ASSERT_GT(size, 0u) << exe.path << " has no version resource";
        std::vector<char> block(size);
        ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
        const std::pair<const char*, std::string> expected[] = {
            {"FileVersion", version},
            {"ProductVersion", std::string(nestry::kShortVersion)},
            {"ProductName", std::string(nestry::kProductName)},
            {"FileDescription", exe.description},
            {"CompanyName", NESTRY_DEVELOPERS},
            {"LegalCopyright", std::string(nestry::kNotice)},
            {"OriginalFilename", exe.originalName},
            {"InternalName", exe.internalName},
            {"LongVersion", std::string(nestry::kLongVersion)},
            {"PackageInfo", std::string(nestry::kProductName)},
            {"Release", "Final"},
        };
        for (const auto& [key, value] : expected) {
            EXPECT_EQ(versionText(block, key), value) << exe.path << ": " << key;
        }
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        // The path "\" selects the fixed, binary part of the resource. It stores the version apart
        // from the texts, so the two could disagree.
        ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
        // Each 32-bit half packs two parts, the higher one in the upper word: 0x00010002 reads as
        // 1.2.
        const std::string numbers = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                                    std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                                    std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
                                    std::to_string(LOWORD(fixed->dwFileVersionLS));
        EXPECT_EQ(numbers, version) << exe.path;
        // Only the bits set in the mask are valid, so the others are dropped before the flags,
        // such as debug and prerelease, are compared with 0.
        EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u) << exe.path << ": not final";
        DWORD* translation = nullptr;
        ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                                   reinterpret_cast<void**>(&translation), &length));
        EXPECT_EQ(*translation, MAKELONG(0x0409, 1200)) << exe.path;  // US English, Unicode
    }
}

// The group icon's directory, as in the file: after a 6-byte header, 14-byte entries whose first
// byte is the width (0 for 256).
#pragma pack(push, 2)
struct GroupIconEntry {
    BYTE width;
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytes;
    // The fields end at byte 14. With default alignment the struct would be padded to 16 bytes,
    // and the loop below would read each entry after the first from the wrong place.
    WORD id;
};
#pragma pack(pop)

TEST(Executables, CarryTheIconTheManifestAndTheirSubsystem) {
    for (const Executable& exe : kExecutables) {
        // Loaded as data, the program runs no code and its DLLs are not needed, so the resources
        // can be read without Qt at hand.
        HMODULE module = LoadLibraryExW(wide(exe.path).c_str(), nullptr,
                                        LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_TRUE(module) << exe.path;

        // IDI_ICON1, the name Qt gives windows as their class icon, 16 to 256 pixels.
        HRSRC group = FindResourceW(module, L"IDI_ICON1", MAKEINTRESOURCEW(14));
        ASSERT_TRUE(group) << exe.path << " has no icon IDI_ICON1";
        const auto* directory = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
        // The header is three words: a reserved one, the type and, at byte 4, the number of
        // entries.
        const WORD count = *reinterpret_cast<const WORD*>(directory + 4);
        // A set, so the order of the images in the file does not matter.
        std::set<int> sides;
        for (WORD i = 0; i < count; ++i) {
            GroupIconEntry entry;
            // Copied, not cast, because the entries are not aligned for their DWORD: in the first
            // entry it lies at byte 6 + 8 = 14.
            std::copy_n(directory + 6 + i * sizeof entry, sizeof entry,
                        reinterpret_cast<BYTE*>(&entry));
            sides.insert(entry.width == 0 ? 256 : entry.width);
            EXPECT_EQ(entry.width, entry.height);
            EXPECT_EQ(entry.bitCount, 32) << "with an alpha channel";
        }
        EXPECT_EQ(sides, (std::set<int>{16, 24, 32, 48, 64, 128, 256})) << exe.path;

        // Type 24 is a manifest, and 1 is the id under which Windows looks for the manifest of a
        // program.
        HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
        ASSERT_TRUE(manifest) << exe.path << " has no manifest";
        // The resource has no closing null, so its length comes from SizeofResource.
        const std::string text(
            static_cast<const char*>(LockResource(LoadResource(module, manifest))),
            SizeofResource(module, manifest));
        for (const char* setting :
             {"level=\"asInvoker\"", ">PerMonitorV2, PerMonitor<", ">UTF-8</activeCodePage>"}) {
            EXPECT_NE(text.find(setting), std::string::npos) << exe.path << ": " << setting;
        }
        // This ends the life of the pointers from LockResource. The manifest text and the icon
        // sizes were copied before.
        FreeLibrary(module);

        // The subsystem from the file's PE header; the command line imports no Qt.
        std::ifstream file(exe.path, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(file), {}};
        // Makes sure that the offset read at 0x3C lies inside the file.
        ASSERT_GT(bytes.size(), 0x200u);
        // The four bytes at 0x3C of the DOS header give the position of the PE header.
        const auto header = *reinterpret_cast<const LONG*>(bytes.data() + 0x3C);
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(bytes.data() + header);
        EXPECT_EQ(nt->OptionalHeader.Subsystem, exe.subsystem) << exe.path;
        if (exe.subsystem == IMAGE_SUBSYSTEM_WINDOWS_CUI) {
            // Names of imported DLLs stand in the file as plain ASCII, so one search of all its
            // bytes would find a name such as Qt6Core.dll.
            EXPECT_EQ(bytes.find("Qt6"), std::string::npos) << exe.path << " refers to Qt";
        }
    }
}

}  // namespace

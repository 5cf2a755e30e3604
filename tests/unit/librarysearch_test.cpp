/*
 * Tests the helpers that find and load a Windows library: which PATH folders count, the order and
 * deduplication of the folders to search, folder comparison and joining, searchlibrary's walk
 * through the folders, and reading a PE image's machine field. The Stand fixture fakes a file
 * system through the finder's two callbacks and records each load it is asked for.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fieldbus/librarysearch.hpp"

namespace {

TEST(PathFolders, KeepsOnlyAbsoluteFoldersInOrder)
{
    // Quoted entries lose their quotes but keep their semicolons, and forward slashes become
    // backslashes; empty, relative, drive-relative and driveless rooted entries are dropped, and
    // the rest keep their order and any trailing backslash.
    const std::wstring path = L"C:\\first;relative;\"C:\\with;semicolon\";D:/forward/slashes;;"
                              L".\\dot;\\\\server\\share;C:drive-relative;\\rooted;\"\";"
                              L"E:\\trailing\\";
    const std::vector<std::wstring> expected = {L"C:\\first", L"C:\\with;semicolon",
                                                L"D:\\forward\\slashes", L"\\\\server\\share",
                                                L"E:\\trailing\\"};
    EXPECT_EQ(absolutepathfolders(path), expected);
    EXPECT_TRUE(absolutepathfolders(L"").empty());
    EXPECT_TRUE(absolutepathfolders(L"libs;bin;..\\up").empty());
}

TEST(SearchOrder, ProgramSystemWindowsThenPathEachFolderOnce)
{
    const std::wstring path = L"C:\\Windows\\System32;d:/libs;C:\\WINDOWS\\system32\\;"
                              L"\"C:\\Società\\bin\";c:\\windows;D:\\Libs\\;C:\\SOCIETÀ\\BIN;E:\\";
    const std::vector<std::wstring> expected = {L"C:\\app",          L"C:\\Windows\\system32",
                                                L"C:\\Windows",      L"d:\\libs",
                                                L"C:\\Società\\bin", L"E:\\"};
    EXPECT_EQ(searchorder(L"C:\\app", L"C:\\Windows\\system32", L"C:\\Windows", path), expected);
    // An empty program or Windows folder adds no entry.
    EXPECT_EQ(searchorder(L"", L"C:\\Windows\\system32", L"", L""),
              std::vector<std::wstring>{L"C:\\Windows\\system32"})
        << "a folder that could not be had is left out";
}

TEST(SearchOrder, ComparesFoldersAsWindowsDoes)
{
    // Case (accented letters included), slash direction and extra trailing separators make no
    // difference; a prefix folder, a drive without its root, or another drive does.
    const struct {
        const wchar_t* one;
        const wchar_t* other;
        bool same;
    } rows[] = {
        {L"C:\\Windows\\System32", L"c:\\windows\\system32", true},
        {L"C:\\Windows\\System32", L"C:/Windows/System32/", true},
        {L"C:\\Windows\\System32", L"C:\\Windows\\System32\\\\", true},
        {L"C:\\Città", L"C:\\CITTÀ", true},
        {L"C:\\", L"c:\\", true},
        {L"C:\\Windows\\System32", L"C:\\Windows\\System", false},
        {L"C:\\", L"C:", false},
        {L"C:\\a", L"D:\\a", false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(samefolder(row.one, row.other), row.same) << "row " << (&row - rows);
    }
}

TEST(PathFolders, JoinsWithOneBackslash)
{
    EXPECT_EQ(joinpath(L"C:\\a", L"APPLICOM.dll"), L"C:\\a\\APPLICOM.dll");
    // A folder that already ends in a backslash gets no second one.
    EXPECT_EQ(joinpath(L"C:\\", L"APPLICOM.dll"), L"C:\\APPLICOM.dll");
}

// A file system of names and what loading each gives: 0 loads, any other
// number fails with that error.
struct Stand {
    std::map<std::wstring, uint32_t> files;
    // Each path the load callback received, in call order.
    std::vector<std::wstring> loads;
    int module = 0;

    LibraryFinder finder()
    {
        // The callbacks capture this, so the finder must not outlive its Stand. files.at throws if
        // it is asked to load a path that is not in the map.
        return {[this](const std::wstring& file) { return files.count(file) != 0; },
                [this](const std::wstring& file, uint32_t& error) -> void* {
                    loads.push_back(file);
                    error = files.at(file);
                    return error == 0 ? &module : nullptr;
                }};
    }
};

const std::vector<std::wstring> folders = {L"C:\\app", L"C:\\Windows\\system32", L"D:\\libs"};

TEST(LibrarySearch, LoadsTheFirstFileFoundByItsFullPath)
{
    Stand stand;
    // The file is found in the second and third folders. Only the second is loaded, by its full
    // path.
    stand.files = {{L"C:\\Windows\\system32\\APPLICOM.dll", 0}, {L"D:\\libs\\APPLICOM.dll", 0}};
    const LibrarySearch search = searchlibrary(folders, L"APPLICOM.dll", stand.finder());
    EXPECT_EQ(search.module, &stand.module);
    EXPECT_EQ(search.loaded, L"C:\\Windows\\system32\\APPLICOM.dll");
    EXPECT_EQ(stand.loads, std::vector<std::wstring>{L"C:\\Windows\\system32\\APPLICOM.dll"});
}

TEST(LibrarySearch, AFileThatDoesNotLoadLetsTheSearchGoOn)
{
    Stand stand;
    // The first copy fails with 193 and the second folder has none, so the third folder's copy
    // loads on the second try.
    stand.files = {{L"C:\\app\\APPLICOM.dll", 193}, {L"D:\\libs\\APPLICOM.dll", 0}};
    const LibrarySearch search = searchlibrary(folders, L"APPLICOM.dll", stand.finder());
    EXPECT_EQ(search.loaded, L"D:\\libs\\APPLICOM.dll");
    EXPECT_EQ(stand.loads.size(), 2U);
}

TEST(LibrarySearch, WhenNoneLoadsNamesTheFirstFoundAndItsError)
{
    Stand stand;
    // Both loads fail. The report gives the first file found, its folder and its error 126, not
    // 193.
    stand.files = {{L"C:\\Windows\\system32\\APPLICOM.dll", 126}, {L"D:\\libs\\APPLICOM.dll", 193}};
    const LibrarySearch search = searchlibrary(folders, L"APPLICOM.dll", stand.finder());
    EXPECT_EQ(search.module, nullptr);
    EXPECT_EQ(search.firstfound, L"C:\\Windows\\system32\\APPLICOM.dll");
    EXPECT_EQ(search.firstfolder, L"C:\\Windows\\system32");
    EXPECT_EQ(search.firsterror, 126U);

    Stand empty;
    const LibrarySearch none = searchlibrary(folders, L"APPLICOM.dll", empty.finder());
    EXPECT_EQ(none.module, nullptr);
    EXPECT_TRUE(none.firstfound.empty());
    EXPECT_TRUE(empty.loads.empty());
}

// Builds the smallest image pemachine reads: MZ, the header offset little-endian at 0x3C, PE at
// that offset, and the machine field little-endian at offset + 4. For example, peheader(0x80,
// 0x014C) puts 0x4C, 0x01 at 0x84. An offset under 0x40 would overwrite the offset field.
std::vector<unsigned char> peheader(uint32_t offset, uint16_t machine)
{
    std::vector<unsigned char> bytes(offset + 24, 0);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    for (unsigned index = 0; index < 4; ++index) {
        bytes[0x3C + index] = static_cast<unsigned char>(offset >> (8 * index));
    }
    bytes[offset] = 'P';
    bytes[offset + 1] = 'E';
    bytes[offset + 4] = static_cast<unsigned char>(machine & 0xFFU);
    bytes[offset + 5] = static_cast<unsigned char>(machine >> 8U);
    return bytes;
}

TEST(PeMachine, ReadsTheMachineFieldAndNamesIt)
{
    const std::vector<unsigned char> x86 = peheader(0x80, 0x014C);
    EXPECT_EQ(pemachine(x86.data(), x86.size()), 0x014C);
    EXPECT_EQ(machinearchitecture(0x014C), Architecture::x86);
    EXPECT_EQ(buildformachine(0x014C), "win32");
    const std::vector<unsigned char> x64 = peheader(0x100, 0x8664);
    EXPECT_EQ(pemachine(x64.data(), x64.size()), 0x8664);
    EXPECT_EQ(buildformachine(0x8664), "win64");
    EXPECT_EQ(buildformachine(0xAA64), "");
}

TEST(PeMachine, RefusesWhatIsNotAPeHeader)
{
    std::vector<unsigned char> bytes = peheader(0x80, 0x014C);
    // 0x3F bytes lack the offset's last byte, and 0x84 bytes lack the machine field at 0x84.
    EXPECT_EQ(pemachine(bytes.data(), 0x3F), 0) << "too short for the header's offset";
    EXPECT_EQ(pemachine(bytes.data(), 0x84), 0) << "header beyond what was read";
    bytes[0x81] = 'X';
    EXPECT_EQ(pemachine(bytes.data(), bytes.size()), 0) << "no PE signature";
    // A top offset byte of 0xFF gives 0xFF000080, far past the 0x98 bytes read. A 32-bit sum of it
    // with the header size would wrap back below that.
    std::vector<unsigned char> far = peheader(0x80, 0x014C);
    far[0x3F] = 0xFF; // an offset near 4 GiB must not wrap around
    EXPECT_EQ(pemachine(far.data(), far.size()), 0);
}

} // namespace

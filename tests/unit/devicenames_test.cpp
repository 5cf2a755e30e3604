/*
 * Tables of paths, each with whether windowsdevicename must treat it as naming a Windows device
 * rather than a file. The first table covers reserved names such as NUL, CON, AUX, PRN, COMn and
 * LPTn, in any case and with a trailing space, dot, colon or extension, behind any drive, folder
 * or share prefix. Near misses do not count: longer names, a missing or two-digit number, and
 * reserved names used only as folders. The second table covers the device namespace forms, which
 * count, and the long-path and UNC forms of ordinary files, which do not.
 */
#include <gtest/gtest.h>

#include "platform/devicenames.hpp"

namespace {

// Only the last part of a path decides. aux\verifica.csv and C:\NUL\verifica.csv name files, while
// C:\rapporti\aux.csv and D:NUL name devices.
TEST(WindowsDeviceNames, ReservedNamesInAnyCaseWithAnyExtension)
{
    const struct {
        const char* path;
        bool device;
    } rows[] = {
        {"NUL", true},
        {"nul", true},
        {"aux.csv", true},
        {"Con.txt", true},
        {"CON .txt", true},
        {"prn.report.html", true},
        {"COM1", true},
        {"com9.log", true},
        {"LPT1", true},
        {"lpt0.csv", true},
        {"COM\xC2\xB9", true},
        {"lpt\xC2\xB3.txt", true},
        {"conin$", true},
        {"CONOUT$", true},
        {"nul:", true},
        {"C:\\rapporti\\aux.csv", true},
        {"D:NUL", true},
        {"rapporti/Com3.html", true},
        {"\\\\server\\share\\nul.csv", true},
        {"nul.", true},
        {"COM10", false},
        {"COM", false},
        {"LPT", false},
        {"COMA", false},
        {"com\xC2\xB4", false},
        {"auxiliary.csv", false},
        {"nullo.csv", false},
        {"console.txt", false},
        {"verifica-aux.csv", false},
        {"aux\\verifica.csv", false},
        {"C:\\NUL\\verifica.csv", false},
        {"verifica.csv", false},
        {"", false},
    };
    for (const auto& row : rows) {
        // Streaming the path into the failure names the row that broke, since all rows run within
        // one test.
        EXPECT_EQ(windowsdevicename(row.path), row.device) << row.path;
    }
}

TEST(WindowsDeviceNames, DeviceNamespacePathsButNotLongFileNames)
{
    const struct {
        const char* path;
        bool device;
    } rows[] = {
        {"\\\\.\\COM1", true},
        {"\\\\.\\pipe\\rioconsole", true},
        {"//./PhysicalDrive0", true},
        {"\\\\.\\C:\\verifica.csv", true},
        {"\\\\?\\GLOBALROOT\\Device\\Null", true},
        {"\\\\?\\globalroot\\Device\\Serial0", true},
        {"\\\\?\\Volume{01234567-89ab-cdef-0123-456789abcdef}\\", true},
        {"\\??\\C:\\verifica.csv", true},
        {"\\\\?\\C:\\rapporti\\verifica.csv", false},
        {"\\\\?\\UNC\\server\\share\\verifica.csv", false},
        {"\\\\?\\unc\\server\\share\\verifica.csv", false},
        {"\\\\server\\share\\verifica.csv", false},
        {"\\\\.server\\verifica.csv", false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(windowsdevicename(row.path), row.device) << row.path;
    }
}

} // namespace

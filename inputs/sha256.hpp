// SHA-256 (FIPS 180-4), to name the exact revision of a file on a report.
#pragma once

#include <string>

// The digest of bytes in lowercase hexadecimal, 64 digits.
std::string sha256hex(const std::string& bytes);

/*
 * Computes a SHA-256 digest in one pass. sha256hex pads a copy of the bytes, hands each 64-byte
 * block to compress, which updates the eight-word state, and then writes that state as
 * hexadecimal. All the arithmetic is on uint32_t, so sums wrap modulo 2^32 as the algorithm
 * requires. Because the whole input is copied for padding, memory use is about twice the input's
 * size.
 */
#include "inputs/sha256.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

// One constant per round, indexed by the round number in compress.
const uint32_t roundconstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

uint32_t rotated(uint32_t value, unsigned count)
{
    // count must be between 1 and 31, since a shift by 32 is undefined; every call here uses 2 to
    // 25.
    return (value >> count) | (value << (32U - count));
}

void compress(std::array<uint32_t, 8>& hash, const unsigned char* block)
{
    uint32_t words[64];
    for (size_t index = 0; index < 16; ++index) {
        const unsigned char* word = block + index * 4;
        // Each word is read big-endian, its first byte being the most significant.
        words[index] = (uint32_t{word[0]} << 24U) | (uint32_t{word[1]} << 16U) |
                       (uint32_t{word[2]} << 8U) | uint32_t{word[3]};
    }
    // Expands the block's 16 words into the 64 words of the schedule, each from four earlier ones.
    for (unsigned index = 16; index < 64; ++index) {
        const uint32_t before = words[index - 15];
        const uint32_t near = words[index - 2];
        const uint32_t small0 = rotated(before, 7) ^ rotated(before, 18) ^ (before >> 3U);
        const uint32_t small1 = rotated(near, 17) ^ rotated(near, 19) ^ (near >> 10U);
        words[index] = words[index - 16] + small0 + words[index - 7] + small1;
    }
    // The rounds work on a copy, and the result is added back into hash after all 64 rounds.
    std::array<uint32_t, 8> work = hash;
    for (unsigned index = 0; index < 64; ++index) {
        const uint32_t e = work[4];
        const uint32_t a = work[0];
        const uint32_t big1 = rotated(e, 6) ^ rotated(e, 11) ^ rotated(e, 25);
        const uint32_t choice = (e & work[5]) ^ (~e & work[6]);
        const uint32_t first = work[7] + big1 + choice + roundconstants[index] + words[index];
        const uint32_t big0 = rotated(a, 2) ^ rotated(a, 13) ^ rotated(a, 22);
        const uint32_t majority = (a & work[1]) ^ (a & work[2]) ^ (work[1] & work[2]);
        // Moves every working word down one place, the last falling off; then the fifth takes the
        // old fourth plus first, and the first takes a new value.
        for (unsigned back = 7; back > 0; --back) {
            work[back] = work[back - 1];
        }
        work[4] += first;
        work[0] = first + big0 + majority;
    }
    for (unsigned index = 0; index < 8; ++index) {
        hash[index] += work[index];
    }
}

} // namespace

std::string sha256hex(const std::string& bytes)
{
    std::array<uint32_t, 8> hash = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::string padded = bytes;
    // The 0x80 byte and the zeros bring the size to 56 modulo 64, leaving 8 bytes for the length.
    // A 55-byte input becomes exactly one 64-byte block, while a 56-byte input needs zeros up to
    // 120 bytes and makes two blocks.
    padded += '\x80';
    while (padded.size() % 64 != 56) {
        padded += '\0';
    }
    // The length in bits is appended as 64 bits, most significant byte first.
    const uint64_t bits = static_cast<uint64_t>(bytes.size()) * 8U;
    for (int shift = 56; shift >= 0; shift -= 8) {
        padded += static_cast<char>((bits >> static_cast<unsigned>(shift)) & 0xFFU);
    }
    for (size_t start = 0; start < padded.size(); start += 64) {
        compress(hash, reinterpret_cast<const unsigned char*>(padded.data() + start));
    }
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const uint32_t word : hash) {
        // Each word gives eight digits, high nibble first, and eight words make the 64 digits.
        for (int shift = 28; shift >= 0; shift -= 4) {
            hex += digits[(word >> static_cast<unsigned>(shift)) & 0xFU];
        }
    }
    return hex;
}

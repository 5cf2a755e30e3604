// Runs the whole dialogue on the fuzz input as standard input, against the
// simulated module, and checks every bus request that reaches the library.
//
// Input layout: three control bytes, then standard input.
//   byte 0, bit 0: initbus fails; bit 1: exitbus reports a failure
//   byte 1, bit i: read number i (of the first eight) fails
//   byte 2, bit i: write number i (of the first eight) fails
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <streambuf>
#include <string>

#include "fieldbus/applicom.hpp"
#include "fieldbus/bindreport.hpp"
#include "fieldbus/busblock.hpp"
#include "menu/menu.hpp"

namespace {

[[noreturn]] void fail(const char* what)
{
    (void)std::fprintf(stderr, "dialogue_fuzzer: %s\n", what);
    std::abort();
}

// Counts what the dialogue writes and stops a run whose output grows out of
// proportion to its input: that is a dialogue that loops without reading.
class CappedOutput : public std::streambuf {
  public:
    explicit CappedOutput(size_t limit) : limit(limit)
    {
    }

  protected:
    int_type overflow(int_type character) override
    {
        if (!traits_type::eq_int_type(character, traits_type::eof())) {
            count(1);
        }
        return traits_type::not_eof(character);
    }
    std::streamsize xsputn(const char* /*text*/, std::streamsize length) override
    {
        count(static_cast<size_t>(length));
        return length;
    }

  private:
    void count(size_t length)
    {
        written += length;
        if (written > limit) {
            fail("output out of proportion to the input: the dialogue loops");
        }
    }
    size_t limit;
    size_t written = 0;
};

struct BusTrace {
    int initcalls = 0;
    bool initok = false;
    int exitcalls = 0;
};

BusTrace trace;

void checkblock(const int16_t* channel, const int16_t* equipment, const int16_t* count,
                const int32_t* address, const int8_t* buffer, const int16_t* status)
{
    if (channel != &bus::channel || equipment != &bus::equipment || count != &bus::count ||
        address != &bus::address || buffer != bus::buffer || status != &bus::status) {
        fail("a request that does not pass the bus request block");
    }
    if (*channel != 0 || *equipment != bus::moduleequipment) {
        fail("a request to another channel or equipment");
    }
    if (!trace.initok || trace.exitcalls != 0) {
        fail("a request outside initbus and exitbus");
    }
}

void checkedinitbus(int16_t* status)
{
    if (status != &bus::status || trace.initcalls++ != 0) {
        fail("initbus not called once with the block's status");
    }
    initbus(status);
    trace.initok = *status == 0;
}

void checkedexitbus(int16_t* status)
{
    if (status != &bus::status || !trace.initok || trace.exitcalls++ != 0) {
        fail("exitbus not called once after a successful initbus");
    }
    exitbus(status);
}

void checkedread(int16_t* channel, int16_t* equipment, int16_t* count, int32_t* address,
                 int8_t* buffer, int16_t* status)
{
    checkblock(channel, equipment, count, address, buffer, status);
    if (*count != 1 && !(*count == 2 && *address == 0)) {
        fail("a read other than one byte or the two bytes from 0");
    }
    readpackibyte(channel, equipment, count, address, buffer, status);
}

void checkedwrite(int16_t* channel, int16_t* equipment, int16_t* count, int32_t* address,
                  int8_t* buffer, int16_t* status)
{
    checkblock(channel, equipment, count, address, buffer, status);
    if (*count < 0 || *count > 16 || *address < 0 || *address > 15 || *address + *count > 16) {
        fail("a write beyond the module's 16 bits");
    }
    writepackqbyte(channel, equipment, count, address, buffer, status);
}

std::string statussequence(uint8_t failures, int16_t status)
{
    std::string sequence;
    for (unsigned call = 0; call < 8; ++call) {
        sequence += ((failures >> call) & 1U) != 0 ? std::to_string(status) + "," : "0,";
    }
    return sequence + "0";
}

void setcontrols(const uint8_t* control)
{
    (void)setenv("RIOSIM_INITBUS_STATUS", (control[0] & 1U) != 0 ? "7" : "0", 1);
    (void)setenv("RIOSIM_EXITBUS_STATUS", (control[0] & 2U) != 0 ? "5" : "0", 1);
    (void)setenv("RIOSIM_READ_STATUS", statussequence(control[1], -9).c_str(), 1);
    (void)setenv("RIOSIM_WRITE_STATUS", statussequence(control[2], 6).c_str(), 1);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    (void)unsetenv("RIOSIM_LOG");
    (void)unsetenv("RIOSIM_DELAY_MS");
    (void)unsetenv("RIOSIM_INPUTS");
    (void)unsetenv("RIOSIM_INPUTS_FILE");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t controlbytes = 3;
    const uint8_t nocontrol[controlbytes] = {0, 0, 0};
    const bool hascontrol = size >= controlbytes;
    setcontrols(hascontrol ? data : nocontrol);
    const size_t offset = hascontrol ? controlbytes : 0;

    std::istringstream in(std::string(reinterpret_cast<const char*>(data) + offset, size - offset));
    // Each entry costs at least two input bytes and writes at most about 600 bytes.
    CappedOutput sink(4096 + 400 * size);
    std::ostream out(&sink);
    const FieldbusLibrary library{bindfunction(checkedinitbus), bindfunction(checkedexitbus),
                                  bindfunction(checkedread), bindfunction(checkedwrite)};
    const BindReport report;
    std::ostringstream err;
    Console console{in, out, err, library, report, false, false};

    trace = BusTrace{};
    const int status = runconsole(console);

    if (trace.initcalls != 1) {
        fail("initbus not called exactly once");
    }
    if (trace.initok != (trace.exitcalls == 1) || trace.exitcalls > 1) {
        fail("exitbus not called exactly once after a successful initbus");
    }
    if (status != (trace.initok ? 0 : 1)) {
        fail("exit status does not match the start-up");
    }
    return 0;
}

// Calls functions built with the C and with the standard calling convention
// through the 32-bit call routine, with the library functions' argument
// lists, many times over: a routine that left the stack pointer wrong by
// even one argument would move it by megabytes here. Built for i386 and run
// under qemu-i386.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fieldbus/buscall.hpp"

namespace {

int16_t channel = 0;
int16_t equipment = 20;
int16_t count = 2;
int32_t address = 0;
int8_t buffer[2] = {0, 0};
int16_t status = 0;
int failures = 0;

void expect(bool condition, const char* what)
{
    if (!condition && failures++ < 10) {
        (void)std::printf("FAIL %s\n", what);
    }
}

bool isblock(const int16_t* c, const int16_t* e, const int16_t* n, const int32_t* a,
             const int8_t* b, const int16_t* s)
{
    return c == &channel && e == &equipment && n == &count && a == &address && b == buffer &&
           s == &status;
}

extern "C" {

__attribute__((cdecl, noinline)) void cdeclstatus(int16_t* s)
{
    *s = static_cast<int16_t>(*s + 1);
}

__attribute__((stdcall, noinline)) void stdcallstatus(int16_t* s)
{
    *s = static_cast<int16_t>(*s + 2);
}

__attribute__((cdecl, noinline)) void cdeclrequest(int16_t* c, int16_t* e, int16_t* n, int32_t* a,
                                                   int8_t* b, int16_t* s)
{
    expect(isblock(c, e, n, a, b, s), "cdecl request got the block's addresses");
    ++b[0];
}

__attribute__((stdcall, noinline)) void stdcallrequest(int16_t* c, int16_t* e, int16_t* n,
                                                       int32_t* a, int8_t* b, int16_t* s)
{
    expect(isblock(c, e, n, a, b, s), "stdcall request got the block's addresses");
    ++b[1];
}

} // extern "C"

// What a DLL's export gives: an address, bound as the declared type.
template <typename Declared, typename Actual> BoundFunction<Declared> exported(Actual* function)
{
    return BoundFunction<Declared>(reinterpret_cast<void (*)()>(function));
}

uintptr_t stackpointer()
{
    uintptr_t pointer = 0;
    __asm__ volatile("movl %%esp, %0" : "=r"(pointer));
    return pointer;
}

// Makes the calls and compares the stack pointer before and after them. The
// test is built with -maccumulate-outgoing-args, so that the compiler itself
// never moves the stack pointer inside a function's body.
__attribute__((noinline)) bool stackkept(int rounds)
{
    const uintptr_t before = stackpointer();
    for (int round = 0; round < rounds; ++round) {
        callstatusfunction(exported<initbusfunction>(cdeclstatus), &status);
        callstatusfunction(exported<initbusfunction>(stdcallstatus), &status);
        callrequestfunction(exported<readpackibytefunction>(cdeclrequest), &channel, &equipment,
                            &count, &address, buffer, &status);
        callrequestfunction(exported<readpackibytefunction>(stdcallrequest), &channel, &equipment,
                            &count, &address, buffer, &status);
    }
    const uintptr_t after = stackpointer();
    return before == after;
}

} // namespace

int main()
{
    const std::vector<std::string> names = exportnames("initbus", 4);
    expect(names == std::vector<std::string>{"initbus", "_initbus", "initbus@4", "_initbus@4"},
           "export names: plain, _name, then name@4, then _name@4");
    expect(exportnames("readpackibyte", 24).at(2) == "readpackibyte@24",
           "the decoration carries the argument bytes");

    constexpr int rounds = 100000;
    const bool kept = stackkept(rounds);
    expect(kept, "the stack pointer is where it was");
    expect(status == static_cast<int16_t>(rounds * 3), "every status call ran");
    expect(buffer[0] == static_cast<int8_t>(rounds) && buffer[1] == static_cast<int8_t>(rounds),
           "every request ran");
    (void)std::printf("%s: %d rounds, stack pointer %s\n", failures == 0 ? "ok" : "FAILED", rounds,
                      kept ? "kept" : "moved");
    return failures == 0 ? 0 : 1;
}

// 32-bit x86: a library function may remove its own arguments (stdcall) or
// leave that to the caller (cdecl). The routine keeps the stack pointer in
// ESI, which both conventions preserve, and puts it back after the call, so
// either leaves the stack as it was.
#include "fieldbus/buscall.hpp"

namespace {

// Pushes count pointer arguments, last first, calls function and restores
// the stack. The stack is 16-byte aligned at the call, as the System V ABI
// asks and Windows does not mind.
template <int count> void callpreservingstack(void (*function)(), void* const (&arguments)[count])
{
    static_assert(count == 1 || count == 6, "the library's functions take 1 or 6 arguments");
    constexpr int padding = (16 - (count * 4) % 16) % 16;
    void (*target)() = function;
    void* const* list = arguments;
    if constexpr (count == 1) {
        __asm__ volatile("movl %%esp, %%esi\n\t"
                         "andl $-16, %%esp\n\t"
                         "subl %[padding], %%esp\n\t"
                         "pushl (%%ecx)\n\t"
                         "call *%%edx\n\t"
                         "movl %%esi, %%esp\n\t"
                         : "+d"(target), "+c"(list)
                         : [padding] "i"(padding)
                         : "eax", "esi", "memory", "cc");
    } else {
        __asm__ volatile("movl %%esp, %%esi\n\t"
                         "andl $-16, %%esp\n\t"
                         "subl %[padding], %%esp\n\t"
                         "pushl 20(%%ecx)\n\t"
                         "pushl 16(%%ecx)\n\t"
                         "pushl 12(%%ecx)\n\t"
                         "pushl 8(%%ecx)\n\t"
                         "pushl 4(%%ecx)\n\t"
                         "pushl (%%ecx)\n\t"
                         "call *%%edx\n\t"
                         "movl %%esi, %%esp\n\t"
                         : "+d"(target), "+c"(list)
                         : [padding] "i"(padding)
                         : "eax", "esi", "memory", "cc");
    }
}

} // namespace

void callstatusfunction(StatusFunction function, int16_t* status)
{
    void* const arguments[1] = {status};
    callpreservingstack<1>(function.address, arguments);
}

void callrequestfunction(RequestFunction function, int16_t* channel, int16_t* equipment,
                         int16_t* count, int32_t* address, int8_t* buffer, int16_t* status)
{
    void* const arguments[6] = {channel, equipment, count, address, buffer, status};
    callpreservingstack<6>(function.address, arguments);
}

std::vector<std::string> exportnames(const char* name, int argumentbytes)
{
    const std::string plain = name;
    const std::string decorated = plain + "@" + std::to_string(argumentbytes);
    // Plain and C-decorated (_initbus) names first, then the standard call's.
    return {plain, "_" + plain, decorated, "_" + decorated};
}

// The four functions of the applicom communication library, as this program
// calls them. Every argument is the address of a field of the bus request
// block; no return value is used.
#pragma once

#include <cstdint>

extern "C" {
void initbus(int16_t* status);
void exitbus(int16_t* status);
void readpackibyte(int16_t* channel, int16_t* equipment, int16_t* count, int32_t* address,
                   int8_t* buffer, int16_t* status);
void writepackqbyte(int16_t* channel, int16_t* equipment, int16_t* count, int32_t* address,
                    int8_t* buffer, int16_t* status);
}

using initbusfunction = decltype(initbus);
using exitbusfunction = decltype(exitbus);
using readpackibytefunction = decltype(readpackibyte);
using writepackqbytefunction = decltype(writepackqbyte);

template <typename Function> class BoundFunction;
using StatusFunction = BoundFunction<initbusfunction>;
using RequestFunction = BoundFunction<readpackibytefunction>;

void callstatusfunction(StatusFunction function, int16_t* status);
void callrequestfunction(RequestFunction function, int16_t* channel, int16_t* equipment,
                         int16_t* count, int32_t* address, int8_t* buffer, int16_t* status);

// A library function as resolved at run time. It has no call operator: only
// the call routine calls it, in the way that the platform's library needs
// (on 32-bit Windows either calling convention must leave the stack intact).
template <typename Function> class BoundFunction {
  public:
    BoundFunction() = default;
    explicit BoundFunction(void (*address)()) : address(address)
    {
    }
    bool isbound() const
    {
        return address != nullptr;
    }

  private:
    void (*address)() = nullptr;
    friend void callstatusfunction(StatusFunction function, int16_t* status);
    friend void callrequestfunction(RequestFunction function, int16_t* channel, int16_t* equipment,
                                    int16_t* count, int32_t* address, int8_t* buffer,
                                    int16_t* status);
};

// A function of this program's own, taken as a bound library function.
template <typename Function> BoundFunction<Function> bindfunction(Function* function)
{
    // Through the generic function type, which converts to any other without a warning.
    return BoundFunction<Function>(reinterpret_cast<void (*)()>(function));
}

// The library's functions as resolved at run time; an unbound member means
// the library, or that function, could not be found.
struct FieldbusLibrary {
    StatusFunction initbus;
    StatusFunction exitbus;
    RequestFunction readpackibyte;
    RequestFunction writepackqbyte;
};

inline bool isbound(const FieldbusLibrary& library)
{
    return library.initbus.isbound() && library.exitbus.isbound() &&
           library.readpackibyte.isbound() && library.writepackqbyte.isbound();
}

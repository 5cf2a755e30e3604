// One calling convention on this platform: the functions are called as declared.
#include "fieldbus/buscall.hpp"

void callstatusfunction(StatusFunction function, int16_t* status)
{
    reinterpret_cast<initbusfunction*>(function.address)(status);
}

void callrequestfunction(RequestFunction function, int16_t* channel, int16_t* equipment,
                         int16_t* count, int32_t* address, int8_t* buffer, int16_t* status)
{
    reinterpret_cast<readpackibytefunction*>(function.address)(channel, equipment, count, address,
                                                               buffer, status);
}

std::vector<std::string> exportnames(const char* name, int /*argumentbytes*/)
{
    // A C compiler that decorates C names puts an underscore before them.
    const std::string plain = name;
    return {plain, "_" + plain};
}

// One calling convention on this platform: the functions are called as declared.
#include "buscall.hpp"

void callstatusfunction(initbusfunction* function, int16_t* status)
{
    function(status);
}

void callrequestfunction(readpackibytefunction* function, int16_t* channel, int16_t* equipment,
                         int16_t* count, int32_t* address, int8_t* buffer, int16_t* status)
{
    function(channel, equipment, count, address, buffer, status);
}

std::vector<std::string> exportnames(const char* name, int /*argumentbytes*/)
{
    return {name};
}

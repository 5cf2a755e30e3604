// A libapplicom that lacks writepackqbyte: the program must treat it as not resident.
#include "fieldbus/applicom.hpp"

extern "C" {

void initbus(int16_t* status)
{
    *status = 0;
}

void exitbus(int16_t* status)
{
    *status = 0;
}

void readpackibyte(int16_t* /*channel*/, int16_t* /*equipment*/, int16_t* /*count*/,
                   int32_t* /*address*/, int8_t* /*buffer*/, int16_t* status)
{
    *status = 0;
}

} // extern "C"

// Signal handlers here only record the signal; the main thread ends the
// session itself, so there is nothing to serialise.
#include "buslock.hpp"

void lockbus()
{
}

void unlockbus()
{
}

// The event that the first interruption sets for good, for the waits of the
// program's own threads; null before watchforinterruption, or when it could
// not be made.
#pragma once

#include <windows.h>

HANDLE interruptionwake();

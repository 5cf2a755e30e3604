// What the general help says of the status of an interrupted session, in
// the words of the platform's way of interrupting it.
#pragma once

const char* interruptionstatushelp();

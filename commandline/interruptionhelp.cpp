/*
 * Builds the help's line on an interrupted session's exit status, chosen by whether
 * interruptionsource reports a console event or a signal.
 */
#include "commandline/interruptionhelp.hpp"

#include "platform/interruption.hpp"

const char* interruptionstatushelp()
{
    if (interruptionsource() == InterruptionSource::consoleevent) {
        return "0xC000013A interrotto da Ctrl-C, Ctrl-Break, dalla chiusura della console,\n"
               "dalla fine della sessione o dallo spegnimento";
    }
    return "128+N interrotto dal segnale N, per il quale termina una volta chiuso il bus\n"
           "(Ctrl-C 130, SIGTERM 143, SIGHUP 129, SIGQUIT 131)";
}

/*
 * Copies the arguments after the program's name into strings; argc 0 gives none.
 */
#include "platform/arguments.hpp"

std::vector<std::string> programarguments(int argc, char** argv)
{
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

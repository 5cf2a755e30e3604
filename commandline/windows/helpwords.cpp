/*
 * True for the four help spellings, including the Windows-style ones.
 */
#include "commandline/helpwords.hpp"

bool ishelpword(const std::string& argument)
{
    return argument == "--help" || argument == "-h" || argument == "/?" || argument == "-?";
}

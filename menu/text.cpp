/*
 * Gives a view of a Text's filled bytes, valid while the Text lives.
 */
#include "menu/text.hpp"

std::string_view textof(const Text& text)
{
    return {text.bytes, text.length};
}

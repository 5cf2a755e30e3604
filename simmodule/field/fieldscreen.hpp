// The press program's screen: the keys and the 16 inputs as they are now,
// in a few lines within 80 columns. Text only, no terminal codes.
#pragma once

#include <string>

#include "simmodule/field/field.hpp"

namespace field {

// path: the inputs file; problem: why the last write failed, or "".
std::string screen(const Field& field, const std::string& path, const std::string& problem);

} // namespace field

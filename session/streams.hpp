// The streams a command talks through.
#pragma once

#include <ostream>

struct CommandStreams {
    std::ostream& out;
    std::ostream& err;
    bool errisconsole;
};

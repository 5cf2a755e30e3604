// The inputs file that the simulated module reads at each read, as the
// press program writes it: where it is by default, written whole or not at
// all, and held by one press program at a time.
#pragma once

#include <string>

namespace field {

// $XDG_RUNTIME_DIR/rioconsole-sim/inputs, or without that folder
// ${TMPDIR:-/tmp}/rioconsole-sim-UID/inputs.
std::string defaultpath();

// Makes the default file's folder, private to this user; refuses one that
// another user owns or that is not a folder. False with the reason.
bool makedefaultfolder(const std::string& path, std::string& problem);

// Writes text to a new file in path's folder and renames it over path: the
// module reads either the old text or the new, never a part. False with
// the reason, leaving no temporary file.
bool writeatomic(const std::string& path, const std::string& text, std::string& problem);

// Takes the lock beside path (path.lock) that a press program holds while
// it runs: a descriptor, or -1 with the reason, busy when another holds it.
int lockinputs(const std::string& path, bool& busy, std::string& problem);

} // namespace field

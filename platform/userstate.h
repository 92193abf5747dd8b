#pragma once
// The folder where this user's programs keep what must outlive a run of
// them and belongs to no document (the XDG base directories' state home).
#include <string>

namespace platform {

// $XDG_STATE_HOME when it is set to an absolute path, else
// $HOME/.local/state; empty when neither can be named. The folder may not
// exist yet: the caller makes it when it writes there.
std::string userStateFolder();

} // namespace platform

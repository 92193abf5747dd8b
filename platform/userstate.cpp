#include "platform/userstate.h"

#include <cstdlib>

namespace platform {

std::string userStateFolder()
{
    // A relative XDG path is invalid by the base directory rules and is
    // ignored, as they say.
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return state;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/state";
    return std::string();
}

} // namespace platform

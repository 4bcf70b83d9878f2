#pragma once
// The name of the user running the engine.
#include <string>

namespace platform {

// The login name of the process's user; false when it cannot be found.
bool GetUserName(std::string& name);

}  // namespace platform

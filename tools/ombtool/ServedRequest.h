#pragma once
// What the engine does with a request text: only the first words "execute",
// "iscr" and "scrp" are served; any other request is ignored.
#include <string>

namespace ombtool {

// True when the engine serves the request (up to its first zero byte).
bool IsServedRequest(const std::string& request);

// Why nothing is done for a request that is not served, naming its file
// (or "standard input" when file is empty).
std::string NotServedReason(const std::string& file);

}  // namespace ombtool

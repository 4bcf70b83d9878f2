/*
 * Tells from the first word of a request whether it is served, and words the message for one that
 * is not.
 */
#include "tools/ombtool/ServedRequest.h"

#include <vector>

#include "skiv/RequestManager.h"

namespace ombtool {

bool IsServedRequest(const std::string& request) {
    std::vector<std::string> words;
    std::string source;
    RequestManager::SplitRequest(request.substr(0, request.find('\0')), words, source);
    // Emptiness is tested first because a request without words has no words[0].
    return !words.empty() && (words[0] == "execute" || words[0] == "iscr" || words[0] == "scrp");
}

std::string NotServedReason(const std::string& file) {
    return (file.empty() ? std::string("standard input") : file) +
           " is not a request file: its first line does not begin with execute, iscr or scrp, so nothing was done";
}

}  // namespace ombtool

// Stand-in: requests cannot compile or run scripts yet; an empty script gets an empty reply, anything else an error.
#include "skiv/RequestManager.h"

namespace {

const char* const kNotAvailable = "Scripts from outside tools are not available yet: the script machine is not built.";

class StandInScriptRunner : public RequestManager::ScriptRunner {
public:
    bool Execute(const std::string& source, RequestManager::ReplyStream& reply) override {
        if (source.empty())
            return true;
        reply.Rewind();
        reply << kNotAvailable;
        return false;
    }
    bool Install(int, int, int, int, const std::string&, RequestManager::ReplyStream& reply) override {
        reply.Rewind();
        reply << kNotAvailable;
        return false;
    }
};

}  // namespace

std::unique_ptr<RequestManager::ScriptRunner> MakeRequestScriptRunner() {
    return std::make_unique<StandInScriptRunner>();
}

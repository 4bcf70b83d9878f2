// The script runner of outside requests: "execute" and "iscr" compile the
// source and run it at once on a machine of their own, with no budget, the
// machine's output laid over the reply.
#include <memory>
#include <string>

#include "skiv/MacroScript.h"
#include "skiv/Orderiser.h"
#include "skiv/RequestManager.h"
#include "skiv/SKIVMachine.h"

namespace {

class MachineScriptRunner : public RequestManager::ScriptRunner {
public:
    bool Execute(const std::string& source, RequestManager::ReplyStream& reply) override {
        Orderiser orderiser;
        SKIVMachine machine;
        std::unique_ptr<MacroScript> script(orderiser.Compile(source.c_str()));
        if (!script) {
            reply.Rewind();
            reply << orderiser.GetErrorText() << "\n";
            WriteSourceExcerpt(reply, orderiser.GetErrorPosition(), source);
            return false;
        }
        bool succeeded = true;
        machine.StartScriptExecuting(script.get(), AgentHandle(), AgentHandle(), theZeroSKIVVar, theZeroSKIVVar);
        machine.SetOutputStream(&reply, false);
        try {
            machine.UpdateVM(-1);
        } catch (const SKIVMachine::RunError& error) {
            // The reply holds the error alone, not the output made before it.
            reply.Rewind();
            reply << error.message();
            machine.WriteCurrentSourceExcerpt(reply);
            succeeded = false;
        }
        machine.StopScriptExecuting();
        machine.SetOutputStream(nullptr, false);
        return succeeded;
    }

    // Installing event scripts comes with the scriptorium.
    bool Install(int, int, int, int, const std::string&, RequestManager::ReplyStream& reply) override {
        reply.Rewind();
        reply << "Installing scripts from outside tools is not available yet: the scriptorium is not built.";
        return false;
    }
};

}  // namespace

std::unique_ptr<RequestManager::ScriptRunner> MakeRequestScriptRunner() {
    return std::make_unique<MachineScriptRunner>();
}

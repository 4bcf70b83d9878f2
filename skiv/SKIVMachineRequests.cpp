// The script runner of outside requests: "execute" and "iscr" compile the
// source and run it at once on a machine of their own, with no budget, the
// machine's output laid over the reply.
#include <memory>
#include <string>

#include "common/Catalogue.h"
#include "common/CatalogueMessageNumbers.h"
#include "skiv/MacroScript.h"
#include "skiv/Orderiser.h"
#include "skiv/RequestManager.h"
#include "skiv/SKIVMachine.h"
#include "skiv/ScriptHost.h"
#include "skiv/Scriptorium.h"

namespace {

// The compiled script, or null with the reply holding the compiler's error
// and the source around it.
std::unique_ptr<MacroScript> CompileForReply(Orderiser& orderiser, const std::string& source,
                                             RequestManager::ReplyStream& reply) {
    std::unique_ptr<MacroScript> script(orderiser.Compile(source.c_str()));
    if (!script) {
        reply.Rewind();
        reply << orderiser.GetErrorText() << "\n";
        WriteSourceExcerpt(reply, orderiser.GetErrorPosition(), source);
    }
    return script;
}

class MachineScriptRunner : public RequestManager::ScriptRunner {
public:
    bool Execute(const std::string& source, RequestManager::ReplyStream& reply) override {
        Orderiser orderiser;
        SKIVMachine machine;
        std::unique_ptr<MacroScript> script = CompileForReply(orderiser, source, reply);
        if (!script)
            return false;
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

    // "scrp": the compiled script becomes the event script of the
    // classifier in the world's scriptorium, unless the one there is running.
    bool Install(int family, int genus, int species, int event, const std::string& source,
                 RequestManager::ReplyStream& reply) override {
        Orderiser orderiser;
        std::unique_ptr<MacroScript> script = CompileForReply(orderiser, source, reply);
        if (!script)
            return false;
        Scriptorium* scriptorium = theScriptHost().GetScriptorium();
        if (!scriptorium)
            throw BasicException("RequestManager::HandleIncoming: no world to install the script in");
        const Classifier classifier(family, genus, species, event);
        script->SetClassifier(classifier);
        if (scriptorium->InstallScript(script.get())) {
            script.release();
            reply << theCatalogue().Get("script_error", scriptErrorInstalled);
            return true;
        }
        reply << theCatalogue().Get("script_error", scriptErrorScriptPrefix);
        classifier.Dump(reply, true);
        reply << theCatalogue().Get("script_error", scriptErrorRunningSuffix);
        return false;
    }
};

}  // namespace

std::unique_ptr<RequestManager::ScriptRunner> MakeRequestScriptRunner() {
    return std::make_unique<MachineScriptRunner>();
}

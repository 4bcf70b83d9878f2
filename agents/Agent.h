#pragma once
// Stand-in agent; still lacks physics, images, ports, messages, event scripts,
// the agent kinds and most of its archive form. Holds what the script
// machine relies on: the killed flags, the unique id, OV variables and its
// own machine.
#include <string>

#include "agents/AgentHandle.h"
#include "common/PersistantObject.h"
#include "skiv/SKIVMachine.h"
#include "skiv/SKIVVar.h"

class Agent : public PersistantObject {
public:
    Agent();
    ~Agent() override;
    Agent(const Agent&) = delete;
    Agent& operator=(const Agent&) = delete;

    const char* GetClassName() const override { return "Agent"; }
    bool IsAgent() const override { return true; }
    // The stand-in stores its unique id and OV variables only.
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    // Marks the agent garbaged, stops its script and gives back its own
    // handle; the agent is deleted when the last handle lets go.
    void Kill();

    std::string constructionError;
    AgentHandle selfHandle;
    SKIVVar objectVariables[100];
    bool running = true;
    SKIVMachine machine;
    int uniqueId = 0;
    bool garbaged = false;
    bool toBeKilled = false;
    int referenceCount = 0;
    int typeWord = 1;
};

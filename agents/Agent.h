#pragma once
// Stand-in agent; still lacks physics, images, ports, messages, event scripts,
// persistence and the agent kinds. Holds what the script machine relies on.
#include <string>

#include "agents/AgentHandle.h"
#include "skiv/SKIVMachine.h"
#include "skiv/SKIVVar.h"

class Agent {
public:
    Agent();
    virtual ~Agent();
    Agent(const Agent&) = delete;
    Agent& operator=(const Agent&) = delete;

    // Marks the agent garbaged and gives back its own handle.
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

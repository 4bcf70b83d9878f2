#pragma once
// Reads one untrusted input as a whole world's archive into a fresh world,
// then lets the world go. Shared by the fuzz target and the test that reads
// every kept input.
//
// Input: byte 0 chooses the form (bit 0 set: the rest is a whole archive
// stream; clear: the rest is the plain body, compressed behind the header
// here).
#include <cstdint>
#include <sstream>
#include <string>

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "app/App.h"
#include "common/OmbrelianArchive.h"
#include "fuzz/ArchiveFuzzSupport.h"
#include "fuzz/CatalogueTexts.h"
#include "skiv/SKIVDescription.h"
#include "skiv/SKIVMachine.h"
#include "world/World.h"

namespace world_archive_fuzz {

inline void Prepare() {
    static const bool prepared = [] {
        SKIVDescription::RegisterTables();
        SKIVMachine::InitialiseHandlerTables();
        return true;
    }();
    static_cast<void>(prepared);
    const char* const tags[][2] = {{"World Friendly Name", "\"fuzz\"\n"},
                                   {"Navigable CA Indices", "\"18\"\n\"19\"\n"},
                                   {"Pointer Information", "\"2 1 1\"\n\"5 2\"\n\"hand\"\n"}};
    for (const auto& [tag, entries] : tags)
        fuzz_texts::ReadTagIfAbsent(tag, entries);
}

// A fresh world adopted by the application, named as the start-up world so
// that no bootstrap folder runs.
inline World& FreshWorld() {
    World* world = new World;
    world->Init();
    theApp().AdoptWorld(std::unique_ptr<World>(world));
    return *world;
}

inline void LetGo() {
    theApp().AdoptWorld(nullptr);
    theAgentManager().KillAllAgents();
    theAgentManager().DropQueuedScripts();
}

inline std::string ReadInput(const unsigned char* data, std::size_t size) {
    Prepare();
    if (size == 0)
        return std::string();
    const std::string bytes = archive_fuzz_support::StreamOf(data, size, data[0] & 1);
    World& world = FreshWorld();
    bool read = false;
    std::string refusal =
        archive_fuzz_support::RefusalOf(bytes, [&](OmbrelianArchive& archive) { read = world.ReadWhole(archive); });
    if (refusal.empty() && !read)
        refusal = "refused";
    LetGo();
    return refusal;
}

// A well-formed input: a world with agents that refer to each other, a
// delayed message, a queued script, game variables and a history.
inline std::string Seed() {
    Prepare();
    std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
    {
        World& world = FreshWorld();
        AgentHandle a(new Agent), b(new Agent);
        theAgentManager().RegisterAgent(a);
        theAgentManager().RegisterAgent(b);
        a.GetAgent().objectVariables[0].SetAgent(b);
        b.GetAgent().objectVariables[1].SetString("seed");
        SKIVVar number;
        number.SetInteger(3);
        world.WriteMessage(a, b, 1000, number, number, 5);
        theAgentManager().QueueScript(127, a, number, number);
        world.GetGameVariable("seed").SetFloat(0.5f);
        world.GetHistoryStore().GetCreatureHistory("m-seed").AddEvent(100, "a", "b", false);
        OmbrelianArchive archive(stream, OmbrelianArchive::Save);
        world.Write(archive);
        archive.Finish();
        LetGo();
    }
    return std::string(1, '\x01') + stream.str();
}

}  // namespace world_archive_fuzz

#pragma once
// Reads one untrusted input as a run of port bundles in their archive form,
// then checks that every link read is held from both ends and frees it all.
// Shared by the fuzz target and the tests that read kept and forged inputs.
//
// Input: byte 0 chooses the form (bit 0 set: the rest is a whole archive
// stream; clear: the rest is the plain body, compressed behind the header
// here). Bundles are read until the archive ends (at most 16).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "agents/PortBundle.h"
#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"
#include "fuzz/ArchiveFuzzSupport.h"
#include "fuzz/MachineArchiveFuzzHarness.h"

namespace port_archive_fuzz {

// Every port and bundle the reader makes (agents are the machine harness's).
inline std::set<PersistantObject*>& Live() {
    static std::set<PersistantObject*> live;
    return live;
}

using TrackedPort = archive_fuzz_support::Tracked<Port, Live>;
using TrackedInput = archive_fuzz_support::Tracked<InputPort, Live>;
using TrackedOutput = archive_fuzz_support::Tracked<OutputPort, Live>;
using TrackedBundle = archive_fuzz_support::Tracked<PortBundle, Live>;

inline void Prepare() {
    machine_archive_fuzz::Prepare();
    static const int prepared = [] {
        ClassRegistry::Register("Port", []() -> PersistantObject* { return new TrackedPort; });
        ClassRegistry::Register("InputPort", []() -> PersistantObject* { return new TrackedInput; });
        ClassRegistry::Register("OutputPort", []() -> PersistantObject* { return new TrackedOutput; });
        ClassRegistry::Register("PortBundle", []() -> PersistantObject* { return new TrackedBundle; });
        return 0;
    }();
    (void)prepared;
}

// What reading one input came to.
struct Outcome {
    std::string refusal;     // the archive's exception text, "" when none
    bool allRead = true;     // every bundle's Read answered true
    bool consistent = true;  // every link is held from both ends
};

inline bool LinksHeldFromBothEnds() {
    for (PersistantObject* object : Live()) {
        if (const auto* input = dynamic_cast<const InputPort*>(object)) {
            const OutputPort* output = input->GetConnectedOutput();
            if (!output)
                continue;
            int listed = 0;
            for (const InputPort* fed : output->GetInputs())
                listed += fed == input;
            if (listed != 1)
                return false;
        } else if (const auto* output = dynamic_cast<const OutputPort*>(object)) {
            for (const InputPort* fed : output->GetInputs())
                if (fed->GetConnectedOutput() != output)
                    return false;
        }
    }
    return true;
}

// Frees what reading made: bundles (with the ports they own), then the
// ports no bundle took, then the agents, whose handles the ports let go.
inline void FreeMadeSince(const std::set<PersistantObject*>& before, const std::set<PersistantObject*>& agentsBefore) {
    std::vector<PortBundle*> bundles;
    for (PersistantObject* object : Live())
        if (!before.count(object))
            if (auto* bundle = dynamic_cast<PortBundle*>(object))
                bundles.push_back(bundle);
    for (PortBundle* bundle : bundles) {
        bundle->ClearOwners();
        delete bundle;
    }
    std::vector<Port*> ports;
    for (PersistantObject* object : Live())
        if (!before.count(object))
            if (auto* port = dynamic_cast<Port*>(object))
                ports.push_back(port);
    for (Port* port : ports)
        port->SetOwner(AgentHandle());
    for (Port* port : ports)
        delete port;
    machine_archive_fuzz::FreeMadeSince(agentsBefore);
}

inline Outcome Read(const unsigned char* data, std::size_t size) {
    Prepare();
    Outcome outcome;
    if (size == 0)
        return outcome;
    const std::string bytes = archive_fuzz_support::StreamOf(data, size, data[0] & 1);
    const std::set<PersistantObject*> before = Live();
    const std::set<PersistantObject*> agentsBefore = machine_archive_fuzz::Live();
    outcome.refusal = archive_fuzz_support::RefusalOf(bytes, [&outcome](OmbrelianArchive& archive) {
        for (int i = 0; i < 16 && !archive.AtEnd(); ++i) {
            PortBundle* bundle = new TrackedBundle;
            if (!bundle->Read(archive))
                outcome.allRead = false;
        }
    });
    outcome.consistent = LinksHeldFromBothEnds();
    FreeMadeSince(before, agentsBefore);
    return outcome;
}

// Answers the refusal text ("" when read); a link held from one end only
// is a fault the fuzzer must report.
inline std::string ReadInput(const unsigned char* data, std::size_t size) {
    const Outcome outcome = Read(data, size);
    if (!outcome.consistent)
        std::abort();
    return outcome.refusal;
}

// A whole archive stream (form byte 1) of what write puts in it.
template <class Write>
std::string Stream(Write write) {
    std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
    {
        OmbrelianArchive archive(static_cast<std::ostream&>(stream), OmbrelianArchive::Save);
        write(archive);
        archive.Finish();
    }
    return std::string(1, '\x01') + stream.str();
}

// A well-formed input: two bundles, the second's output feeding one input of
// each, with a hole among the first's inputs and an activity set.
inline std::string Seed() {
    return Stream([](OmbrelianArchive& archive) {
        PortBundle first, second;
        first.CreateInputPort(2, "in", "first's input", Vector2D(1, 2), 1000);
        first.CreateOutputPort(0, "out", "unconnected", Vector2D(3, 4));
        second.CreateInputPort(0, "loop", "fed by its own output", Vector2D(), 1001);
        second.CreateOutputPort(1, "out", "feeds both", Vector2D(5, 6));
        first.GetInputPort(2)->Connect(second.GetOutputPort(1));
        second.GetInputPort(0)->Connect(second.GetOutputPort(1));
        first.GetInputPort(2)->SetActivity(120);
        first.Write(archive);
        second.Write(archive);
    });
}

}  // namespace port_archive_fuzz

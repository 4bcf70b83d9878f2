#pragma once
// Reads one untrusted input as the archive form of the world's message
// queue, then delivers everything it read. Shared by the fuzz target and the
// test that reads every kept input.
//
// Input: byte 0 chooses the form (bit 0 set: the rest is a whole archive
// stream; clear: the rest is the plain body, compressed behind the header
// here).
#include <cstdint>
#include <limits>
#include <set>
#include <sstream>
#include <string>

#include "agents/MessageQueue.h"
#include "common/OmbrelianArchive.h"
#include "fuzz/MachineArchiveFuzzHarness.h"

namespace message_queue_fuzz {

inline std::string ReadInput(const unsigned char* data, std::size_t size) {
    machine_archive_fuzz::Prepare();
    if (size == 0)
        return std::string();
    const std::string bytes = archive_fuzz_support::StreamOf(data, size, data[0] & 1);
    const std::set<PersistantObject*> before = machine_archive_fuzz::Live();
    std::uint32_t clock = std::numeric_limits<std::uint32_t>::max();
    std::string refusal;
    {
        MessageQueue queue(clock);
        refusal = archive_fuzz_support::RefusalOf(
            bytes, [&queue](OmbrelianArchive& archive) { ReadMessageQueue(archive, queue); });
        AgentMessage message;
        while (queue.GetNextMessage(message)) {
        }
    }
    machine_archive_fuzz::FreeMadeSince(before);
    return refusal;
}

// A well-formed input: one delayed message between two agents with a
// string parameter, and one immediate message from nobody. The machine's
// tables are made first, since the agents' machines write a command name.
inline std::string Seed() {
    machine_archive_fuzz::Prepare();
    std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
    {
        OmbrelianArchive archive(stream, OmbrelianArchive::Save);
        Agent* a = new Agent;
        Agent* b = new Agent;
        AgentHandle from(a), to(b);
        const std::uint32_t clock = 0;
        MessageQueue queue(clock);
        SKIVVar text;
        text.SetString("seed");
        queue.Add(from, to, 3, text, SKIVVar(), 7);
        queue.Add(AgentHandle(), from, 0, SKIVVar(), SKIVVar(), 0);
        WriteMessageQueue(archive, queue);
        archive.Finish();
        queue.Clear();
        a->Kill();
        b->Kill();
    }
    return std::string(1, '\x01') + stream.str();
}

}  // namespace message_queue_fuzz

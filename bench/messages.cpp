// The world's message queue beside plain containers doing the same work: a
// std::deque for immediate messages and a std::multiset ordered by due tick
// for delayed ones. Posting and delivering 100,000 messages, half of them
// delayed, is measured for both; then killing 1,000 agents with 100,000
// messages queued (2,000 of them theirs) is measured beside delivering a
// queue of that size. Each
// benchmark also reports the heap allocations made per delivered message
// while delivering (counted by this program's operator new).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <set>
#include <vector>

#include "agents/Agent.h"
#include "agents/MessageQueue.h"
#include "app/App.h"
#include "tests/support/CountedAllocations.h"
#include "world/World.h"

namespace {

constexpr int kMessages = 100000;
constexpr int kAgents = 2000;
constexpr int kKills = 1000;
constexpr int kLongestDelay = 16;

// Agents outside any manager: only their handles and counts are used.
class Agents {
public:
    Agents() {
        for (int i = 0; i < kAgents; ++i)
            handles.emplace_back(new Agent);
    }
    ~Agents() {
        for (AgentHandle& h : handles)
            h.GetAgent().Kill();
    }
    const AgentHandle& operator[](int i) const { return handles[static_cast<std::size_t>(i % kAgents)]; }
    std::vector<AgentHandle> handles;
};

Agents& TheAgents() {
    static Agents agents;
    return agents;
}

// Message i: from agent i, to agent i * 7 + 1, delayed by 1 to 16 ticks
// when i is odd.
int DelayOf(int i) { return i % 2 ? 1 + (i / 2) % kLongestDelay : 0; }

void Post(MessageQueue& queue, const SKIVVar& p) {
    Agents& agents = TheAgents();
    for (int i = 0; i < kMessages; ++i)
        queue.Add(agents[i], agents[i * 7 + 1], 10, p, p, DelayOf(i));
}

// Delivers everything, moving the clock on one tick at a time; answers the
// messages delivered.
long long Deliver(MessageQueue& queue, std::uint32_t& clock) {
    long long delivered = 0;
    AgentMessage message;
    for (int tick = 0; tick <= kLongestDelay; ++tick, ++clock)
        while (queue.GetNextMessage(message))
            ++delivered;
    return delivered;
}

void Report(benchmark::State& state, long long delivered, long long allocations) {
    state.counters["allocs_per_delivery"] =
        delivered ? static_cast<double>(allocations) / static_cast<double>(delivered) : 0.0;
}

void BM_QueuePostAndDeliver(benchmark::State& state) {
    TheAgents();
    std::uint32_t clock = 1000;
    MessageQueue queue(clock);
    const SKIVVar p;
    long long delivered = 0, allocations = 0;
    for (auto _ : state) {
        Post(queue, p);
        const long long before = ProgramAllocations();
        delivered += Deliver(queue, clock);
        allocations += ProgramAllocations() - before;
    }
    Report(state, delivered, allocations);
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_QueuePostAndDeliver)->Unit(benchmark::kMillisecond);

struct ByTick {
    bool operator()(const AgentMessage& a, const AgentMessage& b) const { return a.tick < b.tick; }
};

void BM_PlainContainersPostAndDeliver(benchmark::State& state) {
    std::uint32_t clock = 1000;
    std::deque<AgentMessage> immediate;
    std::multiset<AgentMessage, ByTick> delayed;
    Agents& agents = TheAgents();
    const SKIVVar p;
    long long delivered = 0, allocations = 0;
    for (auto _ : state) {
        for (int i = 0; i < kMessages; ++i) {
            const int delay = DelayOf(i);
            if (delay == 0)
                immediate.emplace_back(agents[i], agents[i * 7 + 1], 10, p, p, 0);
            else
                delayed.emplace(agents[i], agents[i * 7 + 1], 10, p, p, clock + static_cast<std::uint32_t>(delay));
        }
        const long long before = ProgramAllocations();
        AgentMessage message;
        for (int tick = 0; tick <= kLongestDelay; ++tick, ++clock) {
            for (;;) {
                if (!immediate.empty()) {
                    message = std::move(immediate.front());
                    immediate.pop_front();
                } else if (!delayed.empty() && delayed.begin()->tick <= clock) {
                    message = std::move(delayed.extract(delayed.begin()).value());
                } else {
                    break;
                }
                ++delivered;
            }
        }
        allocations += ProgramAllocations() - before;
    }
    Report(state, delivered, allocations);
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_PlainContainersPostAndDeliver)->Unit(benchmark::kMillisecond);

// Delivering a queue of 100,000 messages, posting not timed.
void BM_QueueDeliverOnly(benchmark::State& state) {
    std::uint32_t clock = 1000;
    MessageQueue queue(clock);
    const SKIVVar p;
    long long delivered = 0, allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Post(queue, p);
        state.ResumeTiming();
        const long long before = ProgramAllocations();
        delivered += Deliver(queue, clock);
        allocations += ProgramAllocations() - before;
    }
    Report(state, delivered, allocations);
}
BENCHMARK(BM_QueueDeliverOnly)->Unit(benchmark::kMillisecond);

// Killing 1,000 agents, each of which sent and receives messages of that
// same queue: the world's own queue, which every kill tells.
void BM_QueueKill1000Agents(benchmark::State& state) {
    TheAgents();
    static World* world = [] {
        World* w = new World;
        theApp().AdoptWorld(std::unique_ptr<World>(w));
        return w;
    }();
    MessageQueue& queue = world->GetMessageQueue();
    const SKIVVar p;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<AgentHandle> doomed;
        for (int i = 0; i < kKills; ++i)
            doomed.emplace_back(new Agent);
        Post(queue, p);
        for (int i = 0; i < kMessages; i += kMessages / (kKills * 2)) {
            queue.Add(doomed[static_cast<std::size_t>(i % kKills)], TheAgents()[i], 10, p, p, DelayOf(i));
            queue.Add(TheAgents()[i], doomed[static_cast<std::size_t>((i / 3) % kKills)], 10, p, p, DelayOf(i + 1));
        }
        state.ResumeTiming();
        for (AgentHandle& agent : doomed)
            agent.GetAgent().Kill();
        state.PauseTiming();
        doomed.clear();
        queue.Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QueueKill1000Agents)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

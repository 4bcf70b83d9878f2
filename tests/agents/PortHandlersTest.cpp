// The PRT: commands and ECON as scripts use them: making, removing and
// counting ports, joining, breaking and signalling, the tables' values,
// their errors, and the order in which ECON visits a connective system.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "AgentTestSupport.h"
#include "agents/AgentMessage.h"
#include "skiv/ScriptoriumTestSupport.h"
#include "world/World.h"

using namespace agent_test;
using machine_test::RunResult;
using machine_test::ScriptRun;

namespace {

class PortCommands : public scriptorium_test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        a = RegisterKind(2, 5, 1);
        b = RegisterKind(2, 5, 2);
        c = RegisterKind(2, 5, 3);
    }

    // Runs the source to its end with a as OWNR and TARG; "A", "B" and "C"
    // in the source stand for the three agents.
    RunResult Run(std::string source) {
        for (auto [name, agent] : {std::pair{"A", &a}, std::pair{"B", &b}, std::pair{"C", &c}}) {
            if (source.find(name) == std::string::npos)
                continue;
            const std::string id = "agnt " + std::to_string(agent->GetAgent().uniqueId);
            for (size_t at = source.find(name); at != std::string::npos; at = source.find(name, at + id.size()))
                source.replace(at, 1, id);
        }
        ScriptRun run(source);
        EXPECT_TRUE(run.Compiled()) << source << ": " << run.CompileError();
        if (!run.Compiled())
            return RunResult();
        run.Start(a);
        return run.Update(-1);
    }
    std::string Output(const std::string& source) {
        RunResult result = Run(source);
        EXPECT_FALSE(result.failed) << source << ": " << result.error;
        return result.output;
    }
    static std::vector<AgentMessage> Messages() {
        std::vector<AgentMessage> out;
        AgentMessage message;
        while (TheWorld().GetNextMessage(message))
            out.push_back(message);
        return out;
    }

    AgentHandle a, b, c;
};

TEST_F(PortCommands, MakingRemovingAndCountingPorts) {
    struct Case {
        const char* source;
        const char* output;
    };
    const Case cases[] = {
        {"prt: inew 3 \"in\" \"d\" 0 0 1000 outv prt: itot prt: izap 3 outv prt: itot", "40"},
        {"prt: onew 2 \"out\" \"d\" 0 0 outv prt: otot prt: ozap 2 outv prt: otot", "30"},
        {"prt: inew -1 \"in\" \"d\" 0 0 1000 prt: onew -5 \"o\" \"d\" 0 0 outv prt: itot outv prt: otot", "00"},
        {"prt: inew 65535 \"in\" \"d\" 0 0 1 outv prt: itot prt: izap 65535 outv prt: itot", "655360"},
        {"prt: inew 0 \"x\" \"d\" 0 0 1 prt: inew 2 \"y\" \"d\" 0 0 1 prt: izap 2 prt: izap 9 prt: izap -1 "
         "outv prt: itot outs prt: name A 0 0 outs prt: name A 0 2 outs prt: name A 1 0",
         "1x"},
        {"prt: onew 1 \"first\" \"d\" 0 0 prt: onew 1 \"second\" \"d\" 0 0 outs prt: name A 1 1", "second"},
    };
    for (const Case& c : cases) {
        a = RegisterKind(2, 5, 1);
        EXPECT_EQ(Output(c.source), c.output) << c.source;
    }
}

TEST_F(PortCommands, IdsAboveTheLimitAreOutOfRangeAndCreateNothing) {
    for (const char* source : {"prt: inew 65536 \"in\" \"d\" 0 0 1000", "prt: onew 2147483647 \"o\" \"d\" 0 0"}) {
        RunResult result = Run(source);
        EXPECT_TRUE(result.failed) << source;
        EXPECT_EQ(result.error, SkivText(21)) << source;
    }
    EXPECT_EQ(a.GetAgent().ports.GetInputPortCount(), 0);
    EXPECT_EQ(a.GetAgent().ports.GetOutputPortCount(), 0);
}

TEST_F(PortCommands, JoinSendFromAndFrmaBetweenAgents) {
    Output(
        "prt: onew 0 \"out\" \"d\" 0 0 prt: onew 1 \"out1\" \"d\" 0 0 "
        "targ B prt: inew 3 \"in\" \"d\" 0 0 1000 prt: inew 0 \"in0\" \"d\" 0 0 1001");
    EXPECT_EQ(Output("targ B outv prt: from 3 outs \" \" outv prt: from 7 outs \" \" seta va00 prt: frma 3 "
                     "seta va01 prt: frma 7 outv type va00 outs \" \" outv type va01"),
              "-2 -1 -1 -1");
    EXPECT_EQ(Output("prt: join A 1 B 3 targ B outv prt: from 3 outs \" \" targ prt: frma 3 outv unid"),
              "1 " + std::to_string(a.GetAgent().uniqueId));
    // Joining a connected input moves it to the new output.
    EXPECT_EQ(Output("prt: join A 0 B 3 prt: join A 0 B 0 targ B outv prt: from 3 outv prt: from 0"), "00");
    EXPECT_TRUE(a.GetAgent().ports.GetOutputPort(1)->GetInputs().empty());

    Messages();
    Output("prt: send 0 7");
    const std::vector<AgentMessage> sent = Messages();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].GetMessage(), 1000);
    EXPECT_EQ(sent[1].GetMessage(), 1001);
    for (const AgentMessage& m : sent) {
        EXPECT_EQ(m.GetFrom(), a);
        EXPECT_EQ(m.GetTo(), b);
        EXPECT_EQ(m.GetP1().GetInteger(), 7);
    }
    EXPECT_EQ(b.GetAgent().ports.GetInputPort(3)->GetActivity(), 200);

    // An output feeding an input of its own agent.
    EXPECT_EQ(Output("prt: inew 0 \"self\" \"d\" 0 0 5 prt: join A 1 A 0 outv prt: from 0"), "1");
    // KRAK breaks an input's link, or every link of an output.
    EXPECT_EQ(Output("targ B prt: krak B 0 3 outv prt: from 3 prt: krak A 1 0 outv prt: from 0"), "-2-2");
}

TEST_F(PortCommands, MissingPortsAndAgentsRaiseTheirErrors) {
    Output("prt: onew 0 \"out\" \"d\" 0 0 targ B prt: inew 0 \"in\" \"d\" 0 0 1000");
    struct Case {
        const char* source;
        int error;
        bool invalidAgent;
    };
    const Case cases[] = {
        {"prt: join A 1 B 0", 15, false},
        {"prt: join A -1 B 0", 15, false},
        {"prt: join A 0 B 1", 15, false},
        {"prt: join A 0 B -1", 15, false},
        {"prt: send 3 0", 15, false},
        {"prt: send -1 0", 15, false},
        {"prt: krak A 1 4", 15, false},
        {"prt: krak A 0 0", 15, false},
        {"targ null prt: inew 0 \"i\" \"d\" 0 0 1", 7, true},
        {"targ null prt: izap 0", 7, true},
        {"targ null prt: send 0 1", 7, true},
        {"targ null prt: bang 5", 7, true},
        {"targ null outv prt: itot", 7, true},
        {"targ null outv prt: from 0", 7, true},
        {"outs prt: name null 0 0", 9, true},
        {"econ null next", 9, true},
    };
    for (const Case& c : cases) {
        RunResult result = Run(c.source);
        EXPECT_TRUE(result.failed) << c.source;
        EXPECT_EQ(result.invalidAgent, c.invalidAgent) << c.source;
        EXPECT_EQ(result.error, SkivText(c.error)) << c.source;
    }
    // JOIN and KRAK do not check their agents: the guarded access fails.
    for (const char* source : {"prt: join null 0 B 0", "prt: join A 0 null 0", "prt: krak null 0 0"}) {
        RunResult result = Run(source);
        EXPECT_TRUE(result.failed) << source;
        EXPECT_NE(result.error.find("AHE0001"), std::string::npos) << source << ": " << result.error;
    }
}

TEST_F(PortCommands, BangBreaksNothingAtOneAndEverythingAbove100) {
    // a has inputs fed by b and outputs feeding c, with a hole on each side.
    Output(
        "targ B prt: onew 0 \"o\" \"d\" 0 0 targ C prt: inew 0 \"i\" \"d\" 0 0 1 prt: inew 1 \"i\" \"d\" 0 0 1 "
        "targ A prt: inew 0 \"i\" \"d\" 0 0 1 prt: inew 2 \"i\" \"d\" 0 0 1 prt: onew 1 \"o\" \"d\" 0 0 "
        "prt: join B 0 A 0 prt: join B 0 A 2 prt: join A 1 C 0 prt: join A 1 C 1");
    const auto links = [this] {
        return b.GetAgent().ports.GetOutputPort(0)->GetInputCount() +
               a.GetAgent().ports.GetOutputPort(1)->GetInputCount();
    };
    for (int strength : {-5, 0, 1}) {
        for (int i = 0; i < 20; ++i)
            Output("prt: bang " + std::to_string(strength));
        EXPECT_EQ(links(), 4) << strength;
    }
    Output("prt: bang 101");
    EXPECT_EQ(links(), 0);
}

TEST_F(PortCommands, BangWithMiddleStrengthBreaksSomeLinks) {
    // 50 inputs fed by one output: strength 51 breaks each with chance 1/2.
    Output(
        "targ B prt: onew 0 \"o\" \"d\" 0 0 targ A setv va00 0 reps 50 prt: inew va00 \"i\" \"d\" 0 0 1 "
        "prt: join B 0 A va00 addv va00 1 repe prt: bang 51");
    const int left = b.GetAgent().ports.GetOutputPort(0)->GetInputCount();
    EXPECT_GT(left, 5);
    EXPECT_LT(left, 45);
}

TEST_F(PortCommands, EconVisitsTheConnectiveSystemFromTheFarEndToTheStart) {
    // A chain a -> b -> c, and d joined to nothing.
    AgentHandle d = RegisterKind(2, 5, 4);
    Output(
        "prt: onew 0 \"o\" \"d\" 0 0 targ B prt: inew 0 \"i\" \"d\" 0 0 1 prt: onew 0 \"o\" \"d\" 0 0 "
        "targ C prt: inew 0 \"i\" \"d\" 0 0 1 prt: join A 0 B 0 prt: join B 0 C 0");
    EXPECT_EQ(Output("econ B outv spcs next"), "312");
    EXPECT_EQ(Output("econ A outv spcs next"), "321");
    EXPECT_EQ(Output("econ agnt " + std::to_string(d.GetAgent().uniqueId) + " outv spcs next outv spcs"), "41");
    // A loop through one agent and a dead owner's former links.
    Output("targ C prt: onew 0 \"o\" \"d\" 0 0 targ A prt: inew 0 \"i\" \"d\" 0 0 1 prt: join C 0 A 0");
    EXPECT_EQ(Output("econ B outv spcs next"), "312");
    theAgentManager().KillAgent(c);
    EXPECT_EQ(Output("econ B outv spcs next"), "12");
}

// What ECON should visit, found the plain way: breadth first from start,
// inputs' sources in port order, then outputs' destinations in port and
// link order; each live agent once. NEXT takes them from the last found.
std::string ExpectedEcon(const AgentHandle& start) {
    std::vector<Agent*> found{start.GetAgentPointer()};
    std::set<Agent*> met(found.begin(), found.end());
    auto add = [&](AgentHandle owner) {
        if (owner.IsValid() && met.insert(owner.GetAgentPointer()).second)
            found.push_back(owner.GetAgentPointer());
    };
    for (size_t i = 0; i < found.size(); ++i) {
        const PortBundle& ports = found[i]->ports;
        for (int p = 0; p < ports.GetInputPortCount(); ++p) {
            const InputPort* input = ports.GetInputPort(static_cast<unsigned>(p));
            if (input && input->GetConnectedOutput())
                add(input->GetConnectedOutput()->GetOwner());
        }
        for (int p = 0; p < ports.GetOutputPortCount(); ++p) {
            if (const OutputPort* output = ports.GetOutputPort(static_cast<unsigned>(p)))
                for (const InputPort* input : output->GetInputs())
                    add(input->GetOwner());
        }
    }
    std::string out;
    for (auto agent = found.rbegin(); agent != found.rend(); ++agent)
        out += std::to_string((*agent)->uniqueId) + " ";
    return out;
}

TEST_F(PortCommands, EconVisitsEveryAgentOfALargeWebOnceInOrderWalkAfterWalk) {
    // 300 agents with holes among their ports, outputs feeding several
    // inputs, loops and links to themselves, in several systems. Walks of
    // different sizes follow one another, so each one starts from what the
    // last one left; then some agents die (none a start).
    constexpr int kAgents = 300;
    std::mt19937 random(7);
    std::vector<AgentHandle> web;
    for (int i = 0; i < kAgents; ++i) {
        web.push_back(RegisterKind(2, 6, 1));
        PortBundle& ports = web.back().GetAgent().ports;
        // Every 60th agent has no ports: the web splits into systems.
        const int inputs = i % 60 == 0 ? 0 : 1 + static_cast<int>(random() % 3);
        const int outputs = i % 60 == 0 ? 0 : 1 + static_cast<int>(random() % 2);
        for (int p = 0; p < inputs; ++p)
            ports.CreateInputPort(p * 2, "i", "d", Vector2D(), 1);
        for (int p = 0; p < outputs; ++p)
            ports.CreateOutputPort(p * 3, "o", "d", Vector2D());
    }
    for (AgentHandle& agent : web) {
        const PortBundle& ports = agent.GetAgent().ports;
        for (int p = 0; p < ports.GetInputPortCount(); ++p) {
            InputPort* input = ports.GetInputPort(static_cast<unsigned>(p));
            // Sources near by, so few links cross the portless agents.
            const int from = (&agent - web.data() + static_cast<int>(random() % 20) + kAgents - 10) % kAgents;
            const PortBundle& source = web[static_cast<size_t>(from)].GetAgent().ports;
            if (input && source.GetOutputPortCount() > 0 && random() % 4 != 0)
                if (OutputPort* output = source.GetOutputPort(random() % source.GetOutputPortCount()))
                    input->Connect(output);
        }
    }
    const auto walk = [&](const AgentHandle& start) {
        return Output("econ agnt " + std::to_string(start.GetAgentPointer()->uniqueId) + " outv unid outs \" \" next");
    };
    size_t largest = 0;
    size_t smallest = kAgents;
    for (int round = 0; round < 2; ++round) {
        for (int start : {150, 0, 299, 151, 36, 150, 220, 5}) {
            const std::string expected = ExpectedEcon(web[static_cast<size_t>(start)]);
            const size_t met = static_cast<size_t>(std::count(expected.begin(), expected.end(), ' '));
            largest = std::max(largest, met);
            smallest = std::min(smallest, met);
            EXPECT_EQ(walk(web[static_cast<size_t>(start)]), expected) << "round " << round << ", from " << start;
        }
        for (size_t i = 3; i < web.size(); i += 17)
            theAgentManager().KillAgent(web[i]);
    }
    EXPECT_GT(largest, 100u) << "some walk meets over 100 agents";
    EXPECT_LT(smallest, largest) << "the walks cover systems of different sizes";
}

TEST_F(PortCommands, EconInsideEconKeepsTheOuterLoop) {
    // a -> b and c alone: the outer loop visits b then a, and each pass
    // runs a whole walk from c in between.
    Output("prt: onew 0 \"o\" \"d\" 0 0 targ B prt: inew 0 \"i\" \"d\" 0 0 1 prt: join A 0 B 0");
    EXPECT_EQ(Output("econ A outv spcs seta va00 targ econ C outv spcs next targ va00 outv spcs next"), "232131");
}

}  // namespace

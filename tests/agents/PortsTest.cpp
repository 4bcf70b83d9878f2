// Ports and connections: the bundle's numbering, connecting and moving
// inputs, signals and their messages, the upkeep of the owner's update
// (activity, distance, metarooms, script and message 118), killing an owner,
// and the archive forms with the records they refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "AgentTestSupport.h"
#include "support/ArchiveBytes.h"
#include "agents/PortBundle.h"
#include "agents/AgentMessage.h"
#include "common/OmbrelianArchive.h"
#include "fuzz/PortArchiveFuzzHarness.h"
#include "skiv/ScriptoriumTestSupport.h"
#include "world/World.h"

using namespace agent_test;

namespace {

// The input's or output's entries as 1 (a port) and 0 (empty).
std::vector<int> InputEntries(const PortBundle& bundle) {
    // The count includes the holes, so trimming shows as a shorter result and a hole as a 0
    // between ports.
    std::vector<int> out;
    for (int i = 0; i < bundle.GetInputPortCount(); ++i)
        out.push_back(bundle.GetInputPort(static_cast<unsigned>(i)) ? 1 : 0);
    return out;
}

std::vector<int> OutputEntries(const PortBundle& bundle) {
    std::vector<int> out;
    for (int i = 0; i < bundle.GetOutputPortCount(); ++i)
        out.push_back(bundle.GetOutputPort(static_cast<unsigned>(i)) ? 1 : 0);
    return out;
}

// Copies the output's list into a vector, so that a comparison covers the order of the inputs as
// well as which ones are listed.
std::vector<const InputPort*> Fed(const OutputPort& output) {
    return std::vector<const InputPort*>(output.GetInputs().begin(), output.GetInputs().end());
}

TEST(PortBundles, NumbersCreatesReplacesAndTrims) {
    struct Case {
        const char* what;
        std::function<void(PortBundle&)> steps;
        // The entries expected after the steps, in the form InputEntries gives.
        std::vector<int> inputs;
    };
    const Case cases[] = {
        {"input 3 on a bare bundle", [](PortBundle& b) { b.CreateInputPort(3, "i", "", Vector2D(), 1); }, {0, 0, 0, 1}},
        {"negative id", [](PortBundle& b) { b.CreateInputPort(-1, "i", "", Vector2D(), 1); }, {}},
        {"destroy the top trims down to the next port",
         [](PortBundle& b) {
             // Inputs 1 and 4 give the entries 0 1 0 0 1. Destroying 4 also drops the holes at 2
             // and 3, which leaves 0 1.
             b.CreateInputPort(1, "i", "", Vector2D(), 1);
             b.CreateInputPort(4, "i", "", Vector2D(), 1);
             b.DestroyInputPort(4);
         },
         {0, 1}},
        {"destroy the only port",
         [](PortBundle& b) {
             // With no port left below the destroyed one, trimming goes down to an empty bundle.
             b.CreateInputPort(3, "i", "", Vector2D(), 1);
             b.DestroyInputPort(3);
         },
         {}},
        {"destroy in the middle leaves a hole",
         [](PortBundle& b) {
             // Only the top is trimmed: input 2 must keep its number, since links and scripts
             // address a port by it.
             b.CreateInputPort(0, "i", "", Vector2D(), 1);
             b.CreateInputPort(2, "i", "", Vector2D(), 1);
             b.DestroyInputPort(0);
         },
         {0, 0, 1}},
        {"destroy outside the vector",
         [](PortBundle& b) {
             // With two entries, 5 lies past the end and -1 before the start; both calls must
             // leave the bundle as it is.
             b.CreateInputPort(1, "i", "", Vector2D(), 1);
             b.DestroyInputPort(5);
             b.DestroyInputPort(-1);
         },
         {0, 1}},
    };
    for (const Case& c : cases) {
        PortBundle bundle;
        c.steps(bundle);
        EXPECT_EQ(InputEntries(bundle), c.inputs) << c.what;
        // A number past the end answers null instead of failing, whatever the steps left in the
        // bundle.
        EXPECT_EQ(bundle.GetInputPort(99), nullptr);
    }
    // Outputs share the rules.
    PortBundle bundle;
    bundle.CreateOutputPort(2, "o", "", Vector2D());
    EXPECT_EQ(OutputEntries(bundle), (std::vector<int>{0, 0, 1}));
    bundle.DestroyOutputPort(2);
    EXPECT_EQ(OutputEntries(bundle), std::vector<int>{});
}

TEST(PortBundles, ConnectionsMoveBreakWithTheirPortsAndStayConsistent) {
    // At the end of the test b is freed before a, so i1 goes while it is still connected to an
    // output of a.
    PortBundle a, b;
    a.CreateOutputPort(0, "o0", "", Vector2D());
    a.CreateOutputPort(1, "o1", "", Vector2D());
    b.CreateInputPort(0, "i0", "", Vector2D(), 10);
    b.CreateInputPort(1, "i1", "", Vector2D(), 11);
    OutputPort* o0 = a.GetOutputPort(0);
    OutputPort* o1 = a.GetOutputPort(1);
    InputPort* i0 = b.GetInputPort(0);
    InputPort* i1 = b.GetInputPort(1);

    // The two inputs join one output in turn, and its list must hold them in that order.
    i0->Connect(o0);
    i1->Connect(o0);
    EXPECT_EQ(Fed(*o0), (std::vector<const InputPort*>{i0, i1}));
    // Connecting a connected input moves it.
    i0->Connect(o1);
    EXPECT_EQ(Fed(*o0), std::vector<const InputPort*>{i1});
    EXPECT_EQ(Fed(*o1), std::vector<const InputPort*>{i0});
    // Both ends are checked after the move: the lists of the old and the new output, and the
    // input's own link.
    EXPECT_EQ(i0->GetConnectedOutput(), o1);

    // Destroying an input takes it off its output's list.
    b.DestroyInputPort(0);
    EXPECT_TRUE(o1->GetInputs().empty());
    // Replacing the output at index 0 leaves its input unconnected.
    a.CreateOutputPort(0, "new", "", Vector2D());
    EXPECT_EQ(i1->GetConnectedOutput(), nullptr);
    // The output is fetched by its number again, because o0 was taken before the port at 0 was
    // replaced.
    i1->Connect(a.GetOutputPort(0));
    // Destroying an output leaves every former input unconnected.
    a.DestroyOutputPort(0);
    EXPECT_EQ(i1->GetConnectedOutput(), nullptr);
    // Disconnecting an unconnected input does nothing.
    i1->Disconnect();
    i1->Connect(o1);
    o1->RemoveInput(i0);  // not listed: nothing
    EXPECT_EQ(Fed(*o1), std::vector<const InputPort*>{i1});
    // Bundles freed in either order leave no dangling link.
}

class PortWorld : public scriptorium_test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Map& map = TheWorld().GetMap();
        // The two metarooms lie side by side and meet at x = 2000. The three agents start in the
        // left one, 290 and 300 pixels apart, so links between neighbours begin well inside the
        // distance limits.
        ASSERT_TRUE(map.SetMapDimensions(4000, 2000));
        int id = -1;
        ASSERT_TRUE(map.AddMetaRoom(0, 0, 2000, 2000, "back", id));
        ASSERT_TRUE(map.AddMetaRoom(2000, 0, 2000, 2000, "back", id));
        a = RegisterKind(2, 5, 1);
        b = RegisterKind(2, 5, 2);
        c = RegisterKind(2, 5, 3);
        Place(a, 10, 10);
        Place(b, 300, 10);
        Place(c, 600, 10);
    }
    // Writes the position field directly and calls no method of the agent, so the upkeep has to
    // find out about the move by itself.
    static void Place(AgentHandle& agent, float x, float y) { agent.GetAgent().position = Vector2D(x, y); }
    // Takes messages until the world has none left. Tests also call it with the result ignored, to
    // throw away what their preparation may have queued.
    static std::vector<AgentMessage> DrainMessages() {
        std::vector<AgentMessage> out;
        AgentMessage message;
        while (TheWorld().GetNextMessage(message))
            out.push_back(message);
        return out;
    }
    // The event number of the script on the agent's machine, or -1 if it has none, which lets a
    // test tell a started script from none.
    static int RunningEvent(AgentHandle& agent) {
        const MacroScript* script = agent.GetAgent().machine.GetScript();
        return script ? static_cast<int>(script->GetClassifier().Event()) : -1;
    }

    AgentHandle a, b, c;
};

TEST_F(PortWorld, SignalSetsActivityAndQueuesEachInputsMessageInConnectionOrder) {
    a.GetAgent().ports.CreateOutputPort(0, "out", "", Vector2D());
    OutputPort* out = a.GetAgent().ports.GetOutputPort(0);
    ASSERT_EQ(out->GetOwner(), a);
    c.GetAgent().ports.CreateInputPort(0, "c", "", Vector2D(), 1001);
    // Input 2 of b is made and connected before input 0, and c's input before both, so connection
    // order differs from port order and from the order of the agents.
    b.GetAgent().ports.CreateInputPort(2, "b2", "", Vector2D(), 1002);
    b.GetAgent().ports.CreateInputPort(0, "b0", "", Vector2D(), 1000);
    c.GetAgent().ports.GetInputPort(0)->Connect(out);
    b.GetAgent().ports.GetInputPort(2)->Connect(out);
    b.GetAgent().ports.GetInputPort(0)->Connect(out);
    // Whatever the preparation queued is thrown away, so the three messages counted below come
    // from the signal.
    DrainMessages();

    SKIVVar data;
    // A string as data shows that the signal passes the value on with its type, not just as a
    // number.
    data.SetString("seven");
    out->Signal(data);
    const std::vector<AgentMessage> sent = DrainMessages();
    // The size is asserted, not just expected, because the loop below indexes three messages.
    ASSERT_EQ(sent.size(), 3u);
    const struct {
        AgentHandle to;
        int message;
    } expected[] = {{c, 1001}, {b, 1002}, {b, 1000}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(sent[i].GetFrom(), a) << i;
        EXPECT_EQ(sent[i].GetTo(), expected[i].to) << i;
        EXPECT_EQ(sent[i].GetMessage(), expected[i].message) << i;
        EXPECT_EQ(sent[i].GetP1().GetString(), "seven") << i;
        // A signal carries one value, so the second parameter stays at integer 0.
        EXPECT_EQ(sent[i].GetP2().GetInteger(), 0) << i;
    }
    EXPECT_EQ(b.GetAgent().ports.GetInputPort(0)->GetActivity(), InputPort::kSignalledActivity);
    EXPECT_EQ(c.GetAgent().ports.GetInputPort(0)->GetActivity(), InputPort::kSignalledActivity);
}

TEST_F(PortWorld, UpkeepFadesActivityAndBreaksLinksThatGrowTooLongOrLeaveTheMetaroom) {
    // Activity drops by 20 an update, never below 0, connected or not.
    b.GetAgent().ports.CreateInputPort(0, "i", "", Vector2D(), 1000);
    InputPort* input = b.GetAgent().ports.GetInputPort(0);
    // Each row holds the activity set, then that after one and after two updates. From 10 the
    // first update stops at 0 instead of reaching -10.
    for (const auto& c : {std::vector<int>{30, 10, 0}, std::vector<int>{10, 0, 0}, std::vector<int>{200, 180, 160}}) {
        input->SetActivity(c[0]);
        b.GetAgent().UpdatePorts();
        EXPECT_EQ(input->GetActivity(), c[1]) << c[0];
        b.GetAgent().UpdatePorts();
        EXPECT_EQ(input->GetActivity(), c[2]) << c[0];
    }

    struct Case {
        const char* what;
        // Where a is placed, while b's input stays at (300, 10). The diagonal case is offset by
        // (480, 640), and 230400 + 409600 is 800 squared: exactly 800 still holds, so the link
        // breaks only beyond it.
        float outputX;
        float outputY;
        // Whether the link is still there after one update. It also decides the expected message
        // count and whether lines were drawn.
        bool stays;
    };
    // The default line distances: warn at 600, break beyond 800.
    const Case cases[] = {
        {"799 apart", 300.0f + 799.0f, 10.0f, true},
        {"801 apart", 300.0f + 801.0f, 10.0f, false},
        {"800 apart diagonally", 300.0f + 480.0f, 10.0f + 640.0f, true},
        {"in another metaroom", 2100.0f, 10.0f, false},
        {"outside the map", -500.0f, 10.0f, false},
    };
    a.GetAgent().ports.CreateOutputPort(0, "o", "", Vector2D());
    OutputPort* output = a.GetAgent().ports.GetOutputPort(0);
    for (const Case& c : cases) {
        // Stops any script that an earlier case's break may have started on b, so that the cases
        // begin alike.
        b.GetAgent().machine.StopScriptExecuting();
        Place(a, c.outputX, c.outputY);
        // An earlier case may have broken the link, so each case connects it again.
        input->Connect(output);
        DrainMessages();
        b.GetAgent().UpdatePorts();
        EXPECT_EQ(input->GetConnectedOutput() == output, c.stays) << c.what;
        const std::vector<AgentMessage> sent = DrainMessages();
        // A link that holds queues nothing; a broken one queues a single message, sent by the
        // input's owner to the output's owner.
        EXPECT_EQ(sent.size(), c.stays ? 0u : 1u) << c.what;
        // The size is tested again because EXPECT_EQ does not stop the case, and sent[0] needs an
        // element.
        if (!c.stays && sent.size() == 1) {
            EXPECT_EQ(sent[0].GetMessage(), 118) << c.what;
            EXPECT_EQ(sent[0].GetFrom(), b) << c.what;
            EXPECT_EQ(sent[0].GetTo(), a) << c.what;
        }
        EXPECT_EQ(b.GetAgent().linesDrawn, c.stays) << c.what;
        // The flag is cleared by hand, so the next case sees only what its own update sets.
        b.GetAgent().linesDrawn = false;
    }
}

TEST_F(PortWorld, StillOwnersKeepOrBreakTheirLinkAsMovingOnesDo) {
    // Owners that stand still are tested on the metaroom answers they keep:
    // the link must fare as it does on fresh look-ups, tick after tick, and
    // a map changed under a still pair must be seen.
    a.GetAgent().ports.CreateOutputPort(0, "o", "", Vector2D());
    OutputPort* output = a.GetAgent().ports.GetOutputPort(0);
    b.GetAgent().ports.CreateInputPort(0, "i", "", Vector2D(), 1000);
    InputPort* input = b.GetAgent().ports.GetInputPort(0);
    Map& map = TheWorld().GetMap();
    int rightMetaRoom = -1;
    // The id is looked up because the metaroom is removed by it further down.
    ASSERT_TRUE(map.GetMetaRoomIDAt(Vector2D(2100, 10), rightMetaRoom));
    // Joins the pair again and runs one upkeep, then tells whether the link survived. Without the
    // new connection, one break would make the later calls answer false whatever the positions.
    const auto linkHolds = [&] {
        b.GetAgent().machine.StopScriptExecuting();
        input->Connect(output);
        b.GetAgent().UpdatePorts();
        DrainMessages();
        return input->GetConnectedOutput() == output;
    };
    // 200 apart across the metarooms' border, then in the right one.
    Place(a, 1900, 10);
    Place(b, 2100, 10);
    // The first tick does the look-ups; the later ones may use what it kept and must come to the
    // same answer.
    for (int tick = 0; tick < 3; ++tick)
        EXPECT_FALSE(linkHolds()) << "across the border, tick " << tick;
    // The distance stays 200, so only the metaroom can explain the changed result.
    Place(a, 2050, 10);
    Place(b, 2250, 10);
    for (int tick = 0; tick < 3; ++tick)
        EXPECT_TRUE(linkHolds()) << "in one metaroom, tick " << tick;
    // Both then stand in the map but in no metaroom, which is alike for both;
    // the map cut short between them leaves the input's owner outside it.
    ASSERT_TRUE(map.RemoveMetaRoom(rightMetaRoom));
    EXPECT_TRUE(linkHolds()) << "in no metaroom";
    // The new width of 2200 lies between the owners: a at 2050 is still on the map, b at 2250 is
    // not. Neither has moved, so a kept answer would be out of date here.
    ASSERT_TRUE(map.SetMapDimensions(2200, 2000));
    EXPECT_FALSE(linkHolds()) << "the input's owner off the map";
}

// An input's owner that keeps the lines its upkeep draws.
class LineKeeper : public TestAgent {
public:
    using TestAgent::TestAgent;
    // One drawn line: its two ends and its red value, which is what tells a normal line from a
    // warning one.
    struct Line {
        int x1, y1, x2, y2, red;
        bool operator==(const Line&) const = default;
    };
    // Replaces the drawing with a record of the call. The remaining colour and style arguments are
    // dropped, as the cases do not compare them.
    void DrawLine(int x1, int y1, int x2, int y2, int red, int, int, int, int, int) override {
        lines.push_back({x1, y1, x2, y2, red});
    }
    std::vector<Line> lines;
};

TEST_F(PortWorld, AKeptLinkIsTestedAfreshOnceAnOwnerMovesOrResizesOrTheMapChanges) {
    // The link stays connected from tick to tick, so its upkeep may answer
    // from its last test; each change below must be seen all the same.
    struct Case {
        // Distances in the cases, measured from the input at x = 1900: an output at 1250 is 650
        // away, past the warning at 600 but within 800, while one at 1000 is 900 away and breaks.
        const char* what;
        // Applied once the link has been tested twice. The growing cases leave the corners alone:
        // a width of 250 moves the centre to 1900 + 125 = 2025, past the border at 2000, and a
        // height of 5000 moves it to 10 + 2500 = 2510, below the map.
        std::function<void(Agent& input, Agent& output, Map& map)> change;
        bool stays;
        LineKeeper::Line line;  // when it stays
    };
    // The output's owner at (1700, 10), the input's at (1900, 10), both 10 x
    // 10 and in the left metaroom; lines run from output to input, red 55
    // (no activity) or, past the warning distance, 155.
    const Case cases[] = {
        {"nothing changes", [](Agent&, Agent&, Map&) {}, true, {1700, 10, 1900, 10, 55}},
        {"the input's owner moves",
         [](Agent& in, Agent&, Map&) { in.position = Vector2D(1950, 20); },
         true,
         {1700, 10, 1950, 20, 55}},
        {"the output's owner moves past the warning distance",
         [](Agent&, Agent& out, Map&) { out.position = Vector2D(1250, 10); },
         true,
         {1250, 10, 1900, 10, 155}},
        {"the output's owner moves out of reach",
         [](Agent&, Agent& out, Map&) { out.position = Vector2D(1000, 10); },
         false,
         {}},
        {"the input's owner crosses into the other metaroom",
         [](Agent& in, Agent&, Map&) { in.position = Vector2D(2010, 10); },
         false,
         {}},
        {"the input's owner grows, its centre in the other metaroom",
         [](Agent& in, Agent&, Map&) { in.width = 250.0f; },
         false,
         {}},
        {"the output's owner grows, its centre off the map",
         [](Agent&, Agent& out, Map&) { out.height = 5000.0f; },
         false,
         {}},
        // (Last: the metarooms stay so.)
        {"the owners' metaroom is made narrower, leaving the input's outside",
         [](Agent&, Agent&, Map& map) {
             // The left metaroom is replaced by one that ends at x = 1800, so the output's owner
             // at 1700 is inside and the input's owner at 1900 is not. A failed ASSERT_TRUE leaves
             // only this lambda, not the test.
             int left = -1, narrower = -1;
             ASSERT_TRUE(map.GetMetaRoomIDAt(Vector2D(10, 10), left));
             ASSERT_TRUE(map.RemoveMetaRoom(left));
             ASSERT_TRUE(map.AddMetaRoom(0, 0, 1800, 2000, "back", narrower));
         },
         false,
         {}},
    };
    Map& map = TheWorld().GetMap();
    for (const Case& c : cases) {
        ASSERT_TRUE(map.SetMapDimensions(4000, 2000)) << c.what;
        // A new input's owner for each case, so no test kept from an earlier link can influence
        // this one.
        AgentHandle in = Register(new LineKeeper(Classifier(2, 5, 9, 0)));
        // The cast holds because the handle was made from a LineKeeper on the line above.
        LineKeeper& keeper = static_cast<LineKeeper&>(in.GetAgent());
        Agent& out = a.GetAgent();
        for (Agent* owner : {static_cast<Agent*>(&keeper), &out}) {
            // With a size of 10 x 10 the centres lie 5 pixels from the corners, so at the start
            // both are clearly inside the left metaroom.
            owner->width = 10.0f;
            owner->height = 10.0f;
        }
        Place(a, 1700, 10);
        Place(in, 1900, 10);
        // Both ports have a zero offset, so the line's ends are the owners' corners, while the
        // metaroom is judged by their centres.
        out.ports.CreateOutputPort(0, "o", "", Vector2D());
        keeper.ports.CreateInputPort(0, "i", "", Vector2D(), 1000);
        InputPort* input = keeper.ports.GetInputPort(0);
        input->Connect(out.ports.GetOutputPort(0));
        // The first upkeep tests the link and the second finds nothing changed, so by the time of
        // the change there is an earlier result that could wrongly be used again.
        for (int tick = 0; tick < 2; ++tick)
            keeper.UpdatePorts();
        // If the link were already gone, the breaking cases would prove nothing.
        ASSERT_EQ(input->GetConnectedOutput(), out.ports.GetOutputPort(0)) << c.what;
        DrainMessages();
        c.change(keeper, out, map);
        // Drops the lines of the first two upkeeps, so that only the one after the change is
        // compared.
        keeper.lines.clear();
        keeper.UpdatePorts();
        EXPECT_EQ(input->GetConnectedOutput() != nullptr, c.stays) << c.what;
        // The message confirms that the upkeep broke the link itself rather than merely failing to
        // draw it.
        EXPECT_EQ(DrainMessages().size(), c.stays ? 0u : 1u) << c.what;
        if (c.stays) {
            // Comparing the whole vector also requires that the link is drawn once and not twice.
            EXPECT_EQ(keeper.lines, std::vector<LineKeeper::Line>{c.line}) << c.what;
        } else {
            EXPECT_TRUE(keeper.lines.empty()) << c.what;
        }
        keeper.machine.StopScriptExecuting();
        // The case's own agent is killed and the output on a removed, because a is shared and the
        // next case creates output 0 on it again.
        theAgentManager().KillAgent(in);
        out.ports.DestroyOutputPort(0);
    }
}

TEST_F(PortWorld, AKeptLinkIsDroppedWithItsConnection) {
    // The input joined anew to another output of the same still owner, one
    // that stands out of reach: the test of the old link must not answer for
    // the new one.
    a.GetAgent().ports.CreateOutputPort(0, "near", "", Vector2D());
    // The offset puts this output at 400 + 1500 = 1900, which is 1600 from the input at 300, while
    // the near one is 100 away. The owners are the same and stand still, so only the port differs.
    a.GetAgent().ports.CreateOutputPort(1, "far", "", Vector2D(1500, 0));
    b.GetAgent().ports.CreateInputPort(0, "i", "", Vector2D(), 1000);
    InputPort* input = b.GetAgent().ports.GetInputPort(0);
    Place(a, 400, 10);
    Place(b, 300, 10);
    // Both ways of leaving the old link are tried: connecting straight over it, and disconnecting
    // first.
    for (const bool disconnectFirst : {false, true}) {
        input->Connect(a.GetAgent().ports.GetOutputPort(0));
        // Two upkeeps, so that the near link has a kept result before the input is joined to the
        // far output.
        b.GetAgent().UpdatePorts();
        b.GetAgent().UpdatePorts();
        ASSERT_NE(input->GetConnectedOutput(), nullptr) << disconnectFirst;
        if (disconnectFirst)
            input->Disconnect();
        input->Connect(a.GetAgent().ports.GetOutputPort(1));
        b.GetAgent().UpdatePorts();
        // At 1600 pixels the link must break in its first upkeep. If it held, the near output's
        // result would have been used for it.
        EXPECT_EQ(input->GetConnectedOutput(), nullptr) << disconnectFirst;
        b.GetAgent().machine.StopScriptExecuting();
        DrainMessages();
    }
}

TEST_F(PortWorld, TwoLinksBrokenInOneUpdateRunScript118OnceAndMessageEachOutputOwner) {
    // Without a script for 118 on b's classifier, RunningEvent could not show that the upkeep
    // started one.
    Install(2, 5, 2, 118, "addv va00 1");
    a.GetAgent().ports.CreateOutputPort(0, "o", "", Vector2D());
    c.GetAgent().ports.CreateOutputPort(0, "o", "", Vector2D());
    b.GetAgent().ports.CreateInputPort(0, "i", "", Vector2D(), 1000);
    b.GetAgent().ports.CreateInputPort(1, "i", "", Vector2D(), 1000);
    b.GetAgent().ports.GetInputPort(0)->Connect(a.GetAgent().ports.GetOutputPort(0));
    b.GetAgent().ports.GetInputPort(1)->Connect(c.GetAgent().ports.GetOutputPort(0));
    // Both outputs' owners go to the other metaroom, which breaks both of b's links in the same
    // update.
    Place(a, 2100, 10);
    Place(c, 2200, 10);
    DrainMessages();
    b.GetAgent().UpdatePorts();
    // UpdatePorts starts the script without running the rest of b's update, so it is still on the
    // machine to be seen here.
    EXPECT_EQ(RunningEvent(b), 118);
    const std::vector<AgentMessage> sent = DrainMessages();
    ASSERT_EQ(sent.size(), 2u);
    // The inputs are visited in port order: input 0 was fed by a and input 1 by c.
    EXPECT_EQ(sent[0].GetTo(), a);
    EXPECT_EQ(sent[1].GetTo(), c);
    // No link left: no script the next time.
    b.GetAgent().machine.StopScriptExecuting();
    // The script was stopped just before, so a machine with no script shows that this upkeep
    // started none.
    b.GetAgent().UpdatePorts();
    EXPECT_EQ(RunningEvent(b), -1);
}

TEST_F(PortWorld, AKilledOwnerLeavesNoLinkAndNoHandleInAnyPort) {
    a.GetAgent().ports.CreateOutputPort(0, "o", "", Vector2D());
    a.GetAgent().ports.CreateInputPort(0, "i", "", Vector2D(), 1000);
    b.GetAgent().ports.CreateInputPort(0, "i", "", Vector2D(), 1000);
    b.GetAgent().ports.CreateOutputPort(0, "o", "", Vector2D());
    // The links run both ways, so the dying agent is the source of one and the destination of the
    // other, and each kind of end has to be cleared.
    b.GetAgent().ports.GetInputPort(0)->Connect(a.GetAgent().ports.GetOutputPort(0));
    a.GetAgent().ports.GetInputPort(0)->Connect(b.GetAgent().ports.GetOutputPort(0));
    // The raw pointer is kept in order to look at the killed agent's own ports after KillAgent.
    Agent* dying = a.GetAgentPointer();
    const int before = dying->referenceCount;
    theAgentManager().KillAgent(a);
    EXPECT_EQ(b.GetAgent().ports.GetInputPort(0)->GetConnectedOutput(), nullptr);
    EXPECT_TRUE(b.GetAgent().ports.GetOutputPort(0)->GetInputs().empty());
    EXPECT_TRUE(dying->ports.GetOutputPort(0)->GetOwner().IsNull());
    EXPECT_TRUE(dying->ports.GetInputPort(0)->GetOwner().IsNull());
    EXPECT_TRUE(dying->ports.GetOwner().IsNull());
    // The ports held handles to their owner. The test asks only for a fall in the count, since
    // other handles to the agent may remain.
    EXPECT_LT(dying->referenceCount, before);
}

// Archives written and read back in memory.
std::string Written(const std::function<void(OmbrelianArchive&)>& write) {
    std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
    {
        // A stringstream is both an input and an output stream, and the archive can be made from
        // either. The cast picks the writing side.
        OmbrelianArchive archive(static_cast<std::ostream&>(stream), OmbrelianArchive::Save);
        write(archive);
        // The archive is finished, and then destroyed at the end of the block, before the bytes
        // are taken from the stream.
        archive.Finish();
    }
    return stream.str();
}

void ReadBack(const std::string& bytes, const std::function<void(OmbrelianArchive&)>& read) {
    std::istringstream stream(bytes, std::ios::in | std::ios::binary);
    OmbrelianArchive archive(stream, OmbrelianArchive::Load);
    read(archive);
}

TEST_F(PortWorld, SavedPortsComeBackWithTheirConnectionsActivitiesAndMessages) {
    // a feeds b twice and c once; b's input 1 was connected after c's, so
    // the output's order is b0, c0, b1. b feeds a.
    a.GetAgent().ports.CreateOutputPort(0, "ao", "a out", Vector2D(3, 4));
    a.GetAgent().ports.CreateInputPort(1, "ai", "a in", Vector2D(5, 6), 1005);
    b.GetAgent().ports.CreateInputPort(0, "b0", "", Vector2D(), 1000);
    b.GetAgent().ports.CreateInputPort(1, "b1", "", Vector2D(), 1001);
    b.GetAgent().ports.CreateOutputPort(2, "bo", "", Vector2D());
    c.GetAgent().ports.CreateInputPort(0, "c0", "", Vector2D(), 1002);
    OutputPort* ao = a.GetAgent().ports.GetOutputPort(0);
    b.GetAgent().ports.GetInputPort(0)->Connect(ao);
    c.GetAgent().ports.GetInputPort(0)->Connect(ao);
    b.GetAgent().ports.GetInputPort(1)->Connect(ao);
    a.GetAgent().ports.GetInputPort(1)->Connect(b.GetAgent().ports.GetOutputPort(2));
    // 140 is neither the resting value 0 nor the 200 a signal sets, so finding it again shows that
    // it was really read.
    c.GetAgent().ports.GetInputPort(0)->SetActivity(140);

    // Agents carry their bundles. c first, so that a's output is first met
    // inside c's input and a itself inside that output's record.
    const std::string bytes = Written([&](OmbrelianArchive& archive) {
        for (AgentHandle* owner : {&c, &b, &a})
            WriteAgentHandle(archive, *owner);
    });
    // Handles are read in the order they were written, so read[0] is c, read[1] is b and read[2]
    // is a.
    AgentHandle read[3];
    ReadBack(bytes, [&](OmbrelianArchive& archive) {
        for (AgentHandle& agent : read)
            ReadAgentHandle(archive, agent);
    });
    for (AgentHandle& agent : read)
        ASSERT_TRUE(agent.IsValid());
    PortBundle& readC = read[0].GetAgent().ports;
    PortBundle& readB = read[1].GetAgent().ports;
    PortBundle& readA = read[2].GetAgent().ports;
    // The holes come back too, so input 1 of a and output 2 of b can still be reached by their old
    // numbers.
    EXPECT_EQ(InputEntries(readA), (std::vector<int>{0, 1}));
    EXPECT_EQ(OutputEntries(readB), (std::vector<int>{0, 0, 1}));
    const OutputPort* out = readA.GetOutputPort(0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetName(), "ao");
    EXPECT_EQ(out->GetDescription(), "a out");
    EXPECT_EQ(out->GetRelativePosition().x, 3.0f);
    // The order of connection must survive although c's record was read first; a list rebuilt in
    // the order of reading would start with c0.
    EXPECT_EQ(Fed(*out),
              (std::vector<const InputPort*>{readB.GetInputPort(0), readC.GetInputPort(0), readB.GetInputPort(1)}));
    EXPECT_EQ(readC.GetInputPort(0)->GetConnectedOutput(), out);
    EXPECT_EQ(readC.GetInputPort(0)->GetActivity(), 140);
    EXPECT_EQ(readB.GetInputPort(1)->GetMessageNumber(), 1001);
    EXPECT_EQ(readA.GetInputPort(1)->GetConnectedOutput(), readB.GetOutputPort(2));
    EXPECT_EQ(readA.GetInputPort(1)->GetMessageNumber(), 1005);
    // The owners must be the agents just read, not the originals, which are still alive in the
    // same world.
    EXPECT_EQ(out->GetOwner(), read[2]);
    EXPECT_EQ(readB.GetInputPort(0)->GetOwner(), read[1]);
    // The agents came back unregistered; they go with the test.
    for (AgentHandle& agent : read)
        agent.GetAgent().Kill();
}

TEST_F(PortWorld, AgentsWithPortsInCyclesCutAnywhereAreRefusedAndFreedWhole) {
    // Ports the reads make are tracked from here on.
    port_archive_fuzz::Prepare();
    a.GetAgent().ports.CreateOutputPort(0, "ao", "", Vector2D());
    a.GetAgent().ports.CreateInputPort(0, "ai", "", Vector2D(), 1000);
    b.GetAgent().ports.CreateInputPort(0, "bi", "", Vector2D(), 1001);
    b.GetAgent().ports.CreateOutputPort(0, "bo", "", Vector2D());
    c.GetAgent().ports.CreateInputPort(0, "ci", "", Vector2D(), 1002);
    // The output on a feeds b and c, and b feeds a, so the records of a and b lead back to each
    // other.
    b.GetAgent().ports.GetInputPort(0)->Connect(a.GetAgent().ports.GetOutputPort(0));
    c.GetAgent().ports.GetInputPort(0)->Connect(a.GetAgent().ports.GetOutputPort(0));
    a.GetAgent().ports.GetInputPort(0)->Connect(b.GetAgent().ports.GetOutputPort(0));
    // c first: a, b and all their ports are read inside c's input.
    const std::string plain = archive_bytes::PlainBody(Written([&](OmbrelianArchive& archive) {
        for (AgentHandle* owner : {&c, &b, &a})
            WriteAgentHandle(archive, *owner);
    }));
    // The loop below expects over 100 refusals with at most one for each cut, so a shorter body
    // could not pass.
    ASSERT_GT(plain.size(), 100u);
    // Taken before the reads, to show at the end that they left the manager's list as long as it
    // was.
    const size_t listed = theAgentManager().GetListedCount();
    int refused = 0;
    // Tries each shorter length from 0 up, so a read may stop in the middle of a port, an agent or
    // a reference. The full length is left out.
    for (size_t cut = 0; cut < plain.size(); ++cut) {
        // The first cut bytes are wrapped as an archive of their own, so it is the records inside
        // that end early.
        const std::string bytes =
            archive_fuzz_support::ArchiveAround(reinterpret_cast<const unsigned char*>(plain.data()), cut);
        bool whole = false;
        const std::string refusal = archive_fuzz_support::RefusalOf(bytes, [&](OmbrelianArchive& archive) {
            // The handles live inside the lambda, so a read that is given up releases them before
            // the check for live ports.
            AgentHandle read[3];
            for (AgentHandle& agent : read)
                ReadAgentHandle(archive, agent);
            // Reached only when the three reads have come back without a refusal.
            whole = true;
            // Agents that were read whole are killed here, so the check for live ports below holds
            // for either outcome.
            for (AgentHandle& agent : read)
                agent.GetAgent().Kill();
        });
        refused += !refusal.empty();
        // Exactly one of the two must happen: a refusal, or three agents read. A read that stopped
        // without giving a reason would fail here.
        EXPECT_NE(refusal.empty(), !whole) << "cut at " << cut;
        // Every port and agent the read made is gone, each freed once.
        EXPECT_TRUE(port_archive_fuzz::Live().empty()) << "cut at " << cut << ": " << refusal;
        // A port left alive would make the same check fail for the remaining cuts, so the loop
        // ends at the first one.
        if (!port_archive_fuzz::Live().empty())
            break;
    }
    // Guards against a loop that passes because hardly any cut was refused.
    EXPECT_GT(refused, 100);
    // Reads outside a world register nothing.
    EXPECT_EQ(theAgentManager().GetListedCount(), listed);
}

// An output whose record lists the inputs given, whatever they name.
class ForgedOutput : public OutputPort {
public:
    explicit ForgedOutput(std::vector<const InputPort*> listed) : listed(std::move(listed)) {}
    // Writes the port's common part, a count and then the inputs, taken from the given list
    // instead of from real connections. That lets the two ends of a link disagree.
    bool Write(OmbrelianArchive& archive) const override {
        Port::Write(archive);
        archive.WriteInt32(static_cast<int32_t>(listed.size()));
        for (const InputPort* input : listed)
            archive.WriteObject(input);
        return true;
    }
    // The inputs are not owned and have to live until the record is written.
    std::vector<const InputPort*> listed;
};

TEST(PortArchives, RecordsThatDisagreeOrHoldWrongClassesOrAbsurdCountsAreRefused) {
    struct Case {
        const char* what;
        // Writes the body of a bundle: the input count and the inputs, then the output count and
        // the outputs. A case may stop early where the refusal is expected before the rest is
        // read.
        std::function<void(OmbrelianArchive&)> write;
    };
    const Case cases[] = {
        {"absurd input count", [](OmbrelianArchive& archive) { archive.WriteInt32(int32_t{1} << 30); }},
        {"negative output count",
         [](OmbrelianArchive& archive) {
             // No inputs, so the reader goes straight on to the output count, which is the bad
             // value here.
             archive.WriteInt32(int32_t{0});
             archive.WriteInt32(int32_t{-1});
         }},
        {"an output among the inputs",
         [](OmbrelianArchive& archive) {
             // The object is a sound port, but of the wrong class for an entry in the input list.
             OutputPort output(AgentHandle(), "o", "", Vector2D());
             archive.WriteInt32(int32_t{1});
             archive.WriteObject(&output);
         }},
        {"an input among the outputs",
         [](OmbrelianArchive& archive) {
             // The same input fills a correct entry first and an output entry after it, so only
             // the second use is wrong.
             InputPort input(AgentHandle(), "i", "", Vector2D(), 1);
             archive.WriteInt32(int32_t{1});
             archive.WriteObject(&input);
             archive.WriteInt32(int32_t{1});
             archive.WriteObject(&input);
         }},
        {"one input in two entries",
         [](OmbrelianArchive& archive) {
             // Two entries naming one object would give a single port two numbers in the bundle.
             InputPort input(AgentHandle(), "i", "", Vector2D(), 1);
             archive.WriteInt32(int32_t{2});
             archive.WriteObject(&input);
             archive.WriteObject(&input);
         }},
        {"an output listing an input that names another output",
         [](OmbrelianArchive& archive) {
             OutputPort named(AgentHandle(), "named", "", Vector2D());
             InputPort input(AgentHandle(), "i", "", Vector2D(), 1);
             // The input's record names this output, while the forged one written after it claims
             // the same input.
             input.Connect(&named);
             ForgedOutput other({&input});
             archive.WriteInt32(int32_t{1});
             archive.WriteObject(&input);
             archive.WriteInt32(int32_t{2});
             archive.WriteObject(&named);
             archive.WriteObject(&other);
         }},
        {"an output listing an input that names none, output first",
         [](OmbrelianArchive& archive) {
             // The bundle has no inputs of its own, so the input is first met inside the output's
             // record, the reverse of the order in the case before.
             InputPort input(AgentHandle(), "i", "", Vector2D(), 1);
             ForgedOutput other({&input});
             archive.WriteInt32(int32_t{0});
             archive.WriteInt32(int32_t{1});
             archive.WriteObject(&other);
         }},
        {"an output listing one input twice",
         [](OmbrelianArchive& archive) {
             OutputPort named(AgentHandle(), "named", "", Vector2D());
             InputPort input(AgentHandle(), "i", "", Vector2D(), 1);
             input.Connect(&named);
             ForgedOutput twice({&input, &input});
             archive.WriteInt32(int32_t{1});
             archive.WriteObject(&input);
             archive.WriteInt32(int32_t{1});
             archive.WriteObject(&twice);
         }},
        {"an input naming an output that does not list it",
         [](OmbrelianArchive& archive) {
             InputPort input(AgentHandle(), "i", "", Vector2D(), 1);
             ForgedOutput silent({});
             // Written as if connected: the record names the silent output.
             struct Naming : InputPort {
                 // The output the record will name. The port's real connection stays empty, so no
                 // output is told of it.
                 const OutputPort* named = nullptr;
                 bool Write(OmbrelianArchive& a) const override {
                     Port::Write(a);
                     a.WriteInt32(int32_t{1});
                     a.WriteObject(named);
                     a.WriteInt32(int32_t{0});
                     return true;
                 }
             } naming;
             naming.named = &silent;
             archive.WriteInt32(int32_t{1});
             archive.WriteObject(&naming);
             archive.WriteInt32(int32_t{1});
             // The output is written with an empty list, so the link exists only in the input's
             // record.
             archive.WriteObject(&silent);
         }},
    };
    for (const Case& c : cases) {
        // Read through the fuzz harness, which checks both ends of every
        // link read and frees what a refused read leaves.
        const std::string bytes = port_archive_fuzz::Stream(c.write);
        const port_archive_fuzz::Outcome outcome =
            port_archive_fuzz::Read(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        // Refused either by the bundle or, for a port that refuses its own
        // record or a reference of the wrong class, by the archive.
        EXPECT_TRUE(!outcome.refusal.empty() || !outcome.allRead) << c.what;
        // Expected for a refused read as well: whatever links it had made must agree at both ends.
        EXPECT_TRUE(outcome.consistent) << c.what;
    }
    // Checked once after the loop, so a port left behind by any of the cases shows here.
    EXPECT_TRUE(port_archive_fuzz::Live().empty());
}

}  // namespace

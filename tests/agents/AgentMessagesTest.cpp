// How agents obey messages: the dispatch by number to scripts and
// handlers, the creature permissions that gate a creature's messages, the
// report of a permitted action without its script, BHVR's need of those
// scripts, and the agent under another (HOTS).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AgentTestSupport.h"
#include "agents/AgentMessage.h"
#include "common/ErrorMessageHandler.h"
#include "skiv/ScriptoriumTestSupport.h"
#include "world/World.h"

using namespace agent_test;

namespace {

// An agent of any kind that records the handlers its messages reach.
class Obeying : public TestAgent {
public:
    // The kind sets the type word, so this one class can stand for a plain agent, a pointer or a
    // creature. The default classifier is the one InstallEventScripts writes its scripts for.
    explicit Obeying(int kind, const Classifier& classifier = Classifier(2, 5, 1000, 0)) : TestAgent(classifier) {
        typeWord = kind;
    }

    void HandleActivate1(const AgentMessage& m) override { Record("activate1", m); }
    void HandleActivate2(const AgentMessage& m) override { Record("activate2", m); }
    void HandleDeactivate(const AgentMessage& m) override { Record("deactivate", m); }
    void HandleHit(const AgentMessage& m) override { Record("hit", m); }
    void HandleEat(const AgentMessage& m) override { Record("eat", m); }
    void HandlePickup(const AgentMessage& m) override { Record("pickup", m); }
    void HandleDrop(const AgentMessage& m) override { Record("drop", m); }
    void HandleUI(const AgentMessage& m) override { Record("ui", m); }
    // This message and the next are only logged: Record has no branch that hands them to the base
    // class.
    void HandleStartHoldHands(const AgentMessage& m) override { Record("hold", m); }
    void HandleStopHoldHands(const AgentMessage& m) override { Record("unhold", m); }

    // Whether a handler passes the message on to the base class's.
    bool recording = false;
    std::vector<std::string> log;

private:
    // Logs the name first and then, unless `recording` is set, hands the message to the base class
    // so that its scripts can run. The calls are written with `Agent::` because a plain virtual
    // call would come back to the override and never end.
    template <class M>
    void Record(const char* name, const M& message) {
        log.push_back(name);
        if (recording)
            return;
        const std::string handler = name;
        if (handler == "activate1")
            Agent::HandleActivate1(message);
        else if (handler == "activate2")
            Agent::HandleActivate2(message);
        else if (handler == "deactivate")
            Agent::HandleDeactivate(message);
        else if (handler == "hit")
            Agent::HandleHit(message);
        else if (handler == "eat")
            Agent::HandleEat(message);
        else if (handler == "pickup")
            Agent::HandlePickup(message);
        else if (handler == "drop")
            Agent::HandleDrop(message);
        else if (handler == "ui")
            Agent::HandleUI(message);
    }
};

constexpr int kPlain = agentTypeAgent | agentTypeSimple;
constexpr int kPointer = agentTypeAgent | agentTypeSimple | agentTypePointer;
constexpr int kCreature = agentTypeAgent | agentTypeSkeleton | agentTypeCreature;

class Messages : public scriptorium_test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Reports are collected instead of shown, and answered with Continue, so that a test can
        // count them and nothing waits for a click.
        theErrorMessageHandler().SetDialog([this](const std::string&, const std::string& text) {
            dialogs.push_back(text);
            return static_cast<int>(ErrorMessageHandler::Continue);
        });
    }
    void TearDown() override {
        // The dialog function holds `this`, so it is taken away before the fixture goes.
        theErrorMessageHandler().SetDialog(nullptr);
        // Carrying ties hold handles both ways; untie them so the killed
        // agents are freed.
        for (AgentHandle& agent : made) {
            agent.GetAgentPointer()->carrier = AgentHandle();
            agent.GetAgentPointer()->carried = AgentHandle();
        }
        made.clear();
        WorldTest::TearDown();
    }

    AgentHandle Make(int kind, const Classifier& classifier = Classifier(2, 5, 1000, 0)) {
        made.push_back(Register(new Obeying(kind, classifier)));
        return made.back();
    }
    static Obeying& Of(AgentHandle& agent) { return static_cast<Obeying&>(agent.GetAgent()); }

    // Scripts of the receiver's classifier that leave their event number
    // in OV00 (plus 1000, so that event 0 shows), FROM in OV01 and _P1_ in
    // OV02, and append the event to OV03's digits.
    static void InstallEventScripts(std::initializer_list<int> events) {
        // OV03 works as digits in base 1000: after Forget, event 3 followed by event 12 gives 3 x
        // 1000 + 12 = 3012, so both the order and the number of runs can be read from it.
        for (int event : events)
            Install(2, 5, 1000, event,
                    "inst setv ov00 " + std::to_string(1000 + event) +
                        " seta ov01 from setv ov02 _p1_ mulv ov03 1000 addv ov03 " + std::to_string(event));
    }
    static void Deliver(AgentHandle& to, int number, const AgentHandle& from, int p1 = 0) {
        SKIVVar first;
        first.SetInteger(p1);
        Agent& receiver = to.GetAgent();
        receiver.HandleMessage(AgentMessage(from, to, number, first, theZeroSKIVVar, 0));
    }
    static int Ran(AgentHandle& agent) { return agent.GetAgent().objectVariables[0].GetInteger(); }
    // The event scripts write at least 1000 to OV00, so a -1 left there means that none ran. OV03
    // starts at 0 instead because the scripts build on its old value.
    static void Forget(AgentHandle& agent) {
        for (int i = 0; i < 4; ++i)
            agent.GetAgent().objectVariables[i].SetInteger(-1);
        agent.GetAgent().objectVariables[3].SetInteger(0);
    }

    std::vector<std::string> dialogs;
    std::vector<AgentHandle> made;
};

TEST_F(Messages, EachNumberRunsItsScriptOrHandler) {
    InstallEventScripts({0, 1, 2, 3, 4, 5, 7, 12, 13, 14, 90, 95, 100, 101});
    AgentHandle to = Make(kPlain);
    AgentHandle sender = Make(kPlain, Classifier(2, 5, 1, 0));
    struct Case {
        int message;
        int script;  // -1: none
    };
    // Message and event numbers differ for the first three: 0 runs script 1, 1 runs script 2 and 2
    // runs script 0. Scripts 5, 13 and 14 are installed as well, so -1 there means that the
    // message ran nothing, not that there was nothing to run.
    const Case cases[] = {{0, 1},   {1, 2},   {2, 0},   {3, 3},     {7, 7},     {12, 12}, {13, -1},
                          {14, -1}, {95, 95}, {90, 90}, {100, 100}, {101, 101}, {5, -1}};
    for (const Case& c : cases) {
        for (AgentHandle from : {AgentHandle(), sender}) {
            Forget(to);
            Deliver(to, c.message, from, 44);
            EXPECT_EQ(Ran(to), c.script < 0 ? -1 : 1000 + c.script) << c.message;
            if (c.script >= 0) {
                EXPECT_EQ(to.GetAgent().objectVariables[1].GetAgent(), from) << c.message;
                EXPECT_EQ(to.GetAgent().objectVariables[2].GetInteger(), 44) << c.message;
            }
        }
    }
}

TEST_F(Messages, ACreaturesMessageNeedsItsPermissionOthersAreObeyed) {
    AgentHandle to = Make(kPlain);
    // With `recording` set no scripts are needed: the log alone tells whether a message got past
    // the permission check.
    Of(to).recording = true;
    AgentHandle creature = Make(kCreature, Classifier(4, 1, 1, 0));
    AgentHandle pointer = Make(kPointer, Classifier(2, 1, 1, 0));
    AgentHandle plain = Make(kPlain, Classifier(3, 1, 1, 0));
    struct Case {
        int message;
        int permission;  // 0: never gated
        const char* handler;
    };
    const Case cases[] = {{0, 1, "activate1"}, {1, 2, "activate2"}, {2, 4, "deactivate"}, {3, 8, "hit"},
                          {4, 32, "pickup"},   {12, 16, "eat"},     {5, 0, "drop"},       {13, 0, "hold"},
                          {14, 0, "unhold"},   {92, 0, "ui"}};
    for (const Case& c : cases) {
        // Every other permission, none of its own.
        to.GetAgent().permissions = 63 & ~c.permission;
        Of(to).log.clear();
        Deliver(to, c.message, creature);
        // For message 12 the permissions are 63 & ~16 = 47, and the creature's message never
        // reaches the handler. A 0 in the table leaves all of 63 set and marks a message that is
        // delivered regardless.
        EXPECT_EQ(Of(to).log.size(), c.permission == 0 ? 1u : 0u) << c.message;
        // The message's own bit is still missing here, so these senders, the null one included,
        // are obeyed without a permission.
        for (AgentHandle from : {AgentHandle(), pointer, plain}) {
            Of(to).log.clear();
            Deliver(to, c.message, from);
            ASSERT_EQ(Of(to).log, std::vector<std::string>{c.handler}) << c.message;
        }
        // Now the message's own bit is the only one set, which shows that it is enough alone. For
        // the ungated messages this is 0, and they still arrive.
        to.GetAgent().permissions = c.permission;
        Of(to).log.clear();
        Deliver(to, c.message, creature);
        EXPECT_EQ(Of(to).log, std::vector<std::string>{c.handler}) << c.message;
    }
}

TEST_F(Messages, APermittedActionWithoutItsScriptIsReportedToCreaturesOnly) {
    InstallEventScripts({0, 1, 2, 3, 12});
    AgentHandle to = Make(kPlain);
    AgentHandle creature = Make(kCreature, Classifier(4, 1, 1, 0));
    AgentHandle pointer = Make(kPointer, Classifier(2, 1, 1, 0));
    // 31 is 1 + 2 + 4 + 8 + 16, the five actions whose scripts were just installed. It has to be
    // granted before the loop removes them, since SetCreaturePermissions refuses a bit without its
    // script.
    ASSERT_TRUE(to.GetAgent().SetCreaturePermissions(31));
    struct Case {
        int message;
        int event;
        const char* text;
    };
    const Case cases[] = {
        {0, 1, "No activate 1 script available for <2, 5, 1000> despite BHVR\n"},
        {1, 2, "No activate 2 script available for <2, 5, 1000> despite BHVR\n"},
        {2, 0, "No deactivate script available for <2, 5, 1000> despite BHVR\n"},
        {3, 3, "No hit script available for <2, 5, 1000> despite BHVR\n"},
        {12, 12, "No eat script available for <2, 5, 1000> despite BHVR\n"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Scripts().ZapScript(Classifier(2, 5, 1000, c.event)));
        dialogs.clear();
        // The pointer's message misses the same script but stays silent. Sending it first makes
        // sure that the single report counted afterwards comes from the creature.
        Deliver(to, c.message, pointer);
        EXPECT_TRUE(dialogs.empty()) << c.message;
        Deliver(to, c.message, creature);
        ASSERT_EQ(dialogs.size(), 1u) << c.message;
        EXPECT_EQ(dialogs[0].substr(0, std::string(c.text).size()), c.text);
    }
    // The permissions stay as they were; the agent just has nothing to run.
    EXPECT_EQ(to.GetAgent().permissions, 31);
}

TEST_F(Messages, PermissionsNeedTheScriptsOfTheirActions) {
    AgentHandle agent = Make(kPlain);
    struct Case {
        int permission;
        int event;
    };
    const Case cases[] = {{1, 1}, {2, 2}, {4, 0}, {8, 3}, {16, 12}};
    // Set directly, as the value that each refusal must leave behind. The first request is 1 | 32
    // = 33: script 1 is missing, so the call returns false and the permissions stay at 32, not
    // partly changed.
    agent.GetAgent().permissions = 32;
    for (const Case& c : cases) {
        EXPECT_FALSE(agent.GetAgent().SetCreaturePermissions(c.permission | 32)) << c.permission;
        EXPECT_EQ(agent.GetAgent().permissions, 32);
    }
    EXPECT_TRUE(agent.GetAgent().SetCreaturePermissions(0));
    EXPECT_TRUE(agent.GetAgent().SetCreaturePermissions(32));
    // A script for the family alone serves; each bit then succeeds.
    for (const Case& c : cases) {
        // The agent is 2 5 1000, so this script serves it only through the family. Each turn asks
        // for just the bit served here, because the scripts of the later cases are not there yet.
        Install(2, 0, 0, c.event, "stop");
        EXPECT_TRUE(agent.GetAgent().SetCreaturePermissions(c.permission)) << c.permission;
        EXPECT_EQ(agent.GetAgent().permissions, c.permission);
    }
    EXPECT_TRUE(agent.GetAgent().SetCreaturePermissions(63));
}

TEST_F(Messages, TheAgentUnderneathIsTheTopOneUnderTheBottomCentre) {
    AgentHandle looker = Make(kPlain, Classifier(3, 1, 1, 0));
    looker.GetAgent().position = Vector2D(100, 100);
    looker.GetAgent().width = looker.GetAgent().height = 20.0f;
    struct Spec {
        float x, y;
        int plane, attributes;
    };
    // Bottom centre (110, 120).
    const Spec specs[] = {{105, 115, 5, 2}, {100, 110, 9, 0}, {108, 118, 9, 2}, {200, 200, 50, 2}, {0, 0, 5, 2}};
    std::vector<AgentHandle> under;
    for (const Spec& s : specs) {
        AgentHandle agent = Make(kPlain, Classifier(3, 2, static_cast<uint32_t>(under.size() + 1), 0));
        // The 10 x 10 boxes put the point inside the first and third and exactly on the second's
        // lower right corner, (100 + 10, 110 + 10), so edges count as inside. The fourth has the
        // highest plane but lies elsewhere, which shows that the plane alone does not decide.
        agent.GetAgent().position = Vector2D(s.x, s.y);
        agent.GetAgent().width = agent.GetAgent().height = 10.0f;
        agent.GetAgent().transparencyAware = false;
        agent.GetAgent().attributes = s.attributes;
        Of(agent).plane = s.plane;
        under.push_back(agent);
    }
    // Planes 9 tie: the one registered later stands nearer the front.
    EXPECT_EQ(looker.GetAgent().FindAgentUnderneath(0, 0), under[2]);
    // The arguments act as mask and value. (2, 0) wants attribute bit 2 clear, which under the
    // point only the second agent has; (2, 2) wants it set, where plane 9 beats plane 5. The (0,
    // 0) above accepts any attributes.
    EXPECT_EQ(looker.GetAgent().FindAgentUnderneath(2, 0), under[1]);
    EXPECT_EQ(looker.GetAgent().FindAgentUnderneath(2, 2), under[2]);
    // The only match now has plane -1 and is passed over, so the result is a null handle.
    Of(under[1]).plane = -1;
    EXPECT_EQ(looker.GetAgent().FindAgentUnderneath(2, 0), AgentHandle());
}

}  // namespace

// The agent manager: ids, the classifier searches, killing during the pass,
// the pass's order and its handling of paused and failing agents, the
// creature list and the CA category table.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "AgentTestSupport.h"
#include "common/Catalogue.h"
#include "common/Random.h"

using namespace agent_test;

namespace {

using ManagerIds = ManagerTest;
using ManagerSearch = ManagerTest;
using ManagerPass = ManagerTest;
using ManagerCreatures = ManagerTest;
// Which CA channels are navigable comes from the demo game's catalogue.
class ManagerCategories : public ManagerTest {
protected:
    // The catalogue is read once for the whole suite, and emptied first so that entries from
    // earlier tests cannot mix with the demo game's.
    static void SetUpTestSuite() {
        theCatalogue().Clear();
        theCatalogue().ReadDirectory(OMB_SOURCE_DIR "/content/demo/Catalogue", "en");
    }
};

// Only the species is compared, so the search tests give each agent a species of its own. The
// order of the list counts as well.
struct SearchCase {
    Classifier pattern;
    std::vector<uint32_t> species;
};

// Each pattern's classifier search finds the species given, in that order.
void ExpectSearches(std::initializer_list<SearchCase> cases) {
    for (const SearchCase& c : cases) {
        std::vector<AgentHandle> found;
        theAgentManager().FindAgentsByClassifier(found, c.pattern);
        std::ostringstream name;
        c.pattern.Dump(name);
        EXPECT_EQ(Species(found), c.species) << name.str();
    }
}

TEST_F(ManagerIds, ConsecutiveAndWrapping) {
    AgentHandle first = RegisterKind(1, 1, 1);
    AgentHandle second = RegisterKind(1, 1, 1);
    EXPECT_EQ(second.GetAgent().uniqueId, first.GetAgent().uniqueId + 1);
    EXPECT_EQ(theAgentManager().FindAgentByUniqueId(second.GetAgent().uniqueId), second);

    // After the largest id the counter starts again at 1, passing over ids
    // still registered.
    theAgentManager().SetLastUniqueId(INT_MAX);
    AgentHandle wrapped = RegisterKind(1, 1, 1);
    EXPECT_EQ(wrapped.GetAgent().uniqueId, 1);
    // The next ids tried are first's own and then second's, both still registered, so the agent
    // gets the one after. With ids 5 and 6 the counter is set to 4 and the result is 7.
    theAgentManager().SetLastUniqueId(first.GetAgent().uniqueId - 1);
    AgentHandle skipping = RegisterKind(1, 1, 1);
    EXPECT_EQ(skipping.GetAgent().uniqueId, second.GetAgent().uniqueId + 1);
}

TEST_F(ManagerSearch, ClassifierPatterns) {
    // Made in this order, so listed newest first: (2,5,2) (3,5,9) (2,5,1) (2,4,7) (2,5,3).
    for (auto [f, g, s] : {std::tuple{2u, 5u, 3u}, {2u, 4u, 7u}, {2u, 5u, 1u}, {3u, 5u, 9u}, {2u, 5u, 2u}})
        RegisterKind(f, g, s);
    // A pattern whose zeros all come last selects one unbroken run in classifier order, so (2,5,0)
    // gives 1, 2, 3 whatever the order of registration. (0,5,0) has no such run and its finds come
    // in list order: 2, 9, 1, 3 is the registration order 3, 1, 9, 2 backwards.
    ExpectSearches({
        {Classifier(0, 0, 0, 0), {7, 1, 2, 3, 9}},  // the index, in classifier order
        {Classifier(2, 0, 0, 0), {7, 1, 2, 3}},
        {Classifier(2, 5, 0, 0), {1, 2, 3}},
        {Classifier(2, 5, 2, 0), {2}},
        {Classifier(0, 5, 0, 0), {2, 9, 1, 3}},  // a zero before a non-zero field: list order
        {Classifier(2, 0, 1, 0), {1}},
        {Classifier(7, 0, 0, 0), {}},
    });
    // Agents killed and made between searches are gone and found.
    std::vector<AgentHandle> found;
    theAgentManager().FindAgentsByClassifier(found, Classifier(2, 5, 1, 0));
    theAgentManager().KillAgent(found.front());
    RegisterKind(2, 5, 4);
    // Emptied so that the killed agent's handle from the first search cannot reach the comparison,
    // whatever the search does with entries already there.
    found.clear();
    theAgentManager().FindAgentsByClassifier(found, Classifier(2, 5, 0, 0));
    EXPECT_EQ(Species(found), (std::vector<uint32_t>{2, 3, 4}));
}

// A search that ended its run at the last given field plus one would wrap to 0 for UINT32_MAX and
// find nothing. The run must not go too far either: (7,1,5) comes directly after the agents of
// (6,UINT32_MAX) and has to stay out of {3, 4}.
TEST_F(ManagerSearch, PatternsOfTheLargestFieldValuesRunToTheirEnd) {
    for (auto [f, g, s] : {std::tuple{UINT32_MAX, 1u, 1u},
                           {UINT32_MAX, 2u, 2u},
                           {UINT32_MAX, UINT32_MAX, 6u},
                           {6u, UINT32_MAX, 3u},
                           {6u, UINT32_MAX, 4u},
                           {7u, 1u, 5u}})
        RegisterKind(f, g, s);
    ExpectSearches({
        {Classifier(UINT32_MAX, 0, 0, 0), {1, 2, 6}},
        {Classifier(6, UINT32_MAX, 0, 0), {3, 4}},
        {Classifier(UINT32_MAX, UINT32_MAX, 0, 0), {6}},
    });
}

// In classifier order the matches are a, b, c, which is the order that next and previous step
// through. `other` is registered but outside the pattern, and `none` is a null handle.
TEST_F(ManagerSearch, NextAndPreviousWrap) {
    AgentHandle a = RegisterKind(2, 5, 1), b = RegisterKind(2, 5, 2), c = RegisterKind(2, 5, 3);
    AgentHandle other = RegisterKind(9, 9, 9), none;
    const Classifier pattern(2, 5, 0, 0);
    AgentManager& manager = theAgentManager();
    EXPECT_EQ(manager.FindNextAgent(a, pattern), b);
    EXPECT_EQ(manager.FindNextAgent(c, pattern), a) << "the last wraps to the first";
    EXPECT_EQ(manager.FindNextAgent(none, pattern), a) << "a null current gives the first";
    EXPECT_EQ(manager.FindNextAgent(other, pattern), a) << "a current that does not match gives the first";
    EXPECT_EQ(manager.FindPreviousAgent(a, pattern), c);
    EXPECT_EQ(manager.FindPreviousAgent(b, pattern), a);
    EXPECT_TRUE(manager.FindNextAgent(a, Classifier(8, 0, 0, 0)).IsNull());
}

// The turns would be newest, middle, oldest, so the newest can act on an agent whose turn is still
// to come. A kill hides the agent from the id lookup at once, but its list entry goes only after
// the pass, which keeps the walk over the list valid.
TEST_F(ManagerPass, NewestFirstAndKillsDuringThePass) {
    std::vector<Agent*> updated;
    AgentHandle oldest = RegisterKind(1, 1, 1), middle = RegisterKind(1, 1, 2), newest = RegisterKind(1, 1, 3);
    for (AgentHandle* handle : {&oldest, &middle, &newest})
        static_cast<TestAgent*>(handle->GetAgentPointer())->updateLog = &updated;
    const int middleId = middle.GetAgent().uniqueId;
    AgentHandle made;
    // The newest agent kills the middle one, makes a new one and kills itself
    // through its own flag.
    static_cast<TestAgent&>(newest.GetAgent()).duringUpdate = [&](TestAgent& self) {
        theAgentManager().KillAgent(middle);
        EXPECT_TRUE(theAgentManager().FindAgentByUniqueId(middleId).IsNull());
        made = RegisterKind(1, 1, 4);
        self.toBeKilled = true;
    };
    const size_t listed = theAgentManager().GetListedCount();
    theAgentManager().UpdateAllAgents();
    ASSERT_EQ(updated.size(), 2u);
    EXPECT_EQ(updated[0], newest.GetAgentPointer());
    EXPECT_EQ(updated[1], oldest.GetAgentPointer()) << "the killed agent is passed over, the new one waits";
    EXPECT_FALSE(newest.IsValid()) << "killed right after its own update";
    EXPECT_EQ(theAgentManager().GetListedCount(), listed - 1) << "two removed at the end, one added";
    // The new agent was given no update log, so its count is what shows that it was not updated in
    // the pass that made it.
    EXPECT_EQ(made.GetAgent().profileCount, 0);
    EXPECT_EQ(oldest.GetAgent().profileCount, 1);
}

TEST_F(ManagerPass, PausedAgentIsSkippedEvenWhenMarked) {
    std::vector<Agent*> updated;
    AgentHandle paused = RegisterKind(1, 1, 1);
    static_cast<TestAgent&>(paused.GetAgent()).updateLog = &updated;
    paused.GetAgent().running = false;
    paused.GetAgent().toBeKilled = true;
    theAgentManager().UpdateAllAgents();
    EXPECT_TRUE(updated.empty());
    EXPECT_TRUE(paused.IsValid()) << "a paused agent is not killed by the pass";
    SKIVVar zero;
    // The agent is still paused here, so the broadcast heeds the kill flag without regard to
    // `running`, unlike the update pass.
    theAgentManager().ExecuteScriptOnAllAgents(10, AgentHandle(), zero, zero);
    EXPECT_FALSE(paused.IsValid()) << "the broadcast kills it";
}

// Newest first, the turns are doomed, failing, quiet: one agent is killed before the exception and
// one waits behind it. A pass that broke off would therefore show in an empty log and in a list
// entry never removed.
TEST_F(ManagerPass, ExceptionInAnUpdateStopsOnlyThatAgent) {
    std::vector<Agent*> updated;
    AgentHandle quiet = RegisterKind(1, 1, 1);
    AgentHandle failing = RegisterKind(1, 1, 2);
    AgentHandle doomed = RegisterKind(1, 1, 3);
    static_cast<TestAgent&>(quiet.GetAgent()).updateLog = &updated;
    static_cast<TestAgent&>(doomed.GetAgent()).duringUpdate = [&](TestAgent&) { theAgentManager().KillAgent(doomed); };
    static_cast<TestAgent&>(failing.GetAgent()).duringUpdate = [](TestAgent&) {
        throw BasicException("lost in the update");
    };
    const size_t listed = theAgentManager().GetListedCount();
    theAgentManager().UpdateAllAgents();
    EXPECT_FALSE(failing.GetAgent().running);
    EXPECT_EQ(updated.size(), 1u) << "the pass goes on after the failing agent";
    EXPECT_EQ(theAgentManager().GetListedCount(), listed - 1) << "the removal step still runs";
}

// Entries of queued calls are kept for reuse once run; they must hold on to
// no agent, or a killed agent named in a call would never be freed.
TEST_F(ManagerPass, QueuedCallsLetGoOfTheirAgentsOnceRun) {
    const int before = Agent::GetObjectCount();
    {
        // The block ends the life of the test's own handle and variable. Otherwise they would keep
        // the agent in being and hide whether the queue still holds it.
        AgentHandle named = RegisterKind(1, 1, 1);
        SKIVVar agent;
        agent.SetAgent(named);
        theAgentManager().QueueScript(200, named, agent, agent);
        theAgentManager().QueueScript(201, named, "a text longer than any short string", named);
        theAgentManager().UpdateAllAgents();
        theAgentManager().KillAgent(named);
    }
    theAgentManager().UpdateAllAgents();
    EXPECT_EQ(Agent::GetObjectCount(), before);
}

TEST_F(ManagerPass, KillAllKillsThePointerLast) {
    std::vector<int> order;
    struct Recording : TestAgent {
        Recording(std::vector<int>& order, int type) : order(order) { typeWord = type; }
        void Kill() override {
            order.push_back(typeWord);
            Agent::Kill();
        }
        std::vector<int>& order;
    };
    Register(new Recording(order, agentTypeAgent | agentTypeSimple));
    // Registered in the middle, so that neither oldest-first nor newest-first killing would put it
    // at the end by chance. The expected 3 is the type word of a plain agent, 7 that of the
    // pointer.
    Register(new Recording(order, agentTypeAgent | agentTypeSimple | agentTypePointer));
    Register(new Recording(order, agentTypeAgent | agentTypeSimple));
    theAgentManager().KillAllAgents();
    EXPECT_EQ(order, (std::vector<int>{3, 3, 7}));
    EXPECT_EQ(theAgentManager().GetListedCount(), 0u);
}

// Creatures are indexed oldest first, unlike the agent list, and the plain agent registered
// between them takes no index. Once the first is killed the second moves from index 1 to 0, so an
// index holds only until the next kill.
TEST_F(ManagerCreatures, ListFollowsRegistrationAndKills) {
    AgentHandle first = Register(new TestCreature);
    RegisterKind(1, 1, 1);
    AgentHandle second = Register(new TestCreature);
    AgentManager& manager = theAgentManager();
    ASSERT_EQ(manager.GetCreatureCount(), 2u);
    EXPECT_EQ(manager.GetCreatureByIndex(0), first);
    EXPECT_EQ(manager.GetCreatureByIndex(1), second);
    EXPECT_TRUE(manager.GetCreatureByIndex(2).IsNull());
    manager.KillAgent(first);
    EXPECT_EQ(manager.GetCreatureCount(), 1u) << "the entry goes at once";
    EXPECT_EQ(manager.GetCreatureByIndex(0), second);
}

TEST_F(ManagerCreatures, MonikerSearches) {
    AgentHandle creature = Register(new TestCreature);
    AgentHandle holder = RegisterKind(1, 1, 1);
    // Slot 0 is the creature's own moniker. The holder is no creature and keeps its monikers in
    // slots 3 and 1, where only the agent search finds them.
    creature.GetAgent().genomeStore.SetMoniker(0, "own-moniker");
    holder.GetAgent().genomeStore.SetMoniker(3, "held-moniker");
    holder.GetAgent().genomeStore.SetMoniker(1, "Own-Moniker");
    AgentManager& manager = theAgentManager();
    EXPECT_EQ(manager.FindCreatureByMoniker("own-moniker"), creature);
    EXPECT_TRUE(manager.FindCreatureByMoniker("held-moniker").IsNull()) << "only a creature's own slot";
    EXPECT_EQ(manager.FindAgentByMoniker("held-moniker"), holder);
    EXPECT_EQ(manager.FindAgentByMoniker("Own-Moniker"), holder) << "case counts";
    EXPECT_TRUE(manager.FindAgentByMoniker("").IsNull());
    manager.KillAgent(holder);
    EXPECT_TRUE(manager.FindAgentByMoniker("held-moniker").IsNull());
}

TEST_F(ManagerCreatures, PlaneChoiceAvoidsOthersAndEnds) {
    AgentHandle other = Register(new TestCreature);
    static_cast<TestCreature&>(other.GetAgent()).plane = 1500;
    AgentHandle chosen = Register(new TestCreature);
    // The choice varies from call to call, so it is repeated. A creature takes up its plane and
    // the eight above it: 1491 reaches 1499 and is free, 1492 reaches 1500 and is not.
    for (int i = 0; i < 200; ++i) {
        const int plane = theAgentManager().ChooseCreaturePlane(chosen);
        EXPECT_TRUE(plane >= 1000 && plane <= 3000) << plane;
        EXPECT_FALSE(plane >= 1492 && plane <= 1500) << plane;
    }
    // With every window taken the choice still ends.
    for (int plane = 1000; plane <= 3008; plane += 9) {
        // Nine planes apart, the blockers leave no nine planes in a row free. The last stands at
        // 1000 + 223 x 9 = 3007, inside the window 3000 to 3008 of the highest choice. A search
        // that insisted on a free window would never return.
        AgentHandle blocker = Register(new TestCreature);
        static_cast<TestCreature&>(blocker.GetAgent()).plane = plane;
    }
    const int plane = theAgentManager().ChooseCreaturePlane(chosen);
    EXPECT_TRUE(plane >= 1000 && plane <= 3000);
}

TEST_F(ManagerCategories, ChannelsInAndOutOfTheTable) {
    AgentManager& manager = theAgentManager();
    const Classifier kind(2, 5, 1, 0);
    // The channels run from 0 to 19, so -1 and 20 lie just outside. A classifier of zeros is
    // refused even for a channel within the table.
    EXPECT_FALSE(manager.SetCategoryForCA(-1, kind));
    EXPECT_FALSE(manager.SetCategoryForCA(20, kind)) << "past the table";
    EXPECT_FALSE(manager.SetCategoryForCA(3, Classifier(0, 0, 0, 0)));
    EXPECT_EQ(manager.GetCategoryForCA(25), -1);
    // Channel 9 is set before 4, so finding 4 below shows that the lowest channel wins and not the
    // one set first.
    ASSERT_TRUE(manager.SetCategoryForCA(9, kind));
    ASSERT_TRUE(manager.SetCategoryForCA(4, kind));
    const int category = manager.GetCategoryForCA(4);
    EXPECT_EQ(manager.GetCategoryForCA(9), category);
    EXPECT_EQ(manager.FindCAForCategory(category), 4) << "the lowest channel";
    EXPECT_EQ(manager.FindCAForCategory(12345), -1);
}

}  // namespace

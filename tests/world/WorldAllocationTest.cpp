// A conception leaves behind a journal record of the child's genome file and
// the child's history with its first event; a game makes them all session.
// Once the world's journal and history pool have grown, they take no
// allocation. This program's own operator new counts the allocations made
// while a test asks it to.
#include <gtest/gtest.h>

#include <string>

#include "WorldTestSupport.h"
#include "support/CountedAllocations.h"
#include "common/DirectoryTable.h"
#include "world/FileJournal.h"
#include "world/HistoryStore.h"

namespace {

// A moniker of the usual length, different for each number.
std::string Moniker(int number) {
    std::string moniker = "002-moss-00000-ajbjh-ce6zd-sevzt";
    const std::string digits = std::to_string(number);
    moniker.replace(9 + 5 - digits.size(), digits.size(), digits);
    return moniker;
}

constexpr int kFiles = 1000;

TEST(WorldAllocation, TheJournalRecordsNewFilesInTheRoomItHas) {
#if !OMB_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "the sanitizers' allocator is not counted";
#endif
    // The path is made before counting, as the genome store keeps its own.
    FilePath made(std::string(), GENETICS_DIR, false, true);
    FileJournal journal;
    int growing = 0;
    {
        AllocationCount allocations;
        for (int i = 0; i < kFiles; ++i) {
            t_counting = false;
            made.Set(Moniker(i) + ".gen", GENETICS_DIR);
            t_counting = true;
            journal.Add(made);
        }
        growing = allocations.Count();
    }
    // Only the buffers' growth: far fewer than one a file.
    EXPECT_LT(growing, 64);
    journal.Clear();
    AllocationCount allocations;
    for (int i = 0; i < kFiles; ++i) {
        t_counting = false;
        made.Set(Moniker(i) + ".gen", GENETICS_DIR);
        t_counting = true;
        journal.Add(made);
    }
    EXPECT_EQ(allocations.Count(), 0);
    EXPECT_EQ(journal.Size(), static_cast<std::size_t>(kFiles));
}

TEST(WorldAllocation, NewHistoriesAndTheirFirstEventsComeFromTheStoresPool) {
#if !OMB_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "the sanitizers' allocator is not counted";
#endif
    HistoryStore store;
    const std::string mum = Moniker(99998), dad = Moniker(99999);
    auto conceive = [&](int child) {
        t_counting = false;
        const std::string moniker = Moniker(child);
        t_counting = true;
        store.GetCreatureHistory(moniker).AddEvent(kLifeEventConceived, mum, dad, false);
    };
    conceive(0);  // the first of each kind of block
    int growing = 0;
    {
        AllocationCount allocations;
        for (int child = 1; child <= kFiles; ++child)
            conceive(child);
        growing = allocations.Count();
    }
    EXPECT_LT(growing, 64);
    // A wiped history's room serves the next creature's.
    for (int child = 1; child <= kFiles; ++child) {
        store.WipeCreatureHistory(Moniker(child));
        AllocationCount allocations;
        conceive(kFiles + child);
        ASSERT_EQ(allocations.Count(), 0) << child;
    }
    EXPECT_EQ(store.GetHistoryCount(), static_cast<std::size_t>(kFiles + 1));
    EXPECT_EQ(store.GetCreatureHistory(Moniker(kFiles + 1)).events.at(0).moniker2, dad);
}

// Every event is stamped with the world's name and unique identifier; the
// identifier is longer than a string keeps in itself, and a conception adds
// three events.
class WorldEvents : public world_test::WorldFixture {};

TEST_F(WorldEvents, EventsTakeTheWorldsIdentifierWithoutAnAllocation) {
#if !OMB_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "the sanitizers' allocator is not counted";
#endif
    ASSERT_GT(world->GetUniqueIdentifier().size(), std::string().capacity());
    HistoryStore& store = world->GetHistoryStore();
    const std::string mum = Moniker(99998), dad = Moniker(99999);
    const auto conceive = [&](int child) {
        t_counting = false;
        const std::string moniker = Moniker(child);
        t_counting = true;
        store.GetCreatureHistory(moniker).AddEvent(kLifeEventConceived, mum, dad, false);
    };
    conceive(0);
    store.WipeCreatureHistory(Moniker(0));
    {
        AllocationCount allocations;
        conceive(1);
        EXPECT_EQ(allocations.Count(), 0);
    }
    const LifeEvent& event = store.GetCreatureHistory(Moniker(1)).events.at(0);
    EXPECT_EQ(event.worldUniqueId, world->GetUniqueIdentifier());
    EXPECT_EQ(event.worldName, world->GetWorldName());
}

}  // namespace

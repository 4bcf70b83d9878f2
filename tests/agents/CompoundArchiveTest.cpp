// The archive forms of compound agents, their parts and vehicles: what is
// saved comes back, and damaged forms are refused whole without a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AgentTestSupport.h"
#include "support/UnregisteredAgents.h"
#include "agents/CompoundAgent.h"
#include "agents/CompoundPart.h"
#include "agents/UIParts.h"
#include "agents/UITextParts.h"
#include "agents/Vehicle.h"
#include "common/DirectoryTable.h"
#include "common/FilePath.h"
#include "display/ClonedEntityImage.h"
#include "display/EntityImage.h"
#include "skiv/ScriptoriumTestSupport.h"
#include "support/ArchiveBytes.h"
#include "support/CompoundSprites.h"

using namespace agent_test;

namespace {

// Saves compound agents, vehicles and parts to bytes, reads them back and compares the result,
// then feeds the reader malformed forms that it must refuse. The malformed forms come from
// subclasses that override Write, so the bytes go through the normal saving path and differ only
// where a test wants them to. The fixture turns a refusal, thrown as a BasicException, into a null
// handle or false. Agents that do load are kept in a list and killed before the world is torn
// down.
FilePath ArchiveImages(const std::string& name) { return FilePath(name + ".s16", IMAGES_DIR); }

// Test-only writers of damaged forms: each writes a registered class's name
// and a form of its own.
class CompoundWithoutPartZero : public CompoundAgent {
public:
    const char* GetClassName() const override { return "CompoundAgent"; }
    // Calls Agent::Write directly and so skips CompoundAgent's own form, which is replaced by the
    // count, the entries and a closing integer written here.
    bool Write(OmbrelianArchive& archive) const override {
        Agent::Write(archive);
        archive.WriteInt32(static_cast<int32_t>(partCount));
        // At most two entries follow, whatever the count says. A count of 1 << 30 can thus be
        // written cheaply, and the reader has to refuse it without trusting it for an allocation.
        // Entry 0 is always null, which is the missing part 0.
        for (int i = 0; i < std::min(partCount, 2); ++i)
            archive.WriteObject(i == 1 ? entry : nullptr);
        archive.WriteInt32(static_cast<int32_t>(0));
        return true;
    }
    int partCount = 2;
    // Not owned: the object written as entry 1 must outlive the save.
    const PersistantObject* entry = nullptr;
};

class GraphWithBadIndex : public UIGraph {
public:
    using UIGraph::UIGraph;
    // Writes the base part's form and then one graph line by hand, with two stored values in a
    // ring of two. Only nextIndex varies, so 0 and 1 are the valid indexes.
    bool Write(OmbrelianArchive& archive) const override {
        UIClonedPart::Write(archive);
        archive.WriteInt32(static_cast<int32_t>(1));
        archive.WriteByte(static_cast<unsigned char>(1));
        archive.WriteByte(static_cast<unsigned char>(2));
        archive.WriteByte(static_cast<unsigned char>(3));
        archive.WriteInt32(0.0f);
        archive.WriteInt32(1.0f);
        archive.WriteInt32(static_cast<int32_t>(nextIndex));
        archive.WriteInt32(static_cast<int32_t>(0));
        archive.WriteInt32(static_cast<int32_t>(2));
        archive.WriteInt32(0.5f);
        archive.WriteInt32(0.5f);
        archive.WriteInt32(static_cast<int32_t>(2));
        return true;
    }
    // The default is one past the end of the two-value ring.
    int nextIndex = 2;
};

class TextWithBadPage : public UIFixedText {
public:
    using UIFixedText::UIFixedText;
    bool Write(OmbrelianArchive& archive) const override {
        UIClonedPart::Write(archive);
        // The seven fields of the text format, all 8, which agrees with the y of 8 given to the
        // line below.
        for (int i = 0; i < 7; ++i)
            archive.WriteInt32(static_cast<int32_t>(8));
        // Both strings, the text and then the font name, are stored as a length followed by the
        // bytes, without a terminator.
        for (const char* text : {"abc", "font"}) {
            archive.WriteInt32(static_cast<int32_t>(std::string(text).size()));
            archive.WriteBytes(text, std::string(text).size());
        }
        archive.WriteInt32(static_cast<int32_t>(1));
        for (int value : {0, 3, 8})
            archive.WriteInt32(static_cast<int32_t>(value));
        archive.WriteInt32(static_cast<int32_t>(1));
        archive.WriteInt32(static_cast<int32_t>(0));
        archive.WriteInt32(static_cast<int32_t>(1));
        archive.WriteInt32(static_cast<int32_t>(page));
        return true;
    }
    // The default is one past the only page, which is page 0.
    int page = 1;
};

class CompoundArchives : public scriptorium_test::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        compound_sprites::WriteAll(temp.Path() / "Images");
        theDirectoryTable().SetDirectory(IMAGES_DIR, temp.Dir("Images"));
    }
    // The agents read back are killed first, while the world still stands.
    void TearDown() override {
        loaded.KillAll();
        WorldTest::TearDown();
    }

    // The agent read back from bytes, held by a handle; null when the read
    // was refused.
    AgentHandle Load(const std::string& bytes) {
        Agent* agent = nullptr;
        try {
            archive_bytes::ReadBack(bytes, [&](OmbrelianArchive& archive) {
                ReadObjectPointer(archive, agent);
                archive.Finish();
                return true;
            });
        } catch (const BasicException&) {
            return AgentHandle();
        }
        return loaded.Keep(AgentHandle(agent));
    }
    // Agents read back are never registered: the test kills them.
    UnregisteredAgents loaded;
    // Saves the part and reads it back at once. A null result and a BasicException both count as
    // refused, so callers need only one check.
    template <class Part>
    static bool LoadsPart(const Part& part) {
        try {
            return archive_bytes::LoadedObject<CompoundPart>(archive_bytes::SavedObject(part)) != nullptr;
        } catch (const BasicException&) {
            return false;
        }
    }
};

TEST_F(CompoundArchives, PartsGraphsTextAndTheCabinComeBack) {
    AgentHandle made = theAgentManager().CreateVehicle(2, 7, 1, ArchiveImages("cart"), 1, 0, 3000);
    Vehicle& cart = made.GetVehicle();
    cart.MoveTo(50.0f, 60.0f);
    FloatRect cabin{1.0f, 2.0f, 50.0f, 30.0f};
    cart.SetCabin(cabin);
    cart.SetCabinCapacity(3);
    cart.SetCabinRoom(7);
    ASSERT_TRUE(cart.AddPart(3, new CompoundPart(ArchiveImages("panel"), 1, Vector2D(5, 5), 2, 0)));
    auto* graph = new UIGraph(ArchiveImages("panel50"), 0, 0, Vector2D(), 1, 4);
    ASSERT_TRUE(cart.AddPart(4, graph));
    graph->AddLine(10, 20, 30, 0.0f, 2.0f);
    // Five values go into a ring of four, so 1.5 overwrites the first 1.0. The line is saved as
    // 1.5, 2.0, 0.5, 0.25 with next index 1 and the wrapped flag set, which tests more than an
    // unfilled ring would.
    for (float value : {1.0f, 2.0f, 0.5f, 0.25f, 1.5f})
        graph->AddValue(0, value);
    auto* text = new UIFixedText(ArchiveImages("panel50"), 0, 0, Vector2D(), 1, "font");
    ASSERT_TRUE(cart.AddPart(6, text));
    text->SetText("a\nb\nc\nd");
    // Four lines make two pages, so page 1 exists and the saved page differs from the default 0.
    text->SetPage(1);
    const uint8_t frames[] = {0, 1, 255};
    auto* button = new UIButton(ArchiveImages("panel"), 0, 3, Vector2D(), 1, {2, 1, 255}, 400, 1);
    ASSERT_TRUE(cart.AddPart(7, button));
    ASSERT_TRUE(cart.SetAnimation(frames, 3, 7));
    cart.mirrored = true;
    cart.SetPartsMirrored(true);
    auto* entry = new UIText(ArchiveImages("panel50"), 0, 0, Vector2D(0, 50), 1, 0, "font");
    ASSERT_TRUE(cart.AddPart(8, entry));
    entry->SetText("typed");
    // The entry holds the focus while it is saved, so the comparison of bytes at the end covers
    // that state too.
    theAppHost().GetInputManager().SetKeyboardFocus(entry, false);
    AgentHandle rider = theAgentManager().CreateSimpleAgent(2, 8, 1, ArchiveImages("Cursor"), 1, 0, 500);
    rider.GetAgent().MoveTo(60.0f, 70.0f);
    // The rider stands at (60, 70), which is (10, 10) from the cart and within its cabin. It is
    // moved before this check, because carrying depends on where it stands.
    ASSERT_TRUE(cart.CanStartCarrying(rider));
    cart.StartCarrying(rider);

    const std::string bytes = archive_bytes::SavedObject(cart);
    AgentHandle read = Load(bytes);
    ASSERT_TRUE(read.IsVehicle());
    Vehicle& copy = read.GetVehicle();
    // The passenger came back as an agent of its own: the test kills it too.
    ASSERT_EQ(copy.GetPassengers().size(), 1u);
    loaded.Keep(copy.GetPassengers().front());
    EXPECT_EQ(copy.GetCabin(), cabin);
    EXPECT_EQ(copy.GetCabinCapacity(), 3);
    EXPECT_EQ(copy.GetCabinRoom(), 7);
    EXPECT_EQ(copy.GetNormalPlane(0), 3000);
    // Slots 0 to 8, with the empty ones kept: part numbers are positions, and closing the gap at 5
    // would renumber the parts after it.
    ASSERT_EQ(copy.GetPartSlotCount(), 9u);
    EXPECT_FALSE(copy.ValidatePart(5));
    // The owner must be the copy. A pointer to the original cart would go wrong once that cart is
    // gone.
    EXPECT_EQ(copy.GetPart(3)->GetOwner(), &copy);
    EXPECT_EQ(copy.GetPart(3)->GetRelativePlane(), 2);
    const auto& line = static_cast<UIGraph*>(copy.GetPart(4))->GetLines().at(0);
    EXPECT_EQ(line.values, (std::vector<float>{1.5f, 2.0f, 0.5f, 0.25f}));
    EXPECT_EQ(line.nextIndex, 1);
    EXPECT_TRUE(line.wrapped);
    auto* textCopy = static_cast<UITextBase*>(copy.GetPart(6));
    EXPECT_EQ(textCopy->GetText(), "a\nb\nc\nd");
    EXPECT_EQ(textCopy->GetPage(), 1);
    EXPECT_STREQ(copy.GetPart(7)->GetClassName(), "UIButton");
    EXPECT_EQ(static_cast<UIButton*>(copy.GetPart(7))->GetMessageId(), 400);
    EXPECT_TRUE(copy.GetPart(7)->IsPixelPerfect());

    // Saved again, the copy gives the same bytes.
    const std::string again = archive_bytes::SavedObject(copy);
    // Finds the first differing byte, so that a failure says where the forms part. The sizes are
    // compared as well, since one form could be a mere beginning of the other.
    size_t first = 0;
    while (first < std::min(bytes.size(), again.size()) && bytes[first] == again[first])
        ++first;
    EXPECT_EQ(again.size(), bytes.size());
    EXPECT_EQ(first, std::min(bytes.size(), again.size())) << "first difference at byte " << first;
}

TEST_F(CompoundArchives, DamagedFormsAreRefused) {
    // No part 0, an absurd count, a part entry of the wrong class. (Agents
    // live on the heap: their own handle frees them.)
    auto* noPartZero = new CompoundWithoutPartZero;
    AgentHandle keepNoPartZero(noPartZero);
    EXPECT_TRUE(Load(archive_bytes::SavedObject(*noPartZero)).IsNull());
    noPartZero->partCount = 1 << 30;
    EXPECT_TRUE(Load(archive_bytes::SavedObject(*noPartZero)).IsNull());
    // A Classifier can be written as an object but is not a part. It is declared before the save
    // that writes it and outlives it.
    Classifier notAPart(1, 2, 3, 4);
    noPartZero->partCount = 2;
    noPartZero->entry = &notAPart;
    EXPECT_TRUE(Load(archive_bytes::SavedObject(*noPartZero)).IsNull());
    noPartZero->Kill();

    // A graph's next index must lie inside its ring; a text's page among its pages.
    GraphWithBadIndex graph(ArchiveImages("panel50"), 0, 0, Vector2D(), 1, 2);
    // The valid index comes first to show that the handwritten form is otherwise readable, so the
    // refusals below are due to the index alone.
    graph.nextIndex = 1;
    EXPECT_TRUE(LoadsPart(graph));
    // One past the end and one below zero, the nearest wrong value on each side of the valid
    // range.
    for (int index : {2, -1}) {
        graph.nextIndex = index;
        EXPECT_FALSE(LoadsPart(graph)) << index;
    }
    TextWithBadPage text(ArchiveImages("panel50"), 0, 0, Vector2D(), 1, "font");
    // The same control as for the graph: page 0 must load before the refusals of 1 and -1 mean
    // anything.
    text.page = 0;
    EXPECT_TRUE(LoadsPart(text));
    for (int page : {1, -1}) {
        text.page = page;
        EXPECT_FALSE(LoadsPart(text)) << page;
    }
}

TEST_F(CompoundArchives, AFailedConstructionFreesEachPartOnce) {
    // Taken before either attempt and compared after both, so an agent left behind by a failed
    // construction shows up as a higher count.
    const int before = Agent::GetObjectCount();
    // The sprite does not exist, so construction fails partway and the caller gets a null handle.
    // The vehicle below repeats this for the derived class.
    AgentHandle missing = theAgentManager().CreateCompoundAgent(2, 6, 1, ArchiveImages("nothing"), 1, 0, 10);
    EXPECT_TRUE(missing.IsNull());
    AgentHandle missingVehicle = theAgentManager().CreateVehicle(2, 7, 1, ArchiveImages("nothing"), 1, 0, 10);
    EXPECT_TRUE(missingVehicle.IsNull());
    EXPECT_EQ(Agent::GetObjectCount(), before);
}

}  // namespace

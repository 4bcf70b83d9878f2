// Building a creature's body: the steps, the composite gallery and its file,
// the colours, the files found for each part, and what makes a build fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "CreatureBodyTestSupport.h"
#include "creature/Genome.h"
#include "creature/body/Body.h"
#include "creature/body/CreatureHead.h"
#include "display/CompressedBitmap.h"
#include "display/Gallery.h"
#include "support/GenomeFixture.h"

using namespace creature_body_test;

namespace {

class SkeletonBuild : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        WriteBody();
        WriteGenome(cbf::WalkingGenome());
    }
};

// The first pixel of an image of a part as the creature draws it.
std::uint16_t FirstPixel(BodyPart& part) {
    auto* bitmap = dynamic_cast<CompressedBitmap*>(part.GetBitmap(part.GetFirstImage()));
    return bitmap ? bitmap->GetLine(0)[1] : 0;
}

}  // namespace

TEST_F(SkeletonBuild, SeventeenSpritesThenTheGalleryStepsMakeACreatureStandingInTheDefaultPose) {
    AgentHandle handle = Unbuilt(2, 3);
    ASSERT_TRUE(handle.IsCreature());
    Creature& made = handle.GetCreature();
    EXPECT_EQ(made.typeWord, 0x61);
    EXPECT_EQ(made.classifier, Classifier(4, 1, 2, 0));
    EXPECT_EQ(theAgentManager().GetCreatureCount(), 0u);
    for (int step = 0; step < 17; ++step) {
        ASSERT_TRUE(made.ExpressSkeletonGenes());
        EXPECT_FALSE(made.GetBody());
    }
    const int more = Build(made);
    EXPECT_GT(more, 0);
    ASSERT_TRUE(made.GetBody());

    // Each part begins where the parts before it end.
    int first = 0;
    for (int part = 0; part < 17; ++part) {
        EXPECT_EQ(made.GetFirstImage(part), first) << part;
        first += cbf::ShapeOf(part).images;
    }
    EXPECT_EQ(made.GetHead()->GetImageLimit(), 192);
    EXPECT_STREQ(made.GetCurrentPose(), "112212212011200");
    EXPECT_EQ(made.view, 1);
    EXPECT_EQ(made.GetClothing(0, 1), 0);
    EXPECT_EQ(made.GetClothing(0, -1), 0);
    EXPECT_EQ(made.GetClothing(1, -1), -1);
    // The female's head is the male file: no female file exists.
    std::string face;
    made.GetBodyPartFileName(Skeleton::kHeadChain, face);
    EXPECT_EQ(face, "A00a");

    // The gallery file holds one 6 MB slot while template size 0 is asked for.
    const std::string file = GalleryFile(made);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(std::filesystem::file_size(file), 6291456u);
    theAgentManager().KillAgent(handle);
    EXPECT_FALSE(std::filesystem::exists(file));
}

// Part files unchanged since they were read are decoded and tinted once for
// bodies of the same colours. Every body built again must still come out as a
// first build would: the same gallery bytes, its own colours, and the pixels
// of a part file changed in between.
TEST_F(SkeletonBuild, BodiesBuiltAgainAreThoseOfAFirstBuild) {
    GeneWriter plain;
    plain.Genus(0);
    WriteGenome(plain, "plain");
    for (const auto& entry : std::filesystem::directory_iterator(Folder(IMAGES_DIR)))
        MakeOld(entry.path());
    struct Built {
        std::string gallery;
        std::uint16_t bodyPixel = 0;
    };
    auto build = [this](const std::string& genome) {
        Creature& made = Made(1, 1, genome);
        std::ifstream in(GalleryFile(made), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        Built built{bytes.str(), made.GetBody() ? FirstPixel(*made.GetBody()) : std::uint16_t{0}};
        theAgentManager().KillAgent(creature);
        return built;
    };

    const Built red = build("g");
    ASSERT_EQ(red.gallery.size(), 6291456u);
    EXPECT_NE(red.bodyPixel, cbf::ColourOf(1));
    EXPECT_TRUE(build("g").gallery == red.gallery);
    // Other colours between two builds of the same ones.
    const Built neutral = build("plain");
    EXPECT_EQ(neutral.bodyPixel, cbf::ColourOf(1));
    EXPECT_FALSE(neutral.gallery == red.gallery);
    EXPECT_TRUE(build("g").gallery == red.gallery);
    EXPECT_TRUE(build("plain").gallery == neutral.gallery);

    // The body's file changed, however old it looks, gives its new pixels.
    const cbf::PartShape body = cbf::ShapeOf(1);
    const std::vector<sprite_writer::Image> recoloured(
        static_cast<std::size_t>(body.images), sprite_writer::Filled(body.width, body.height, cbf::ColourOf(5)));
    cbf::WriteFile(Folder(IMAGES_DIR) / "B00a.C16", sprite_writer::MakeC16(1, recoloured));
    MakeOld(Folder(IMAGES_DIR) / "B00a.C16");
    EXPECT_EQ(build("plain").bodyPixel, cbf::ColourOf(5));
    EXPECT_NE(build("g").bodyPixel, red.bodyPixel);
}

TEST_F(SkeletonBuild, TheTemplateSizeIsKeptWithinItsRange) {
    for (const auto& [asked, megabytes] :
         std::vector<std::pair<int, std::uintmax_t>>{{1, 1}, {200, 64}, {-3, 1}, {0, 6}}) {
        SetVariable("engine_creature_template_size_in_mb", asked);
        Creature& made = Made();
        EXPECT_EQ(std::filesystem::file_size(GalleryFile(made)), megabytes << 20) << asked;
        theAgentManager().KillAgent(creature);
    }
}

TEST_F(SkeletonBuild, PigmentsTintTheCreaturesOwnPixelsOnly) {
    const std::string onDisk = temp.Read("Images/B00a.C16");
    Creature& red = Made();
    GeneWriter plain;
    plain.Genus(0);
    WriteGenome(plain, "plain");
    AgentHandle first = creature;
    Creature& neutral = Made(1, 1, "plain");

    EXPECT_EQ(FirstPixel(*neutral.GetBody()), cbf::ColourOf(1));
    EXPECT_NE(FirstPixel(*red.GetBody()), cbf::ColourOf(1));
    EXPECT_EQ(red.GetTintManager()->GetRed(), 200);
    EXPECT_EQ(red.GetTintManager()->GetGreen(), 128);
    EXPECT_EQ(temp.Read("Images/B00a.C16"), onDisk);
    theAgentManager().KillAgent(first);
}

TEST_F(SkeletonBuild, AppearanceGenesChooseEachRegionsFiles) {
    GeneWriter genes;
    genes.Genus(1, "mum", "dad");
    cbf::Appearance(genes, 1, 2, 0);  // the body: variant 2 of genus 0
    cbf::Appearance(genes, 3, 1, 1);  // the arms: variant 1 of genus 1
    cbf::Pigment(genes, 1, 100);
    cbf::Pigment(genes, 1, 51);
    cbf::PigmentBleed(genes, 0, 255);
    cbf::PigmentBleed(genes, 64, 1);
    WriteGenome(genes);
    // Genus 1 files for the head and the arms, variant 2 for the body.
    for (int part : {0, 8, 9, 10, 11})
        cbf::WriteFile(Folder(IMAGES_DIR) / (cbf::Token(part, 1, 0, part == 0 ? 0 : 1) + ".C16"),
                       cbf::PartSprite(part));
    cbf::WriteFile(Folder(IMAGES_DIR) / (cbf::Token(1, 0, 0, 2) + ".C16"), cbf::PartSprite(1));

    Creature& made = Made(1, 1);
    EXPECT_EQ(made.GetPartGenus(0), 1);
    EXPECT_EQ(made.GetPartVariant(1), 2);
    EXPECT_EQ(made.GetPartGenus(1), 0);
    EXPECT_EQ(made.GetPartGenus(9), 1);
    EXPECT_EQ(made.GetPartVariant(9), 1);
    // Hair and tail follow the head without genes of their own.
    EXPECT_EQ(made.GetPartGenus(16), 1);
    EXPECT_EQ(made.GetPartGenus(13), 1);
    std::string name;
    made.GetPart(1)->GetFileName(name);
    EXPECT_EQ(name, "B00c");
    made.GetPart(8)->GetFileName(name);
    EXPECT_EQ(name, "I10b");
    // Genus 1 has no leg files: the search falls back to genus 0.
    made.GetPart(2)->GetFileName(name);
    EXPECT_EQ(name, "C00a");
    // (100 + 51) / 2 green; bleed (128 + 0) / 2 = 64 then (64 + 64) / 2.
    EXPECT_EQ(made.GetTintManager()->GetGreen(), 75);
    EXPECT_EQ(made.GetTintManager()->GetRotation(), 64);
    EXPECT_EQ(made.GetTintManager()->GetSwap(), 96);
}

TEST_F(SkeletonBuild, APartWithoutAnyFileFailsItsStepEveryTime) {
    std::filesystem::remove(Folder(IMAGES_DIR) / "E00a.C16");
    // The creature's own gene expression took the first step.
    AgentHandle handle = Unbuilt();
    Creature& made = handle.GetCreature();
    for (int step = 1; step < 4; ++step)
        EXPECT_TRUE(made.ExpressSkeletonGenes());
    EXPECT_FALSE(made.ExpressSkeletonGenes());
    EXPECT_FALSE(made.ExpressSkeletonGenes());
    // A file that turns up lets the build go on from that part.
    cbf::WriteFile(Folder(IMAGES_DIR) / "E00a.C16", cbf::PartSprite(4));
    EXPECT_GT(Build(made), 0);
}

TEST_F(SkeletonBuild, PartsThatOverflowTheGallerySlotFailTheBuild) {
    SetVariable("engine_creature_template_size_in_mb", 1);
    // A head of 400 images of 40 x 40 cannot fit in one megabyte.
    std::vector<sprite_writer::Image> huge(400, sprite_writer::Filled(40, 40, 0x1234));
    cbf::WriteFile(Folder(IMAGES_DIR) / "A00a.C16", sprite_writer::MakeC16(1, huge));
    AgentHandle handle = Unbuilt();
    EXPECT_EQ(Build(handle.GetCreature()), -1);
    EXPECT_FALSE(handle.GetCreature().GetBody());
}

TEST_F(SkeletonBuild, AMonikerThatIsNoPlainNameMakesNoFile) {
    for (const std::string moniker : {"../escape", "a/b", ".."}) {
        AgentHandle handle(new Skeleton);
        Skeleton& skeleton = static_cast<Skeleton&>(handle.GetAgent());
        skeleton.genomeStore.SetMoniker(0, moniker);
        Genome genome;
        EXPECT_FALSE(skeleton.ExpressGenes(genome, 0)) << moniker;
        EXPECT_FALSE(std::filesystem::exists(Folder(CREATURE_DATABASE_DIR) / (moniker + "0.creaturegallery")));
        EXPECT_FALSE(std::filesystem::exists(temp.Path() / "escape0.creaturegallery"));
        skeleton.Kill();
    }
}

TEST_F(SkeletonBuild, TheCreatureReachComesFromTheCatalogue) {
    AgentHandle handle(new Skeleton);
    const Skeleton& skeleton = static_cast<Skeleton&>(handle.GetAgent());
    EXPECT_EQ(skeleton.creatureReach[0], 80.0f);
    EXPECT_EQ(skeleton.creatureReach[1], 60.0f);
    EXPECT_EQ(skeleton.typeWord, 0x21);
    handle.GetAgent().Kill();
}

TEST_F(SkeletonBuild, TheGenusGeneNamesTheParents) {
    AgentHandle handle(new Skeleton);
    Skeleton& skeleton = static_cast<Skeleton&>(handle.GetAgent());
    skeleton.genomeStore.SetMoniker(0, "child");
    GeneWriter genes;
    genes.Genus(2, "mother-of-31-characters-long-xx", "father");
    auto genome = LoadGenome(genes);
    EXPECT_TRUE(skeleton.ExpressGenes(*genome, 0));
    EXPECT_EQ(skeleton.GetParentMoniker(0), "mother-of-31-characters-long-xx");
    EXPECT_EQ(skeleton.GetParentMoniker(1), "father");
    EXPECT_EQ(skeleton.GetPartGenus(7), 2);
    skeleton.Kill();
}

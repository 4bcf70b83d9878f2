/*
 * Builds a creature's body from its genome, regrows it for a later life stage, takes it apart
 * again and drives its step on each update. Genes pick a genus and variant for the parts and a
 * tint table; the part files are then loaded and tinted one per call, composited into a single
 * gallery, and the body, head and limb chains are made on that gallery. The build functions are
 * meant to be called repeatedly, with counters recording how far they have come. Current and next
 * stage builds share the loaders, the image total and the tint. Parts must let go of a gallery
 * before it is destroyed, and the part index must be renewed whenever parts are made or deleted.
 */
#include "creature/body/Skeleton.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "agents/AgentManager.h"
#include "common/AppHost.h"
#include "common/Catalogue.h"
#include "common/DirectoryTable.h"
#include "common/ErrorMessageHandler.h"
#include "common/FileFunctions.h"
#include "common/FilePath.h"
#include "creature/Genome.h"
#include "creature/body/AppearanceGenes.h"
#include "creature/body/Body.h"
#include "creature/body/BodyPartFiles.h"
#include "creature/body/CreatureHead.h"
#include "creature/body/Limb.h"
#include "display/CompressedGallery.h"
#include "display/CreatureGallery.h"
#include "display/SharedGallery.h"
#include "display/TintManager.h"
#include "platform/PathStatus.h"
#include "world/World.h"

namespace {

// Catalogue tag whose entries 0 and 1 hold the reach values as text.
constexpr const char* kReachTag = "Creature Reach";
constexpr const char* kTemplateSizeVariable = "engine_creature_template_size_in_mb";
constexpr const char* kMirrorVariable = "engine_mirror_creature_body_parts";
constexpr int kStartingPlane = 100;
// Creature genes and their subtypes.
constexpr int kSkeletonGeneType = 2;
constexpr int kSkeletonSubtypeCount = 9;
constexpr int kPoseGene = 3;
constexpr int kGaitGene = 4;
constexpr int kGaitGenePoses = 8;
constexpr int kHeadRegion = 0, kTailRegion = 4, kHairRegion = 5;
constexpr int kSkeletonHeadPart = 0, kBodyPart = 1, kHairPart = 16;
constexpr int kTailParts[] = {12, 13};
// The parts of each appearance region.
const std::vector<int> kRegionParts[] = {{0, 14, 15}, {1}, {4, 3, 2, 7, 6, 5}, {9, 8, 11, 10}, {13, 12}, {16}};
// The limb chains hanging from the body: first and last part of each, in
// chain order (thigh to foot, upper arm to forearm, root to tip).
struct ChainParts {
    int chain;
    int first;
    int last;
};
// Part numbers rise along each chain, so ConstructParts can walk a row backwards and GetPart can
// count links forwards. RebuildBody does not use this table: it numbers limbs from 2 on through
// the chains in index order, so a change of ranges here has to keep the two in step.
constexpr ChainParts kBodyChains[] = {{Skeleton::kSecondLeg, 5, 7},
                                      {Skeleton::kFirstLeg, 2, 4},
                                      {Skeleton::kFirstArm, 8, 9},
                                      {Skeleton::kSecondArm, 10, 11},
                                      {Skeleton::kTail, 12, 13}};
// Characters a pose gene may hold at each position.
constexpr const char* kPoseViewCharacters = "?!X0123";
constexpr const char* kPoseHeadCharacters = "?X012345";
constexpr const char* kPosePartCharacters = "X0123";

// Yields 0 without a world or for a variable of another type, and leaves the variable as it was.
int IntegerVariable(const char* name) {
    World* world = theAppHost().GetWorld();
    if (!world)
        return 0;
    SKIVVar& variable = world->GetGameVariable(name);
    return variable.GetType() == SKIVVar::typeInteger ? variable.GetInteger() : 0;
}

// The mirroring switch; a variable of another type becomes the integer 0.
bool MirrorVariable() {
    World* world = theAppHost().GetWorld();
    if (!world)
        return false;
    SKIVVar& variable = world->GetGameVariable(kMirrorVariable);
    if (variable.GetType() != SKIVVar::typeInteger)
        variable.SetInteger(0);
    // Only the exact value 1 switches mirroring on; 2, for instance, counts as off.
    return variable.GetInteger() == 1;
}

// The part loaders of the bodies built last, tinted, with the one table they
// were tinted with: a body built again with the same colours (a creature
// imported, or born again from the same genome) takes them back instead of
// decoding and tinting its part files once more. A loader is taken only
// while its file shows the stamp it was read under.
class TintedPartShelf {
public:
    static TintedPartShelf& Instance() {
        // Never destroyed: loaders left here at exit are let go with the
        // process, after every gallery they could refer to.
        static TintedPartShelf* const shelf = new TintedPartShelf;
        return *shelf;
    }

    // A loader of fullPath tinted with tint's table, or null; stamp is the
    // file's now, when stamped.
    std::unique_ptr<CompressedGallery> Take(const std::string& fullPath, platform::FileStamp now, bool stamped,
                                            const TintManager& tint) {
        // A table that does not match leaves the shelf untouched here; only Give clears it.
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_loaders.empty() || !SameTable(tint))
            return nullptr;
        for (auto at = m_loaders.begin(); at != m_loaders.end(); ++at) {
            if (at->path != fullPath)
                continue;
            // The loader leaves the shelf before its stamp is compared, so one whose file has
            // changed is destroyed on the way out and cannot be offered again. The stamp is copied
            // first because erasing invalidates the iterator.
            std::unique_ptr<CompressedGallery> loader = std::move(at->loader);
            const platform::FileStamp kept = at->stamp;
            m_loaders.erase(at);
            // The file is asked for its stamp only if the caller did not bring one; without a
            // stamp there is no proof that the file is unchanged, so the caller has to load it
            // afresh.
            if (!stamped)
                stamped = platform::GetFileStamp(fullPath, now);
            if (!stamped || !now.SameFileState(kept))
                return nullptr;
            return loader;
        }
        return nullptr;
    }

    // Keeps a loader tinted with tint's table; loaders of another table go.
    void Give(std::unique_ptr<CompressedGallery> loader, const TintManager& tint) {
        const CompressedGallery::LoadedFile* file = loader->GetLoadedFile();
        if (!file || !loader->IsValid())
            return;
        // This refers into the loader's own file record. It stays valid when the pointer is moved
        // below, since moving a unique_ptr leaves the object where it is.
        const std::string& path = file->fullPath;
        const std::lock_guard<std::mutex> lock(m_mutex);
        // One table serves the whole shelf, so the first loader in new colours empties it and sets
        // the table that later loaders are matched against.
        if (!SameTable(tint)) {
            m_loaders.clear();
            m_table.assign(tint.GetTable(), tint.GetTable() + TintManager::kEntries);
            m_matchedSerial = tint.GetTableSerial();
        }
        // A path is held at most once: the newcomer replaces an earlier loader of the same file,
        // which also frees a place before the limit is checked.
        for (auto at = m_loaders.begin(); at != m_loaders.end(); ++at) {
            if (at->path == path) {
                m_loaders.erase(at);
                break;
            }
        }
        if (m_loaders.size() >= kMostKept)
            m_loaders.pop_front();
        Kept kept{path, file->stamp, nullptr};
        kept.loader = std::move(loader);
        m_loaders.push_back(std::move(kept));
    }

private:
    // Two bodies' worth: a body and the stage it grows into.
    static constexpr std::size_t kMostKept = 2 * Skeleton::kPartCount;

    struct Kept {
        std::string path;
        platform::FileStamp stamp;
        std::unique_ptr<CompressedGallery> loader;
    };

    // Whether tint's table is the one kept; the serial spares comparing the
    // whole table again for the same table state.
    bool SameTable(const TintManager& tint) {
        // An empty table means nothing has been given yet. Must be called with the mutex held, as
        // a match found by comparing the entries updates the remembered serial. The shortcut
        // relies on different tables having different serials, even when they belong to different
        // tint managers.
        if (m_table.empty())
            return false;
        if (tint.GetTableSerial() == m_matchedSerial)
            return true;
        if (std::memcmp(m_table.data(), tint.GetTable(), TintManager::kEntries * sizeof(std::uint16_t)) != 0)
            return false;
        m_matchedSerial = tint.GetTableSerial();
        return true;
    }

    // Guards all the members below; the shelf is one object shared by every skeleton.
    std::mutex m_mutex;
    std::vector<std::uint16_t> m_table;
    std::uint64_t m_matchedSerial = 0;
    std::deque<Kept> m_loaders;  // oldest first
};

}  // namespace

Skeleton::Skeleton() {
    Guarded([this] { Init(); }, "NLE0014: Unknown exception caught in skeleton constructor");
}

// With a valid parent, the genome in the parent's geneSlot is moved, not copied, into slot 0 of
// this store. Slot 0 is the one GalleryName takes its moniker from.
Skeleton::Skeleton(AgentHandle& parent, int geneSlot) {
    Guarded(
        [&] {
            Init();
            if (parent.IsValid())
                genomeStore.MoveSlotFrom(0, parent.GetAgentPointer()->genomeStore, geneSlot);
        },
        "NLE0014: Unknown exception caught in skeleton constructor");
}

// The parts go first because they draw from the gallery. The loaders are emptied while the tint
// still exists, so that those in the current colours can reach the shelf.
Skeleton::~Skeleton() {
    DeleteParts();
    if (m_nextGallery.get() != m_gallery.get())
        m_nextGallery.reset();
    EmptyLoaders();
    m_gallery.reset();
}

void Skeleton::ReadCreatureReach() {
    creatureReach[1] = static_cast<float>(std::atof(theCatalogue().Get(kReachTag, 1)));
    creatureReach[0] = static_cast<float>(std::atof(theCatalogue().Get(kReachTag, 0)));
}

// Sets the state that building and stepping start from. The tint manager has to be made here,
// since BuildBody dereferences it without a check.
void Skeleton::Init() {
    typeWord = agentTypeAgent | agentTypeSkeleton;
    ReadCreatureReach();
    view = 3;
    downFoot = 1;
    m_plane = kStartingPlane;
    for (Vector2D& point : extremities)
        point = Vector2D(kUnset, kUnset);
    downFootPosition = upFootPosition = m_previousUpFoot = Vector2D(kUnset, kUnset);
    m_previousTop = kUnset;
    std::strcpy(m_currentPose, kDefaultPose);
    std::strcpy(m_targetPose, kDefaultPose);
    // Every slot gets a valid string, so a pose or gait that no gene defines can still be used.
    for (auto& pose : m_poses)
        std::strcpy(pose, kDefaultPose);
    m_gaitText[0] = '\0';
    m_gaitCursor = 0;
    for (auto& gait : m_gaits)
        std::strcpy(gait, kDefaultGait);
    eyesOpen = 1;
    m_tint = std::make_unique<TintManager>();
}

// --- Building ---------------------------------------------------------------

std::string Skeleton::GalleryName(int stage) const { return genomeStore.GetMoniker(0) + std::to_string(stage); }

// The request only borrows the loaders' pointers; m_loaders keeps owning them, so they must not be
// emptied until the composite is complete. A false result is not always a failure: in a stepwise
// build the callers ask the gallery whether it is finished to tell more work from an error.
bool Skeleton::CompositeLoadedParts(CreatureGallery& gallery, int stage, bool wholeBuild) {
    CompressedGallery* parts[kPartCount];
    for (int p = 0; p < kPartCount; ++p)
        parts[p] = m_loaders[static_cast<std::size_t>(p)].get();
    CreatureGalleryRequest request;
    request.creatureGallery = &gallery;
    request.wholeBuild = wholeBuild;
    request.name = GalleryName(stage);
    request.identifier = stage;
    request.partCount = kPartCount;
    request.firstIndices = m_firstImages;
    request.parts = parts;
    return theSharedGallery().CreateCreatureGallery(request) != nullptr;
}

// Runs one build step and then reads the pose and gait genes, which happens again at each
// successful step. True therefore means that the step succeeded, not that the body exists yet. A
// genome error is shown to the user and ends the step with false.
bool Skeleton::ExpressGenes(Genome& genome, int stage) {
    // The step's part searches share one listing of each folder.
    FolderListingScope listings;
    try {
        if (!BuildBody(genome, stage))
            return false;
        ReadPoseGenes(genome);
        ReadGaitGenes(genome);
        return true;
    } catch (const Genome::GenomeException& error) {
        ErrorMessageHandler::ShowException(error, "Skeleton::ExpressGenes");
        return false;
    }
}

void Skeleton::ReadPoseGenes(Genome& genome) {
    genome.Reset();
    while (genome.FindNextGene(kSkeletonGeneType, kPoseGene, kSkeletonSubtypeCount, SwitchOnAtStage)) {
        // The first byte picks the slot, so of two genes for the same pose the later one in the
        // genome wins.
        char* entry = m_poses[genome.ReadByte(0, kPoseCount - 1)];
        for (int i = 0; i < kPoseLength; ++i) {
            const char c = static_cast<char>(genome.ReadByte(32, 90));
            // The allowed set depends on the position: '!' is kept at position 0 but becomes 'X'
            // at position 1, while '5' is kept at position 1 and becomes 'X' elsewhere. Reading
            // from 32 up also keeps out the zero character, which strchr would find as the end of
            // any set.
            const char* allowed = i == 0 ? kPoseViewCharacters : i == 1 ? kPoseHeadCharacters : kPosePartCharacters;
            entry[i] = std::strchr(allowed, c) ? c : 'X';
        }
        entry[kPoseLength] = '\0';
    }
}

void Skeleton::ReadGaitGenes(Genome& genome) {
    genome.Reset();
    while (genome.FindNextGene(kSkeletonGeneType, kGaitGene, kSkeletonSubtypeCount, SwitchOnAtStage)) {
        char* entry = m_gaits[genome.ReadByte(0, kGaitCount - 1)];
        std::string text;
        // Turns pose numbers into three-digit text closed by 'R'. Bytes 5, 12, 0 give "005012R",
        // and a gene starting with 0 gives just "R". With all eight poses the text is 25
        // characters, so an entry needs room for 26 with its terminator.
        for (int i = 0; i < kGaitGenePoses; ++i) {
            const int pose = genome.ReadByte(0, kPoseCount - 1);
            if (pose == 0)
                break;
            char digits[4];
            std::snprintf(digits, sizeof digits, "%03d", pose);
            text += digits;
        }
        text += 'R';
        std::strcpy(entry, text.c_str());
    }
}

// Settles genus and variant for the parts and rebuilds the tint table. Without a genus gene the
// parts keep what they had, but the tint is still built. The stage noted is the genome's own life
// stage, which ContinueNextStageBody compares with the stage it prepares.
void Skeleton::ExpressAppearance(Genome& genome, TintManager& tint) {
    m_lastAppearanceStage = genome.GetLifeStage();
    const std::shared_ptr<const AppearanceGenes> genes = KeptAppearanceGenes(genome);
    if (genes->hasGenus) {
        // Every part first takes the creature's genus; the regions then override it for the parts
        // they name.
        for (int& entry : m_genus)
            entry = genes->genus;
        for (int parent = 0; parent < 2; ++parent)
            m_parentMonikers[parent] = genes->parentMonikers[parent];
        bool hairGene = false, tailGene = false;
        for (const AppearanceGenes::Region& region : genes->regions) {
            for (int part : kRegionParts[region.region]) {
                m_variant[part] = region.variant;
                m_genus[part] = region.genus;
            }
            hairGene = hairGene || region.region == kHairRegion;
            tailGene = tailGene || region.region == kTailRegion;
        }
        static_assert(kHeadRegion == 0);
        // This has to follow the region loop, which settles the head's values. If the head region
        // gave variant 3 of genus 1 and there is no hair gene, part 16 becomes variant 3 of genus
        // 1 too; parts 12 and 13 are treated alike when the tail gene is absent.
        if (!hairGene) {
            m_variant[kHairPart] = m_variant[kSkeletonHeadPart];
            m_genus[kHairPart] = m_genus[kSkeletonHeadPart];
        }
        if (!tailGene) {
            for (int part : kTailParts) {
                m_variant[part] = m_variant[kSkeletonHeadPart];
                m_genus[part] = m_genus[kSkeletonHeadPart];
            }
        }
    }
    tint.BuildTintTable(genes->red, genes->green, genes->blue, genes->rotation, genes->swap);
}

// Does one step per call. The first call makes the gallery and goes straight on. A body that
// already exists is rebuilt in a single call, while a new one advances through ContinueBodyBuild.
bool Skeleton::BuildBody(Genome& genome, int stage) {
    // The build's part searches share one listing of each folder, and look
    // for each world folder once.
    const DirectoryTable::FolderMemo folders(theDirectoryTable());
    FolderListingScope listings;
    if (!m_gallery) {
        try {
            m_gallery = std::make_unique<CreatureGallery>(IntegerVariable(kTemplateSizeVariable), GalleryName(stage));
        } catch (const BasicException&) {
            // A moniker that cannot name a file, or a file that cannot be
            // made: the build fails like any other.
            return false;
        }
        ExpressAppearance(genome, *m_tint);
    }
    // While the next stage is being prepared, the loaders and the image total belong to that work,
    // so this build reports success and touches nothing.
    if (m_preparing)
        return true;
    if (m_body)
        return RebuildBody(genome, stage);
    DeleteParts();
    if (stage != m_lastBuiltStage)
        ExpressAppearance(genome, *m_tint);
    // Noted at the start of the build, not at its end: the following steps then find the stage
    // unchanged and do not express the appearance again between two parts.
    m_lastBuiltStage = stage;
    return ContinueBodyBuild(genome.GetSex(), stage);
}

// Loads and tints the sprite file of the part that counter names. The counter moves on only after
// success, so a part that failed, for want of a file or through a load error, is the one tried
// next time.
bool Skeleton::PrepareNextPartSprite(int sex, int stage, int& counter) {
    const int part = counter;
    const std::uint32_t token = body_files::FindSpriteToken(part, m_genus[part], sex, stage, m_variant[part]);
    if (token == 0)
        return false;
    const FilePath path(body_files::TokenName(token) + ".C16", IMAGES_DIR);
    auto& loader = m_loaders[static_cast<std::size_t>(part)];
    try {
        if (!loader)
            loader = std::make_unique<CompressedGallery>();
        // The file's stamp comes with finding it, for the shelf to check.
        platform::FileStamp stamp;
        bool stamped = false;
        const std::string fullPath = path.GetFullPath(stamp, stamped);
        // A loader already holding this file is kept as it is. Remapping it a second time would
        // tint colours that were already tinted.
        const bool held = loader->IsValid() && loader->GetPath().GetFullPath() == fullPath;
        if (!held) {
            if (std::unique_ptr<CompressedGallery> kept =
                    TintedPartShelf::Instance().Take(fullPath, stamp, stamped, *m_tint)) {
                loader = std::move(kept);
            } else {
                if (!loader->InitBitmaps(path))
                    return false;
                loader->RemapColours(m_tint->GetTable());
            }
            // Remembers which table state coloured this loader; EmptyLoaders shelves it only if
            // the tint still has that serial.
            m_loaderTints[static_cast<std::size_t>(part)] = m_tint->GetTableSerial();
        }
    } catch (const BasicException&) {
        return false;
    }
    // Counts images for a held loader as well, so the total must be set to 0 whenever the part
    // counter is. The parts are later given this total as their image count.
    m_totalImages += loader->GetCount();
    ++counter;
    return true;
}

void Skeleton::EmptyLoaders() {
    // The composite holds the pixels now: the loaders' copies go, onto the
    // shelf when they are in the colours the body has now.
    for (std::size_t part = 0; part < m_loaders.size(); ++part) {
        // Moving the loader out empties the slot in any case; one that is not handed to the shelf
        // is destroyed at the end of this turn of the loop.
        std::unique_ptr<CompressedGallery> loader = std::move(m_loaders[part]);
        if (loader && m_tint && m_loaderTints[part] == m_tint->GetTableSerial())
            TintedPartShelf::Instance().Give(std::move(loader), *m_tint);
    }
}

// Moves through three phases: one part file per call until all are loaded, then compositing steps,
// and in the call that completes the composite, the making of the parts. True means carry on or
// done; m_bodyBuilt tells the two apart.
bool Skeleton::ContinueBodyBuild(int sex, int stage) {
    if (m_partsPrepared < kPartCount)
        return PrepareNextPartSprite(sex, stage, m_partsPrepared);
    if (m_gallery->IsFinished())
        return false;
    // No gallery yet, but one that is not finished, means that more steps are due, so the answer
    // is true. Finished without a result is a failure.
    if (!CompositeLoadedParts(*m_gallery, stage, false))
        return !m_gallery->IsFinished();
    const bool mirror = MirrorVariable();
    EmptyLoaders();
    // Chosen before the parts are made because the Body constructor takes the plane.
    m_plane = theAgentManager().ChooseCreaturePlane(selfHandle);
    if (!ConstructParts(sex, stage, mirror))
        return false;
    BuildDrawOrders();
    ApplyPose(m_currentPose);
    DrawOrderPass();
    SetClothing(kSkeletonHeadPart, 0, 1);
    m_partsPrepared = 0;
    m_totalImages = 0;
    m_bodyBuilt = true;
    return true;
}

bool Skeleton::ConstructParts(int sex, int stage, bool mirror) {
    const FilePath gallery(GalleryName(stage) + ".C16", IMAGES_DIR);
    const int total = m_totalImages;
    try {
        std::uint8_t rows[body_files::kBodyTableSize];
        body_files::ReadAttachments(kBodyPart, m_genus[kBodyPart], sex, stage, m_variant[kBodyPart], rows,
                                    body_files::kBodyTableSize);
        // The body comes first: GetPart answers null for every part until it exists.
        m_body = new Body(rows, gallery, m_firstImages[kBodyPart], total, m_plane, kBodyPart, m_genus[kBodyPart], sex,
                          stage, m_variant[kBodyPart], kBodyPart, mirror);
        // The body's first image number serves as the head's image limit, since the head's images
        // start at 0. If the body began at image 192, the head would have images 0 to 191, enough
        // for six expressions of 32.
        m_chains[kHeadChain] =
            new CreatureHead(gallery, m_firstImages, total, m_genus[kSkeletonHeadPart], sex, stage,
                             m_variant[kSkeletonHeadPart], ReadLimbTable, m_firstImages[kBodyPart], mirror);
        for (const ChainParts& chain : kBodyChains) {
            // For the tail, part 13 is made with nothing after it, then part 12 with 13 as its
            // next, which leaves 12 as the chain's head. The slot must be null beforehand, as
            // DeleteParts leaves it, or old limbs would be hooked onto the end.
            for (int part = chain.last; part >= chain.first; --part) {
                std::uint8_t table[body_files::kLimbTableSize];
                ReadLimbTable(part, m_genus[part], sex, stage, m_variant[part], table);
                // Each chain is built from its end, so the chain head always
                // holds what is made so far.
                m_chains[chain.chain] = new Limb(m_chains[chain.chain], table, gallery, m_firstImages[part], total,
                                                 part, m_genus[part], sex, stage, m_variant[part], part, mirror);
            }
        }
    } catch (const BasicException& error) {
        // Whatever was made before the exception already hangs from m_body or m_chains, so
        // DeleteParts can free a half-built body.
        ErrorMessageHandler::ShowException(error, "Skeleton::ContinueBodyBuild");
        DeleteParts();
        return false;
    }
    for (int part = 0; part < kPartCount; ++part)
        GetPart(part)->Link(true);
    IndexParts();
    return true;
}

void Skeleton::IndexParts() {
    // Gives direct access to each limb without walking its chain. The body's entry stays null
    // because it is no Limb, and without a body every entry is null.
    for (int part = 0; part < kPartCount; ++part)
        m_limbs[part] = part == kBodyPart ? nullptr : static_cast<Limb*>(GetPart(part));
    // Other parts, or none: nothing copied from their tables holds.
    for (PlacedFrame& placed : m_placedFrames)
        placed.frame = 0xFF;
    // 0xFF stands for no frame, so the next comparison with a real frame fails and the points are
    // taken anew.
    m_bodyFrame = 0xFF;
    m_attachFrame = 0xFF;
    m_attachedPlacedHere = false;
    if (m_body) {
        // Holds only if a body exists and none of the head's attached parts carries a further
        // limb; a single one with a next limb turns it off.
        m_attachedPlacedHere = true;
        for (int k = 0; k < CreatureHead::kAttachedCount; ++k)
            if (const Limb* part = GetHead()->GetAttached(k); part && part->GetNext())
                m_attachedPlacedHere = false;
    }
}

// Only hints to the processor, with no effect on any value. It dereferences the body and the head,
// so it may be called only when the body exists.
void Skeleton::PrefetchParts() const {
    // The body's own lines the step reads, in the order it reads them, then
    // the parts': all asked for at once, they arrive together instead of
    // one after another as the step reaches them.
    __builtin_prefetch(&attentionPosition);
    __builtin_prefetch(&extremities[kExtremityCount - 1]);
    __builtin_prefetch(m_targetPose);
    __builtin_prefetch(&m_placedFrames[0]);
    __builtin_prefetch(&m_placedFrames[kPartCount - 1]);
    __builtin_prefetch(&m_lastPass);
    if (m_planeStamp)
        __builtin_prefetch(m_planeStamp);
    m_body->Prefetch();
    for (const Limb* limb : m_limbs)
        if (limb)
            limb->Prefetch();
    GetHead()->PrefetchSize();
}

void Skeleton::DeleteParts() {
    // Each part once, whatever an archive made the chains share: the head's
    // attached parts are taken from it, every chain is walked to its end.
    std::vector<BodyPart*> parts;
    // Skips null and anything already listed, so the list holds each part once and no part is
    // deleted twice.
    auto keep = [&parts](BodyPart* part) {
        if (part && std::find(parts.begin(), parts.end(), part) == parts.end())
            parts.push_back(part);
    };
    // The attached parts are taken away from the head, whose destructor would otherwise delete
    // them too. The checked cast passes over an empty slot or a limb of another class.
    if (auto* head = dynamic_cast<CreatureHead*>(m_chains[kHeadChain]))
        for (Limb* attached : head->TakeAttached())
            keep(attached);
    for (Limb*& chain : m_chains) {
        for (Limb* limb = chain; limb; limb = limb->GetNext()) {
            // Stops at a limb seen before, which ends both shared tails and loops: for A to B and
            // back to A, the list gets A and B and the walk ends at the second A.
            if (std::find(parts.begin(), parts.end(), limb) != parts.end())
                break;
            keep(limb);
        }
        chain = nullptr;
    }
    keep(m_body);
    m_body = nullptr;
    // Run once m_body is null, so the index is cleared before the objects it points at are
    // deleted.
    IndexParts();
    // A Limb's destructor deletes whatever is still linked behind it. Unlinking all of them first
    // leaves each deletion to the loop below.
    for (BodyPart* part : parts)
        if (auto* limb = dynamic_cast<Limb*>(part))
            limb->SetNext(nullptr);
    for (BodyPart* part : parts)
        delete part;
}

// Keeps the existing part objects and gives them new images, tables and age. All of them let go of
// their gallery before anything is composited or rebound.
bool Skeleton::RebuildBody(Genome& genome, int stage) {
    m_body->DetachGallery();
    for (Limb* chain : m_chains)
        if (chain)
            chain->DetachChainGalleries();
    if (stage != m_lastBuiltStage)
        ExpressAppearance(genome, *m_tint);
    m_lastBuiltStage = stage;
    const std::string name = GalleryName(stage);
    // An unfinished gallery is composited here in one go, with every part loaded in this call.
    // Coming from ContinueNextStageBody the gallery is already finished, so only the rebinding
    // below is done.
    if (!m_gallery->IsFinished()) {
        m_partsPrepared = 0;
        m_totalImages = 0;
        for (int part = 0; part < kPartCount; ++part)
            if (!PrepareNextPartSprite(genome.GetSex(), stage, m_partsPrepared))
                return false;
        const bool made = CompositeLoadedParts(*m_gallery, stage, true);
        EmptyLoaders();
        m_partsPrepared = 0;
        if (!made)
            return false;
    }
    const FilePath gallery(name + ".C16", IMAGES_DIR);
    std::uint8_t rows[body_files::kBodyTableSize];
    body_files::ReadAttachments(kBodyPart, m_genus[kBodyPart], genome.GetSex(), stage, m_variant[kBodyPart], rows,
                                body_files::kBodyTableSize);
    m_body->Rebind(rows, gallery, m_firstImages[kBodyPart], stage);
    GetHead()->Rebind(stage, gallery, ReadLimbTable, m_firstImages);
    // Parts 0 and 1 were rebound above. RebindChain advances the number by one per limb, so a
    // first leg of three limbs takes 2, 3 and 4 and the next chain begins at 5.
    int part = 2;
    for (int chain = kFirstLeg; chain < kChainCount; ++chain)
        if (m_chains[chain])
            m_chains[chain]->RebindChain(part, ReadLimbTable, gallery, m_firstImages, stage);
    BuildDrawOrders();
    ApplyPose(m_currentPose);
    m_totalImages = 0;
    m_bodyBuilt = true;
    return true;
}

// Only sets the work up; ContinueNextStageBody does it in steps. The current body stays in use
// meanwhile. The state changes only after the gallery has been made, so a failure here leaves
// nothing half started.
bool Skeleton::StartNextStageBody(int stage) {
    if (m_preparing)
        return false;
    try {
        m_nextGallery = std::make_unique<CreatureGallery>(IntegerVariable(kTemplateSizeVariable), GalleryName(stage));
    } catch (const BasicException&) {
        return false;
    }
    m_nextStage = stage;
    m_nextPartsPrepared = 0;
    m_preparing = true;
    m_nextDone = false;
    return true;
}

// Call repeatedly after StartNextStageBody. It returns true for each step that succeeds, the last
// included, and false on failure or when nothing is being prepared, so a call after completion
// gives false; m_nextDone marks the end.
bool Skeleton::ContinueNextStageBody(Genome& genome, int sex) {
    if (!m_preparing || m_nextDone || !m_nextGallery)
        return false;
    if (m_nextStage != m_lastAppearanceStage)
        ExpressAppearance(genome, *m_tint);
    if (m_nextPartsPrepared < kPartCount) {
        // The total is shared with the ordinary build and may hold a leftover count, so it starts
        // again with the first part.
        if (m_nextPartsPrepared == 0)
            m_totalImages = 0;
        return PrepareNextPartSprite(sex, m_nextStage, m_nextPartsPrepared);
    }
    if (!m_nextGallery->IsFinished()) {
        if (!CompositeLoadedParts(*m_nextGallery, m_nextStage, false))
            return !m_nextGallery->IsFinished();
    }
    EmptyLoaders();
    // The old gallery is held in a local until RebuildBody has detached the parts from it;
    // assigning over m_gallery directly would destroy it while they still used it.
    std::unique_ptr<CreatureGallery> old = std::move(m_gallery);
    m_gallery = std::move(m_nextGallery);
    m_preparing = false;
    if (m_body) {
        RebuildBody(genome, m_nextStage);
    }
    // The parts let go of the old gallery before it goes.
    old.reset();
    m_nextPartsPrepared = 0;
    m_nextDone = true;
    return true;
}

void Skeleton::SetBodyShape(float value) {
    if (m_body)
        m_body->SetBodyShape(value);
}

// --- Parts --------------------------------------------------------------------

CreatureHead* Skeleton::GetHead() const { return static_cast<CreatureHead*>(m_chains[kHeadChain]); }

// Finds a part by number, or null if there is no body or no such part. Part 9 lies in the row 8 to
// 9, so the walk takes one link from the chain's head; a chain shorter than its row ends in null.
BodyPart* Skeleton::GetPart(int part) const {
    if (!m_body)
        return nullptr;
    if (part == kBodyPart)
        return m_body;
    if (part == kSkeletonHeadPart)
        return GetHead();
    if (part >= CreatureHead::kFirstAttachedPart && part < kPartCount)
        return GetHead()->GetAttached(part - CreatureHead::kFirstAttachedPart);
    for (const ChainParts& chain : kBodyChains) {
        if (part < chain.first || part > chain.last)
            continue;
        Limb* limb = m_chains[chain.chain];
        for (int p = chain.first; limb && p < part; ++p)
            limb = limb->GetNext();
        return limb;
    }
    return nullptr;
}

// Gives -1 for a number out of range or a part that is not there.
int Skeleton::GetBodyPartPose(int part) const {
    const BodyPart* found = part >= 0 && part < kPartCount ? GetPart(part) : nullptr;
    return found ? found->GetCurrentIndex() : -1;
}

// Takes a chain index, not a part number, and so names the chain's first limb. The string is left
// as it was if the chain does not exist.
void Skeleton::GetBodyPartFileName(int chain, std::string& out) const {
    if (chain < 0 || chain >= kChainCount || !m_chains[chain])
        return;
    m_chains[chain]->GetFileName(out);
}

int Skeleton::GetClothing(int part, int layer) const {
    if (part < 0 || part >= kPartCount || !m_body)
        return -1;
    if (part >= CreatureHead::kFirstAttachedPart)
        return GetHead()->GetAttachedPartClothing(part - CreatureHead::kFirstAttachedPart, layer);
    return GetPart(part)->GetClothing(layer);
}

// Parts from 14 on are reached through the head, which also decides the result for them; the
// others succeed once the numbers are in range.
bool Skeleton::SetClothing(int part, int set, int layer) {
    if (part < 0 || part >= kPartCount || !m_body)
        return false;
    // Only the four layers and "every layer" exist.
    if (layer < BodyPartOverlay::kAllLayers || layer >= BodyPartOverlay::kLayerCount)
        return false;
    if (part >= CreatureHead::kFirstAttachedPart)
        return GetHead()->SetAttachedPartClothing(part - CreatureHead::kFirstAttachedPart, set, layer);
    GetPart(part)->SetClothing(set, layer);
    return true;
}

bool Skeleton::SetClothingOnAllParts(int set, int layer) {
    if (!m_body || layer < BodyPartOverlay::kAllLayers || layer >= BodyPartOverlay::kLayerCount)
        return false;
    for (int part = 0; part < kPartCount; ++part)
        GetPart(part)->SetClothing(set, layer);
    return true;
}

void Skeleton::TidyHair(int amount) {
    CreatureHead* head = GetHead();
    if (!head)
        return;
    // More steps than the hair has states change nothing more; clamped
    // first, so that any integer can be negated.
    amount = std::clamp(amount, -CreatureHead::kMessiestHair, CreatureHead::kMessiestHair);
    // At most one of the two loops runs: 5 is clamped to 2 and tidies twice, -7 becomes -2 and
    // messes twice, and 0 does nothing.
    for (int i = 0; i < amount; ++i)
        head->TidierHair();
    for (int i = 0; i < -amount; ++i)
        head->MessierHair();
}

bool Skeleton::GetExtremityPosition(int index, Vector2D& out) const {
    if (index < 0 || index >= kExtremityCount)
        return false;
    out = extremities[index];
    return true;
}

// --- Agent slots --------------------------------------------------------------

void Skeleton::SetCameraShyness(bool shy) { m_cameraShy = shy; }

EntityImage* Skeleton::GetEntityImage() { return m_body; }

EntityImage* Skeleton::GetPrincipalImage() { return m_body; }

void Skeleton::DrawLine(int x1, int y1, int x2, int y2, int red, int green, int blue, int stippleOn, int stippleOff,
                        int stipplePhase) {
    // The casts keep only the low eight bits, so a colour of 300 would arrive as 44; callers have
    // to stay within 0 to 255.
    if (m_body)
        m_body->DrawLine(x1, y1, x2, y2, static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                         static_cast<std::uint8_t>(blue), static_cast<std::uint8_t>(stippleOn),
                         static_cast<std::uint8_t>(stippleOff), static_cast<unsigned>(stipplePhase));
}

void Skeleton::ResetLines() {
    if (m_body)
        m_body->ResetLines();
}

// An agent already garbaged has released its body, so only the base class is called. Otherwise the
// parts go before their gallery, and the loaders before the tint, which EmptyLoaders needs to
// decide what can be shelved.
void Skeleton::Kill() {
    if (garbaged)
        return Agent::Kill();
    attention = AgentHandle();
    DeleteParts();
    if (m_nextGallery.get() != m_gallery.get())
        m_nextGallery.reset();
    EmptyLoaders();
    m_gallery.reset();
    m_tint.reset();
    Agent::Kill();
}

bool Skeleton::IsVisible(int scope) {
    if (!m_body)
        return false;
    if (m_body->IsVisible(scope))
        return true;
    for (Limb* chain : m_chains)
        for (Limb* limb = chain; limb; limb = limb->GetNext())
            if (limb->IsVisible(scope))
                return true;
    // The head's attached parts are not links of any chain, so the walk above does not meet them.
    return GetHead()->IsAnyAttachedPartVisible(scope);
}

// Tests the bounding box, edges included, and not the drawn pixels.
bool Skeleton::HitTest(const Vector2D& point) {
    return point.x >= position.x && point.x <= position.x + width && point.y >= position.y &&
           point.y <= position.y + height;
}

Vector2D Skeleton::GetPickupPoint(int, bool relative) {
    // The extremities are world positions: a hand at x 120 on a creature at x 100 gives 20 when
    // relative.
    Vector2D point = extremities[kSecondHand];
    if (relative)
        point = Vector2D(point.x - position.x, point.y - position.y);
    return point;
}

// Relative to the creature's position: across at the head, down at the top edge.
Vector2D Skeleton::GetPickupHandle(int) { return Vector2D(extremities[kHeadPoint].x - position.x, 0.0f); }

int Skeleton::GetPlane(int) { return m_body ? m_body->GetPlane() : m_plane; }

void Skeleton::ChangePhysicalPlane(int plane) {
    if (!m_body)
        return;
    m_body->SetPlane(plane);
    DrawOrderPass();
}

void Skeleton::RefreshHead() {
    CreatureHead* head = GetHead();
    if (!head)
        return;
    // The head reports the block through an int reference, while the member is a single byte,
    // hence the local.
    int block = 0;
    head->SetPartViews(view, expression, eyesOpen, block);
    earBlock = static_cast<std::uint8_t>(block);
}

void Skeleton::Update() {
    if (m_body)
        PrefetchParts();
    // Runs before the checks below, so they see the state that the base update leaves behind.
    Agent::Update();
    if (!running || garbaged || !m_body)
        return;
    // The body normally steps on every second update, those with an even count; double speed or
    // updateEveryTick lifts this.
    if (!theAppHost().GetSkeletonDoubleSpeed() && !updateEveryTick && (updateCount & 1))
        return;
    if (atRest && movementStatus != movementFloating && movementStatus != movementCarried) {
        // Refreshed before the pose step so that the step works with the target's present place.
        // When the attention is no longer valid, the last position is kept.
        if (attention.IsValid())
            attentionPosition = attention.GetAgentPointer()->GetFootPoint();
        muscles = 0.0f;
        StepPose();
        // The gait moves on only once the target pose has been reached, and not at all after it is
        // over.
        if (!IsGaitOver() && IsTargetPoseReached())
            AdvanceGait();
    } else {
        // A creature that is moving, floating or carried takes no pose step here, but its face
        // still follows the view, expression and eyes.
        RefreshHead();
    }
}

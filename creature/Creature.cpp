/*
 * Joins a skeleton to nine faculties and one set of loci, through which the biochemistry reaches
 * the faculties and the body. A new creature makes its faculties, fixes sex and variant, then
 * reads its genes into them; one made for an archive starts without faculties and receives them in
 * Read. Update runs the faculties once in every kPhaseCount updates, while hand holding also moves
 * the body on the updates between. Kill deletes the faculties while the object itself lives on, so
 * many methods test their faculty pointer first.
 */
#include "creature/Creature.h"

#include <climits>
#include <set>

#include "agents/AgentMessage.h"
#include "agents/AttributeFlags.h"
#include "agents/CurrentMap.h"
#include "agents/EventScriptNumbers.h"
#include "agents/MessageNumbers.h"
#include "agents/PointerAgent.h"
#include "common/AppHost.h"
#include "common/CatalogueMessageNumbers.h"
#include "common/ClassRegistry.h"
#include "common/ErrorMessageHandler.h"
#include "common/OmbrelianArchive.h"
#include "common/Random.h"
#include "creature/ExpressiveFaculty.h"
#include "creature/Genome.h"
#include "creature/LifeFaculty.h"
#include "creature/LinguisticFaculty.h"
#include "creature/MotorFaculty.h"
#include "creature/MusicFaculty.h"
#include "creature/ReproductiveFaculty.h"
#include "creature/SensoryFaculty.h"
#include "creature/biochemistry/Biochemistry.h"
#include "creature/body/BodyPart.h"
#include "creature/brain/Brain.h"
#include "display/MainCamera.h"
#include "world/HistoryStore.h"
#include "world/Map.h"
#include "world/World.h"

namespace {

constexpr int kSexes = 2;
constexpr int kVariants = 8;
constexpr const char* kUnknownConstructionError = "NLE0012: Unknown exception caught in creature constructor";

// Attributes the creature's senses look at.
// Carriers followed at most when looking for a closed cabin: a chain of
// vehicles in vehicles ends long before this.
constexpr int kMaxCabinNesting = 64;

// The click on no part sends no message.
constexpr int kNoMessage = INT_MAX;
constexpr int kHeadPart = 0;
constexpr int kBodyPart = 1;
constexpr int kFirstLegPart = 2;

// "engine_creature_pickup_status": how the pointer's pick-up is taken.
constexpr int kPickupHoldsHands = 1;
constexpr int kPickupUnlessShift = 2;
constexpr int kPickupUnlessShiftSelected = 3;
constexpr int kShiftKey = 0x10;

// Hand holding: how close the pointer may come before the creature stops
// following it, and how far the body moves towards it per update.
constexpr float kHoldHandsReach = 30.0f;
constexpr float kHoldHandsStep = 5.0f;
constexpr std::uint8_t kFacingRight = 2;
constexpr std::uint8_t kFacingLeft = 3;

// Rooms of these types hold no breathable air.
constexpr int kAirlessRoomTypes[] = {8, 9};

// Quit-time chemicals and their levels.
constexpr int kQuitChemical1 = 154;
constexpr int kQuitChemical2 = 155;
constexpr float kQuitLevel1 = 0.8f;
constexpr float kQuitLevel2 = 0.6f;

PersistantObject* MakeCreature() { return new Creature; }
const int creatureRegistration = ClassRegistry::Register("Creature", MakeCreature);

// Monikers name genome and gallery files.
bool NamesAFile(const std::string& moniker) {
    return moniker.find_first_of("/\\") == std::string::npos && moniker.find("..") == std::string::npos;
}

[[noreturn]] void Refuse(const char* why) { throw OmbrelianArchive::Exception(std::string("Creature::Read: ") + why); }

template <class Typed>
Typed* As(Faculty* faculty) {
    return dynamic_cast<Typed*>(faculty);
}

}  // namespace

// Counts Creature objects, not living creatures: both constructors raise it and only the
// destructor lowers it, so a killed creature counts until it is destroyed.
int Creature::ourCreatureCount = 0;
int Creature::ourNextPhase = 0;

Creature::Creature() {
    ++ourCreatureCount;
    if (constructionError.empty())
        ResetLoci();
}

Creature::Creature(int family, int uniqueIdentifier, AgentHandle& geneAgent, int geneSlot, int sex, int variant)
    : Skeleton(geneAgent, geneSlot) {
    // Counted before the early return, because the object still exists when the skeleton has
    // failed, and its destructor will lower the count.
    ++ourCreatureCount;
    if (!constructionError.empty())
        return;
    uniqueId = uniqueIdentifier;
    movementStatus = movementAutonomous;
    Guarded(
        [&] {
            // The order matters: the life faculty must exist before it can keep the sex and
            // variant, these are needed to open the genome, and the genome gives the genus for the
            // classifier.
            MakeFaculties();
            ResetLoci();
            const int chosenSex = sex != 0 ? sex : RandomInt(0, kSexes - 1) + 1;
            const int chosenVariant = variant != 0 ? variant : RandomInt(0, kVariants - 1) + 1;
            m_life->SetSexAndVariant(chosenSex, chosenVariant);
            Genome genome(genomeStore, 0, chosenSex, LifeFaculty::kBaby, chosenVariant);
            const int genus = genome.GetGenus() + 1;
            classifier = Classifier(static_cast<uint32_t>(family), static_cast<uint32_t>(genus),
                                    static_cast<uint32_t>(chosenSex), 0);
            if (World* world = theAppHost().GetWorld()) {
                CreatureHistory& history = world->GetHistoryStore().GetCreatureHistory(GetMoniker());
                history.gender = chosenSex;
                history.variant = chosenVariant;
            }
            for (Faculty* faculty : m_faculties)
                faculty->SetCreature(selfHandle);
            const bool expressed = ExpressGenes();
            m_sensory->InitFriendOrFoeTables();
            if (!expressed)
                constructionError = ErrorMessageHandler::Format("creature_error", creatureErrorGenesNotExpressed,
                                                                "Creature::Creature", GetMoniker());
        },
        kUnknownConstructionError);
}

Creature::~Creature() {
    --ourCreatureCount;
    // A creature that was never killed (one read and thrown away) still
    // owns its faculties.
    DeleteFaculties();
}

void Creature::MakeFaculties() {
    // The order must match the indexes of Faculty, since LinkFaculties picks each by index and
    // casts it: two swapped entries would leave both typed pointers null.
    m_faculties = {new SensoryFaculty,    new Brain,        new MotorFaculty,
                   new LinguisticFaculty, new Biochemistry, new ReproductiveFaculty,
                   new ExpressiveFaculty, new MusicFaculty, new LifeFaculty};
    LinkFaculties();
}

void Creature::LinkFaculties() {
    // The typed pointers only refer to the objects; m_faculties owns them. Whoever fills the array
    // must call this afterwards, while DeleteFaculties clears both itself.
    m_sensory = As<SensoryFaculty>(m_faculties[Faculty::kSensory]);
    m_brain = As<Brain>(m_faculties[Faculty::kBrain]);
    m_motor = As<MotorFaculty>(m_faculties[Faculty::kMotor]);
    m_linguistic = As<LinguisticFaculty>(m_faculties[Faculty::kLinguistic]);
    m_biochemistry = As<Biochemistry>(m_faculties[Faculty::kBiochemistry]);
    m_reproductive = As<ReproductiveFaculty>(m_faculties[Faculty::kReproductive]);
    m_expressive = As<ExpressiveFaculty>(m_faculties[Faculty::kExpressive]);
    m_music = As<MusicFaculty>(m_faculties[Faculty::kMusic]);
    m_life = As<LifeFaculty>(m_faculties[Faculty::kLife]);
    for (int index = 0; index < Faculty::kCount; ++index)
        m_loci.SetFaculty(index, m_faculties[index]);
    m_loci.BindBody(&muscles, &upslope, &downslope, gaitValues);
    if (m_biochemistry)
        m_biochemistry->SetCreatureLoci(&m_loci);
    if (m_brain && m_biochemistry)
        m_brain->SetChemicalArray(m_biochemistry->GetChemicalArray());
}

void Creature::DeleteFaculties() {
    for (int index = 0; index < Faculty::kCount; ++index) {
        // The loci let go of each faculty before it is deleted, and each slot is emptied at once,
        // so a second call finds nothing to delete and the loop in Update can notice the loss.
        m_loci.SetFaculty(index, nullptr);
        delete m_faculties[index];
        m_faculties[index] = nullptr;
    }
    m_sensory = nullptr;
    m_brain = nullptr;
    m_motor = nullptr;
    m_linguistic = nullptr;
    m_biochemistry = nullptr;
    m_reproductive = nullptr;
    m_expressive = nullptr;
    m_music = nullptr;
    m_life = nullptr;
}

void Creature::ResetLoci() {
    m_loci.constant = 1.0f;
    m_loci.floatingLoci.fill(0.0f);
    m_loci.drives.fill(0.0f);
    m_loci.airQuality = 0.0f;
    m_loci.crowdedness = 0.0f;
    *m_loci.GetDummyLocus() = 0.0f;
    m_loci.BindBody(&muscles, &upslope, &downslope, gaitValues);
    SetCameraTracking(false);
    // Creatures made one after another take successive phases, wrapping to 0 after kPhaseCount -
    // 1, which spreads their faculty updates over the ticks.
    m_updatePhase = ourNextPhase;
    ourNextPhase = (ourNextPhase + 1) % kPhaseCount;
    typeWord = kTypeBits;
}

// --- Genes and body ------------------------------------------------------------

bool Creature::ExpressGenes() {
    try {
        Genome genome(genomeStore, 0, m_life->GetSex(), static_cast<std::uint8_t>(m_life->GetStage()),
                      m_life->GetVariant());
        // The genome is reset before each reader, so every faculty, and the skeleton last, starts
        // on it afresh. Only a GenomeException becomes false here; other exceptions pass to the
        // caller.
        for (Faculty* faculty : m_faculties) {
            genome.Reset();
            faculty->ReadFromGenome(genome);
        }
        genome.Reset();
        return Skeleton::ExpressGenes(genome, m_life->GetStage());
    } catch (const Genome::GenomeException& error) {
        ErrorMessageHandler::ShowException(error, "Creature::ExpressGenes");
        return false;
    }
}

bool Creature::ExpressSkeletonGenes() {
    Genome genome(genomeStore, 0, GetSex(), static_cast<std::uint8_t>(GetLifeStage()), GetVariant());
    return Skeleton::ExpressGenes(genome, GetLifeStage());
}

void Creature::RegenerateBody() {
    Genome genome(genomeStore, 0, GetSex(), static_cast<std::uint8_t>(GetLifeStage()), GetVariant());
    BuildBody(genome, GetLifeStage());
}

// Once the faculties are gone, or before Read has supplied them, these three answer 1, 1 and
// kBaby.
int Creature::GetSex() const { return m_life ? m_life->GetSex() : 1; }
int Creature::GetVariant() const { return m_life ? m_life->GetVariant() : 1; }
int Creature::GetLifeStage() const { return m_life ? m_life->GetStage() : LifeFaculty::kBaby; }

float* Creature::GetLocusAddress(int type, int organ, int tissue, int id) {
    return m_loci.GetLocusAddress(type, organ, tissue, id);
}

float Creature::GetDriveLevel(int drive) const {
    return drive >= 0 && drive < CreatureLoci::kDriveCount ? m_loci.drives[static_cast<std::size_t>(drive)] : -1.0f;
}

int Creature::GetHighestDrive() const {
    int highest = 0;
    // The comparison is strict, so among equal drives the lowest number wins, and with all at 0
    // the answer is drive 0.
    for (int drive = 1; drive < CreatureLoci::kDriveCount; ++drive)
        if (m_loci.drives[static_cast<std::size_t>(drive)] > m_loci.drives[static_cast<std::size_t>(highest)])
            highest = drive;
    return highest;
}

void Creature::ApplyQuitTimeChemicals() {
    if (!m_biochemistry)
        return;
    m_biochemistry->SetChemical(kQuitChemical1, kQuitLevel1);
    m_biochemistry->SetChemical(kQuitChemical2, kQuitLevel2);
}

// --- The tick --------------------------------------------------------------------

void Creature::Update() {
    Skeleton::Update();
    if (garbaged || !m_life)
        return;
    // The next stage's body is prepared ahead on updates when the creature is at rest, whatever
    // its phase, with the genome opened for the coming stage and not the present one.
    if (atRest && IsPreparingNextStageBody() && m_life->GetStage() <= LifeFaculty::kDeathStage) {
        Genome genome(genomeStore, 0, GetSex(), static_cast<std::uint8_t>(m_nextStage), GetVariant());
        ContinueNextStageBody(genome, GetSex());
    }
    // The remainder takes the sign of the count, as the phase test expects.
    if (updateCount % kPhaseCount != m_updatePhase) {
        // Between its phases the creature still follows the hand; on its own phase the step comes
        // after the faculties, so no update takes it twice.
        if (holdingHands)
            HandHoldingStep();
        return;
    }
    if (m_life->GetState() == LifeFaculty::kDead)
        return;
    for (int index = 0; index < Faculty::kCount; ++index) {
        // A faculty's update may end in the creature's death and a script
        // that kills it; the faculties then are gone.
        Faculty* faculty = m_faculties[static_cast<std::size_t>(index)];
        if (!faculty)
            return;
        faculty->Update();
    }
    // The loop's test sees a kill only before the next faculty; this one catches a kill by the
    // last of them.
    if (!m_reproductive)
        return;
    SetBodyShape(m_reproductive->GetBodyShapeLevel());
    if (holdingHands)
        HandHoldingStep();

    // Air quality and crowdedness are set after the faculties have run, so these can read the new
    // values only at their next pass. The air is 1 unless the middle of the head lies in a room of
    // type 8 or 9: a head at x 100, 40 wide, is tested at x 120. Without a map, a head or a room
    // it stays 1.
    m_loci.airQuality = 1.0f;
    Map* map = CurrentMap();
    if (BodyPart* head = GetPart(kHeadPart); head && map) {
        const Vector2D centre(static_cast<float>(head->GetPosition().x) + head->GetWidth() / 2.0f,
                              static_cast<float>(head->GetPosition().y) + head->GetHeight() / 2.0f);
        int room = -1, type = -1;
        if (map->GetRoomIDAt(centre, room) && map->GetRoomType(room, type))
            for (int airless : kAirlessRoomTypes)
                if (type == airless)
                    m_loci.airQuality = 0.0f;
    }
    m_loci.crowdedness = 0.0f;
    float crowd = 0.0f;
    if (map && map->GetAgentRoomCA(selfHandle, crowd))
        m_loci.crowdedness = crowd;
}

void Creature::Kill() {
    if (garbaged)
        return Agent::Kill();
    // Every faculty lets go of the creature before the first is deleted, and all are gone before
    // the skeleton's own kill.
    for (Faculty* faculty : m_faculties)
        if (faculty)
            faculty->ClearCreature();
    DeleteFaculties();
    Skeleton::Kill();
}

// --- Senses, clicks and the pointer ----------------------------------------------

const Agent* Creature::EnclosingCabin(const Agent& agent) {
    // Climbs from carrier to carrier, passing through open-air vehicles, and answers the first
    // closed one: for a creature in an open cart inside a closed lift, the lift. Null means no
    // closed cabin. The limit of 64 ends the climb should carriers form a ring.
    const Agent* current = &agent;
    for (int depth = 0; depth < kMaxCabinNesting; ++depth) {
        if (current->movementStatus != movementInVehicle)
            return nullptr;
        const Agent* vehicle = current->carrier.GetAgentPointer();
        if (!vehicle)
            return nullptr;
        if (!(vehicle->attributes & attributeOpenAirCabin))
            return vehicle;
        current = vehicle;
    }
    return nullptr;
}

bool Creature::SeesWithinRange(Agent& other, Map* map) {
    // The tests on the two agents' own fields come first; the base test
    // traces a line through the rooms.
    if (other.attributes & attributeInvisible)
        return false;
    // The other's foot must lie between one height above this creature's top and two heights below
    // it: with top 100 and height 50, from y 50 to y 200.
    const float top = position.y, tall = height;
    const float footY = other.GetFootPoint().y;
    if (footY < top - tall || footY > top + 2.0f * tall)
        return false;
    // Two agents outside closed cabins both give null and so match; one inside and one outside do
    // not.
    return EnclosingCabin(*this) == EnclosingCabin(other) && Agent::SeesWithinRange(other, map);
}

Vector2D Creature::GetFootPoint() { return downFootPosition; }

int Creature::ClickAction(int x, int y) {
    if (clickAction == messageHoldHands || clickAction == messageStopHoldingHands)
        return clickAction;
    // Only y is tested: with the head at y 100 and 40 high, any click above y 120 counts, even
    // beside the head.
    if (const BodyPart* head = GetPart(kHeadPart); head && y < head->GetPosition().y + head->GetHeight() / 2)
        return messageActivate1;
    for (int number : {kBodyPart, kFirstLegPart}) {
        const BodyPart* part = GetPart(number);
        if (!part)
            continue;
        const IntPoint& corner = part->GetPosition();
        if (x >= corner.x && x <= corner.x + part->GetWidth() && y >= corner.y && y <= corner.y + part->GetHeight())
            return messageDeactivate;
    }
    return kNoMessage;
}

void Creature::HandlePickup(const AgentMessage& message) {
    // Only a pick-up by the pointer can become hand holding. Status 1 always holds hands, 2 needs
    // shift for a real pick-up, 3 needs shift and a selected species, and any other status picks
    // up as usual.
    if (message.from == thePointer()) {
        const bool shift = theAppHost().GetInputManager().IsKeyDown(kShiftKey);
        switch (theAppHost().GetCreaturePickupStatus()) {
        case kPickupHoldsHands: HandleStartHoldHands(message); return;
        case kPickupUnlessShift:
            if (!shift) {
                HandleStartHoldHands(message);
                return;
            }
            break;
        case kPickupUnlessShiftSelected:
            if (!(shift && m_music && m_music->IsSpeciesSelected())) {
                HandleStartHoldHands(message);
                return;
            }
            break;
        default: break;
        }
    }
    Agent::HandlePickup(message);
}

void Creature::HandleStartHoldHands(const AgentMessage& message) {
    StartHoldingHands(message.from, message.p1, message.p2);
}

void Creature::HandleStopHoldHands(const AgentMessage& message) {
    StopHoldingHands(message.from, message.p1, message.p2);
}

void Creature::StartHoldingHands(const AgentHandle& from, const SKIVVar& p1, const SKIVVar& p2) {
    if (holdingHands || !m_life || m_life->GetState() != LifeFaculty::kAwake || movementStatus == movementInVehicle)
        return;
    updateEveryTick = true;
    holdingHands = true;
    m_life->SetZombie(true);
    SetClickAction(messageStopHoldingHands);
    SetGaitText(GetGaitEntry(0));
    // The pointer must name this creature as its hand holder, or the next HandHoldingStep would
    // end the holding. The script runs last, when both sides have been set.
    if (thePointer().IsPointerAgent())
        thePointer().GetPointerAgent().StartHoldingHands(selfHandle);
    ExecuteScriptForEvent(eventStartHoldHands, from, p1, p2);
}

void Creature::StopHoldingHands(const AgentHandle& from, const SKIVVar& p1, const SKIVVar& p2) {
    if (!holdingHands)
        return;
    // Cleared before the pointer is told and the script runs, so a call that comes back here
    // returns at the first test.
    holdingHands = false;
    updateEveryTick = false;
    holdGait = false;
    if (m_life)
        m_life->SetZombie(false);
    if (thePointer().IsPointerAgent())
        thePointer().GetPointerAgent().StopHoldingHands();
    ExecuteScriptForEvent(eventStopHoldHands, from, p1, p2);
}

void Creature::HandHoldingStep() {
    AgentHandle& pointer = thePointer();
    // If the pointer has gone or holds another creature, this one ends the holding itself, with
    // itself as the sender.
    if (!pointer.IsPointerAgent() || !(pointer.GetPointerAgent().GetHandHolder() == selfHandle)) {
        SKIVVar zero;
        StopHoldingHands(selfHandle, zero, zero);
        return;
    }
    if (!atRest)
        return;
    const InputManager& input = theAppHost().GetInputManager();
    Vector2D mouse(static_cast<float>(input.GetMouseX()), static_cast<float>(input.GetMouseY()));
    theMainCamera().ScreenToWorld(mouse);
    const float distance = mouse.x - downFootPosition.x;
    // Within 30 to either side the creature stands with its gait held. Farther off it moves by 5:
    // with the foot at x 100 and the mouse at x 150, four full steps bring it to 120, where the
    // distance of 30 stops it.
    if (distance >= -kHoldHandsReach && distance <= kHoldHandsReach) {
        holdGait = true;
        return;
    }
    holdGait = false;
    view = distance < 0.0f ? kFacingLeft : kFacingRight;
    const float dx = distance < 0.0f ? -kHoldHandsStep : kHoldHandsStep;
    Map* map = CurrentMap();
    if (!map)
        return;
    Vector2D placed;
    bool wallHit = false, footSwap = false, falling = false;
    int side = 0;
    map->MoveBodyAlongFloor(downFootPosition, upFootPosition, boxLeft, boxRight, boxTop, permeability, dx, placed,
                            wallHit, side, footSwap, falling);
    upslope = 0.0f;
    downslope = 0.0f;
    // The feet are numbered 0 and 1, so 1 - downFoot is the other one. The foot and its position
    // are settled before UpdatePositions works from them.
    if (footSwap)
        downFoot = static_cast<std::uint8_t>(1 - downFoot);
    downFootPosition = placed;
    UpdatePositions();
    if (falling) {
        atRest = false;
        velocity = Vector2D(0.0f, 0.0f);
    }
    if (wallHit) {
        lastWallHit = side;
        SKIVVar zero;
        zero.SetInteger(0);
        ExecuteScriptForEvent(eventBump, selfHandle, zero, zero);
    }
}

bool Creature::GetExtremityPosition(int index, Vector2D& out) {
    // The cast selects the skeleton's const method; a plain call would choose this one again and
    // never end.
    return static_cast<const Skeleton&>(*this).GetExtremityPosition(index, out);
}

std::string Creature::GetWord(int vocabulary, int index) {
    return m_linguistic ? m_linguistic->GetWord(vocabulary, index) : std::string();
}

void Creature::SetWord(int vocabulary, int index, const std::string& word, bool perfect) {
    if (m_linguistic)
        m_linguistic->SetWord(vocabulary, index, word, perfect);
}

void Creature::Speak(const std::string& text) {
    if (m_linguistic)
        m_linguistic->SayOutLoud(text);
}

// --- Archive -----------------------------------------------------------------------

bool Creature::Write(OmbrelianArchive& archive) const {
    if (!Skeleton::Write(archive))
        return false;
    // The loci are recorded as targets before any faculty is written, so that pointers to them can
    // be matched on reading. Read must take them in exactly this order: dummy, drives, constant,
    // air quality, crowdedness, floating loci.
    archive.WriteFloatRefTarget(m_loci.GetDummy());
    for (const float& drive : m_loci.drives)
        archive.WriteFloatRefTarget(drive);
    archive.WriteFloatRefTarget(m_loci.constant);
    archive.WriteFloatRefTarget(m_loci.airQuality);
    archive.WriteFloatRefTarget(m_loci.crowdedness);
    for (const float& locus : m_loci.floatingLoci)
        archive.WriteFloatRefTarget(locus);
    // The biochemistry's organs point at loci of all the others: it comes
    // last.
    for (int index = 0; index < Faculty::kCount; ++index)
        if (index != Faculty::kBiochemistry)
            archive.WriteObject(m_faculties[static_cast<std::size_t>(index)]);
    archive.WriteObject(m_faculties[Faculty::kBiochemistry]);
    return true;
}

bool Creature::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion || !Skeleton::Read(archive))
        return false;
    // Gallery and genome files are named after it.
    if (!NamesAFile(GetMoniker()))
        Refuse("the moniker names no plain file");
    archive.ReadFloatRefTarget(*m_loci.GetDummyLocus());
    for (float& drive : m_loci.drives)
        archive.ReadFloatRefTarget(drive);
    archive.ReadFloatRefTarget(m_loci.constant);
    archive.ReadFloatRefTarget(m_loci.airQuality);
    archive.ReadFloatRefTarget(m_loci.crowdedness);
    for (float& locus : m_loci.floatingLoci)
        archive.ReadFloatRefTarget(locus);

    std::array<Faculty*, Faculty::kCount> faculties{};
    // The faculties read anew are this read's until the creature takes them:
    // a read that fails or is refused on the way frees them.
    struct Unadopted {
        std::set<Faculty*> made;
        ~Unadopted() {
            for (Faculty* faculty : made) {
                faculty->ClearCreature();
                delete faculty;
            }
        }
    } unadopted;
    const auto readFaculty = [&](int index) {
        Faculty*& faculty = faculties[static_cast<std::size_t>(index)];
        ReadObjectPointer(archive, faculty);
        // Only an object made by this read comes under its care; one the archive already knew is
        // left alone.
        if (archive.IsNewlyMade(faculty))
            unadopted.made.insert(faculty);
    };
    for (int index = 0; index < Faculty::kCount; ++index)
        if (index != Faculty::kBiochemistry)
            readFaculty(index);
    readFaculty(Faculty::kBiochemistry);
    std::set<const Faculty*> distinct;
    // Each slot must hold a faculty that names this creature. The second part of insert's answer
    // is false for a pointer seen before: one object in two slots would later be deleted twice by
    // DeleteFaculties.
    for (Faculty* faculty : faculties)
        if (!faculty || faculty->GetCreatureHandle().GetAgentPointer() != this || !distinct.insert(faculty).second)
            Refuse("a faculty is missing, repeated or another creature's");
    // With every kind confirmed, LinkFaculties leaves no typed pointer null, so m_sensory can be
    // used below without a test.
    if (!As<SensoryFaculty>(faculties[Faculty::kSensory]) || !As<Brain>(faculties[Faculty::kBrain]) ||
        !As<MotorFaculty>(faculties[Faculty::kMotor]) || !As<LinguisticFaculty>(faculties[Faculty::kLinguistic]) ||
        !As<Biochemistry>(faculties[Faculty::kBiochemistry]) ||
        !As<ReproductiveFaculty>(faculties[Faculty::kReproductive]) ||
        !As<ExpressiveFaculty>(faculties[Faculty::kExpressive]) || !As<MusicFaculty>(faculties[Faculty::kMusic]) ||
        !As<LifeFaculty>(faculties[Faculty::kLife]))
        Refuse("a faculty of the wrong kind");

    // From here the faculties belong to the creature. The set is emptied first, or its destructor
    // would delete them at the end of Read; then any earlier faculties are freed before the new
    // ones take their slots.
    unadopted.made.clear();
    DeleteFaculties();
    m_faculties = faculties;
    LinkFaculties();
    m_sensory->RelinkRemembered();
    if (!archive.GetDeferBodyRebuild())
        RegenerateBody();
    return true;
}

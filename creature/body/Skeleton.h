#pragma once
// A creature's articulated body as an agent: 17 body parts built from their
// sprite files into one composite gallery for the life stage, tinted by the
// pigment genes, standing on one planted foot while poses and gaits move the
// limbs, turned into the agent's box every update, ordered for drawing by
// view and moved through the floors and walls by the map's body operations.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "agents/Agent.h"
#include "common/FloatRect.h"
#include "common/Vector2D.h"
#include "world/KeptWalkingRooms.h"

class Body;
class CompressedGallery;
class CreatureGallery;
class CreatureHead;
class Genome;
class Limb;
class BodyPart;
class TintManager;

class Skeleton : public Agent {
public:
    static constexpr int kPartCount = 17;
    static constexpr int kChainCount = 6;
    static constexpr int kExtremityCount = 6;
    static constexpr int kViewCount = 4;
    static constexpr float kUnset = -9876.0f;
    static constexpr int kPoseCount = 256;
    static constexpr int kPoseSize = 16;
    static constexpr int kPoseLength = 15;
    static constexpr int kGaitCount = 16;
    static constexpr int kGaitSize = 92;
    static constexpr const char* kDefaultPose = "112212212011200";
    static constexpr const char* kDefaultGait = "013014015016R";
    // Extremities.
    enum Extremity { kHeadPoint = 0, kFirstFoot = 1, kSecondFoot = 2, kFirstHand = 3, kSecondHand = 4, kTailTip = 5 };
    // Chains, in the order of the chain heads.
    enum Chain { kHeadChain = 0, kFirstLeg = 1, kSecondLeg = 2, kFirstArm = 3, kSecondArm = 4, kTail = 5 };
    // Each chain's first part and length: a chain holds the parts from its
    // first one up, in number order.
    static constexpr int kChainFirstPart[kChainCount] = {0, 2, 5, 8, 10, 12};
    static constexpr int kChainLength[kChainCount] = {1, 3, 3, 2, 2, 2};

    Skeleton();
    // The parent's genome slot moves into slot 0 of this agent's store.
    Skeleton(AgentHandle& parent, int geneSlot);
    ~Skeleton() override;

    const char* GetClassName() const override { return "Skeleton"; }
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    // Agent slots.
    void SetCameraShyness(bool shy) override;
    EntityImage* GetEntityImage() override;
    EntityImage* GetPrincipalImage() override;
    void DrawLine(int x1, int y1, int x2, int y2, int red, int green, int blue, int stippleOn, int stippleOff,
                  int stipplePhase) override;
    void ResetLines() override;
    void Kill() override;
    void MoveBy(float dx, float dy) override;
    void MoveTo(float x, float y) override;
    bool TestMoveTo(float x, float y, bool forced) override;
    bool TestMoveBy(float dx, float dy, bool forced) override;
    bool TestCurrentLocation(bool forced) override;
    bool IsValidInRoomSystem() override;
    float GetDistanceToObstacle(int direction) override;
    bool MoveToSafePlace(const Vector2D& point) override;
    bool MoveToSafePlaceGivenCurrentLocation() override;
    bool IsVisible(int scope) override;
    bool HitTest(const Vector2D& point) override;
    Vector2D GetPickupPoint(int pose, bool relative) override;
    Vector2D GetPickupHandle(int pose) override;
    int GetPlane(int part) override;
    int GetNormalPlane(int part) override { return m_plane; }
    void ChangePhysicalPlane(int plane) override;
    bool SetAnimation(const uint8_t* frames, int count, int part) override;
    bool IsAnimationOver(int part) override;
    bool SetPose(int pose, int part) override;
    void Update() override;
    void HandleMovementWhenAutonomous() override;
    void HandleMovementWhenInVehicle() override;
    // Reaches for IT: -1 out of reach, 1 already carried or reached, else 0.
    virtual int ReachOutToIt(int flag);

    // Building.
    bool ExpressGenes(Genome& genome, int stage);
    bool BuildBody(Genome& genome, int stage);
    bool StartNextStageBody(int stage);
    bool ContinueNextStageBody(Genome& genome, int sex);
    bool IsPreparingNextStageBody() const { return m_preparing; }
    bool IsBodyBuilt() const { return m_bodyBuilt; }
    void SetBodyShape(float value);

    // Parts.
    int GetBodyPartPose(int part) const;
    void GetBodyPartFileName(int chain, std::string& out) const;
    int GetClothing(int part, int layer) const;
    bool SetClothing(int part, int set, int layer);
    bool SetClothingOnAllParts(int set, int layer);
    void TidyHair(int amount);
    void SetCameraTracking(bool on) { m_cameraTracking = on; }
    bool GetExtremityPosition(int index, Vector2D& out) const;
    Body* GetBody() const { return m_body; }
    CreatureHead* GetHead() const;
    Limb* GetChain(int chain) const { return chain >= 0 && chain < kChainCount ? m_chains[chain] : nullptr; }
    // The part of that number (0-16), null without a body.
    BodyPart* GetPart(int part) const;
    const TintManager* GetTintManager() const { return m_tint.get(); }
    const CreatureGallery* GetCreatureGallery() const { return m_gallery.get(); }
    int GetFirstImage(int part) const { return m_firstImages[part]; }
    int GetPartGenus(int part) const { return m_genus[part]; }
    int GetPartVariant(int part) const { return m_variant[part]; }
    const std::string& GetParentMoniker(int index) const { return m_parentMonikers[index & 1]; }

    // Poses, gaits and reach.
    void ApplyPose(const char* pose);
    void StepPose();
    bool SetTargetPose(const char* pose);
    bool IsTargetPoseReached() const;
    void SetGaitText(const char* text);
    void SetGait(int gait);
    void Walk();
    bool IsItInReach() const;
    bool HasApproachedIt() const;
    Vector2D GetMouthPosition() const;
    void MoveFootTo(float x, float y);
    bool TestMoveFootTo(float x, float y, bool forced);
    // Advances the gait once the target is reached (the update's step).
    void AdvanceGait();
    bool IsGaitOver() const { return m_gaitText[m_gaitCursor] == '\0'; }
    // Stops the gait: the gait text emptied.
    void StopGait();
    const char* GetCurrentPose() const { return m_currentPose; }
    const char* GetTargetPose() const { return m_targetPose; }
    const char* GetGaitText() const { return m_gaitText; }
    int GetGaitCursor() const { return m_gaitCursor; }
    const char* GetPoseEntry(int pose) const { return m_poses[pose & 0xFF]; }
    const char* GetGaitEntry(int gait) const { return m_gaits[gait & 0xF]; }

    // Positions.
    void UpdatePositions();
    // Positions, the floor step and the draw-order pass.
    void UpdateBody();
    void DrawOrderPass();
    // The part numbers in drawing order for a view and head facing.
    const std::array<std::uint8_t, kPartCount>& GetDrawOrder(int view, int facing) const {
        return m_drawOrders[view & 3][facing & 3];
    }

    // State the creature, its faculties and the commands reach.
    bool updateEveryTick = false;
    bool holdingHands = false;
    bool holdGait = false;
    bool noAttention = false;
    AgentHandle attention;
    Vector2D attentionPosition{kUnset, kUnset};
    std::uint8_t view = 3;
    std::uint8_t downFoot = 1;
    Vector2D downFootPosition{kUnset, kUnset};
    Vector2D upFootPosition{kUnset, kUnset};
    std::uint8_t expression = 0;
    std::uint8_t earBlock = 0;
    int eyesOpen = 1;
    float muscles = 0.0f;
    float upslope = 0.0f;
    float downslope = 0.0f;
    float gaitValues[kGaitCount] = {};
    float boxLeft = 0.0f, boxTop = 0.0f, boxRight = 0.0f, boxBottom = 0.0f;
    Vector2D extremities[kExtremityCount];
    float creatureReach[2] = {0.0f, 0.0f};

protected:
    // Both constructors' settings.
    void Init();
    void ReadCreatureReach();
    // Appearance genes of the genome's stage into the genera, variants,
    // parent monikers and the colour table.
    void ExpressAppearance(Genome& genome, TintManager& tint);
    void ReadPoseGenes(Genome& genome);
    void ReadGaitGenes(Genome& genome);
    bool ContinueBodyBuild(int sex, int stage);
    bool PrepareNextPartSprite(int sex, int stage, int& counter);
    bool RebuildBody(Genome& genome, int stage);
    // Builds the parts over the finished gallery; false (and nothing made)
    // when a part cannot be built.
    bool ConstructParts(int sex, int stage, bool mirror);
    void DeleteParts();
    // Fills m_limbs from the chains and the head (a body always has them
    // all), or empties it without a body.
    void IndexParts();
    // Asks for the lines the pose step reads of every part, so that they
    // arrive together instead of one part after another.
    void PrefetchParts() const;
    void EmptyLoaders();
    // The composite's name: moniker and stage.
    std::string GalleryName(int stage) const;
    // Feeds the loaded part sprites into gallery, the composite of stage
    // (all at once for a whole build, else one step); false when the step
    // failed.
    bool CompositeLoadedParts(CreatureGallery& gallery, int stage, bool wholeBuild);
    void BuildDrawOrders();
    // The world step of the pose animation, right after UpdatePositions.
    void StepAlongFloor();
    // Records the previous up foot and top after a placement.
    void RecordPrevious();
    // Plants the first leg at (0, 0) and the lower foot down (MoveTo, MVFT).
    void PlantLowerFoot();
    void RefreshHead();
    // ApplyPose's showing of the pose on the parts, without taking its
    // characters into the current pose.
    void ShowPose(const char* pose);
    void SetItPositionFromAttention();
    // One tick of free motion through step (the room system's or a cabin's
    // body move), then the landing, positions and collision event.
    template <class Step>
    void MoveBodyOneTick(Step step);
    // The cabin of the vehicle carrying the body, in world coordinates.
    FloatRect CarrierCabin() const;
    // The points of part (a limb) at its frame, copied again when its frame
    // changed since.
    const std::uint8_t* PlacedPoints(int part);
    void CopyPlacedPoints(int part);
    // UpdatePositions for a planted foot moved or changed since the last
    // one, no frame having changed since: a part's place is the body's plus
    // what the frames alone decide.
    void ShiftPositions();
    // The extremities, the up foot and the box from the placed parts, the
    // planted chain d and the place its chain hangs from.
    void PlaceExtremities(int d, float baseX, float baseY);

    int m_variant[kPartCount] = {};
    int m_genus[kPartCount] = {};
    int m_firstImages[kPartCount] = {};
    Body* m_body = nullptr;
    Limb* m_chains[kChainCount] = {};
    // Every part but the body (1) by its number, while there is a body: the
    // pose step reaches each part from here instead of walking the chains
    // one pointer after another (IndexParts).
    Limb* m_limbs[kPartCount] = {};
    int m_partsPrepared = 0;
    int m_nextPartsPrepared = 0;
    std::unique_ptr<CreatureGallery> m_gallery;
    std::unique_ptr<CreatureGallery> m_nextGallery;
    int m_nextStage = 0;
    bool m_preparing = false;
    bool m_nextDone = false;
    std::array<std::unique_ptr<CompressedGallery>, kPartCount> m_loaders;
    // The serial of the tint table each loader's sprites were tinted with.
    std::array<std::uint64_t, kPartCount> m_loaderTints{};
    int m_totalImages = 0;
    std::unique_ptr<TintManager> m_tint;
    int m_lastBuiltStage = 0;
    int m_lastAppearanceStage = 0;
    std::string m_parentMonikers[2];
    bool m_cameraShy = false;
    int m_plane = 100;
    Vector2D m_previousUpFoot{kUnset, kUnset};
    float m_previousTop = kUnset;
    // The floor step's rooms around the planted foot.
    KeptWalkingRooms m_walkingRooms;
    // Each chain's reach (x, y) at the last placing.
    int m_placedReaches[kChainCount][2] = {};
    // Each chain part's place less the body's at the last placing (the
    // body's and the attached parts' are unused).
    int m_partOffsets[kPartCount][2] = {};
    // What placing reads of the parts' attachment tables, at the frame each
    // part showed when last placed: a part's tables lie deep in its object,
    // a cache line or two of their own, and a walking body changes only a
    // few frames a tick. A frame of 0xFF is none copied yet.
    struct PlacedFrame {
        std::uint8_t frame = 0xFF;
        // Limbs: x0, y0, x1, y1; the head's attached parts' joints follow
        // in m_attachPoints.
        std::uint8_t points[4] = {};
    };
    alignas(64) PlacedFrame m_placedFrames[kPartCount];
    std::uint8_t m_bodyFrame = 0xFF;
    std::uint8_t m_bodyJoints[kChainCount][2] = {};
    // Where the head's attached parts hang at the head's frame m_attachFrame.
    std::uint8_t m_attachFrame = 0xFF;
    std::uint8_t m_attachPoints[3][2] = {};
    // The tables' generation the copies were made at (BodyPart).
    std::uint32_t m_tablesGeneration = 0;
    // The head's attached parts are parts 14-16 of m_limbs and carry no
    // limbs: the skeleton places them itself.
    bool m_attachedPlacedHere = false;
    char m_currentPose[kPoseSize] = {};
    char m_targetPose[kPoseSize] = {};
    char m_gaitText[kGaitSize] = {};
    int m_gaitCursor = 0;
    int m_alwaysZeroByte = 0;
    int m_alwaysZeroInt = 0;
    bool m_cameraTracking = false;
    char m_poses[kPoseCount][kPoseSize] = {};
    char m_gaits[kGaitCount][kGaitSize] = {};
    std::array<std::array<std::array<std::uint8_t, kPartCount>, kViewCount>, kViewCount> m_drawOrders{};
    // What the last draw-order pass left in the draw list: its settings and
    // the plane's stamp after it.
    struct DrawOrderPassRecord {
        bool done = false;
        int plane = 0;
        int view = 0;
        int facing = 0;
        bool shy = false;
        std::uint64_t stamp = 0;
    };
    DrawOrderPassRecord m_lastPass;
    // The draw list's stamp of the body's plane, found once per plane.
    const std::uint64_t* m_planeStamp = nullptr;
    int m_planeStampPlane = 0;
    bool m_bodyBuilt = false;
};

#pragma once
// Body part 0: a limb hanging from the body's neck that shows the
// creature's expression and whether its eyes are open, carries parts 14, 15
// (which follow the expression) and 16 (the hair), keeps the hair's
// tidiness and holds the mouth point.
//
// Each expression owns 32 head images from image 0 of the creature gallery:
// the 16 frames with eyes open, then the 16 with eyes closed.
#include <array>
#include <cstdint>

#include "creature/body/Limb.h"

class CreatureHead : public Limb {
public:
    static constexpr int kAttachedCount = 3;
    static constexpr int kFirstAttachedPart = 14;
    static constexpr int kImagesPerExpression = 32;
    static constexpr int kMessiestHair = 2;

    CreatureHead();
    CreatureHead(const FilePath& gallery, const int* firstImages, int imageCount, int genus, int sex, int age,
                 int variant, TableReader reader, int headImageLimit, bool mirror);
    // Deletes the attached parts.
    ~CreatureHead() override;

    const char* GetClassName() const override { return "CreatureHead"; }
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;
    void DetachChainGalleries() override;

    void Rebind(int age, const FilePath& gallery, TableReader reader, const int* firstImages);
    // The attached parts follow the head's pose digit in the view, then the
    // head shows the expression. Throws BasicException for an image past the
    // head's images.
    void SetPartViews(int view, int expression, int eyesOpen, int& earBlock);
    void SetHeadImage(int expression, int eyesOpen, int& earBlock);
    // Head facing from the view and the head's frame, then the attached
    // parts placed from the head's points.
    void PositionAttachedParts(int view);
    // PositionAttachedParts' head facing alone.
    void SetFacingFor(int view) {
        m_facing = view;
        if (m_frame >= 8 && m_frame <= 11)
            m_facing = 1;
        else if (m_frame >= 12)
            m_facing = 0;
    }
    // Where attached part index hangs from the head at its frame.
    int AttachX(int index) const { return m_points2[index][m_frame][0]; }
    int AttachY(int index) const { return m_points2[index][m_frame][1]; }

    float MouthX() const { return static_cast<float>(GetX() + m_points2[kMouthRow][m_frame][0]); }
    float MouthY() const { return static_cast<float>(GetY() + m_points2[kMouthRow][m_frame][1]); }
    void MessierHair();
    void TidierHair();
    int GetHairState() const { return m_hair; }
    int GetHeadFacing() const { return m_facing; }
    int GetImageLimit() const { return m_imageLimit; }

    Limb* GetAttached(int index) const {
        return index >= 0 && index < kAttachedCount ? m_attached[static_cast<std::size_t>(index)] : nullptr;
    }
    int GetAttachedPartImage(int index) const;
    int GetAttachedPartClothing(int index, int layer) const;
    bool SetAttachedPartClothing(int index, int set, int layer);
    void GetAttachedPartFileName(int index, std::string& out) const;
    bool IsAnyAttachedPartVisible(int scope) const;
    // Hands the attached parts over to the caller, leaving none.
    std::array<Limb*, kAttachedCount> TakeAttached();

    // The head's attachment file into the tables (neck, mouth, the three
    // parts' points per frame).
    void ReadAttachments();

private:
    static constexpr int kMouthRow = 3;

    // What the last SetHeadImage drew from: the same again, with no change
    // to the four parts' looks since, would draw nothing new (a walking
    // creature's head is refreshed at every step, its face mostly the same).
    struct ShownFace {
        bool valid = false;
        int frame = 0;
        int expression = 0;
        int eyesOpen = 0;
        int hair = 0;
        const Gallery* gallery = nullptr;
        const Limb* attached[kAttachedCount] = {};
        std::uint32_t lookChanges[1 + kAttachedCount] = {};
    };
    bool IsFaceShown(int expression, int eyesOpen) const;
    void NoteFaceShown(int expression, int eyesOpen);

    // Rows 0-2: where parts 14-16 hang; row 3: the mouth.
    std::uint8_t m_points2[4][kFrameCount][2] = {};
    std::array<Limb*, kAttachedCount> m_attached{};
    int m_facing = 0;
    int m_hair = 0;
    int m_imageLimit = 0;
    ShownFace m_shownFace;
};

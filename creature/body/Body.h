#pragma once
// The creature's torso: a body part with six joints per frame where the
// head, the legs, the arms and the tail hang, and four body shapes (four
// blocks of 16 frames in its sprite file).
#include <cstdint>

#include "creature/body/BodyPart.h"

class Body : public BodyPart {
public:
    static constexpr int kJointCount = 6;
    static constexpr int kShapeCount = 4;
    enum Joint { kNeck = 0, kFirstHip = 1, kSecondHip = 2, kFirstShoulder = 3, kSecondShoulder = 4, kTailRoot = 5 };
    // Joints x frames x (x, y).
    using Table = std::uint8_t[kJointCount][kFrameCount][2];

    Body();
    // The table is the attachment file's rows (frame by frame, six pairs).
    Body(const std::uint8_t* fileRows, const FilePath& gallery, int firstImage, int imageCount, int plane, int filePart,
         int genus, int sex, int age, int variant, int partNumber, bool mirror);

    const char* GetClassName() const override { return "Body"; }
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    void SetView(int view) override;
    // 0.0-1.0 to shapes 0-3, shown from the next SetView.
    void SetBodyShape(float value);
    int GetBodyShape() const { return m_shape; }
    void Rebind(const std::uint8_t* fileRows, const FilePath& gallery, int firstImage, int age);

    int JointX(int joint) const { return m_joints[joint][m_frame][0]; }
    int JointY(int joint) const { return m_joints[joint][m_frame][1]; }
    const Table& GetJoints() const { return m_joints; }
    // The attachment file's rows into the table.
    void SetJointsFromFileRows(const std::uint8_t* fileRows);

private:
    int m_shape = 0;
    Table m_joints = {};
};

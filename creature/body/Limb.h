#pragma once
// A body part that hangs from a joint and may carry the next limb of its
// chain (thigh, shin, foot; upper arm, forearm; tail root, tip; the head's
// attached parts). Each frame holds two points: where the limb hangs from its
// parent and where the next limb hangs from it.
#include <cstdint>

#include "creature/body/BodyPart.h"

class Limb : public BodyPart {
public:
    // Frames x (x0, y0, x1, y1).
    using Table = std::uint8_t[kFrameCount][4];
    // Finds a part's attachment table (part, genus, sex, age, variant) for a
    // rebind.
    using TableReader = void (*)(int part, int genus, int sex, int age, int variant, std::uint8_t* table);

    Limb();
    // A null table leaves every point at 0.
    Limb(Limb* next, const std::uint8_t* table, const FilePath& gallery, int firstImage, int imageCount, int filePart,
         int genus, int sex, int age, int variant, int partNumber, bool mirror);
    // Deletes nothing: the skeleton deletes a chain from its end.
    ~Limb() override;

    const char* GetClassName() const override { return "Limb"; }
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    // Detaches this limb's gallery and every following limb's.
    virtual void DetachChainGalleries();
    // Rebinds this limb and the following ones to the gallery; part runs on
    // by one for each limb.
    void RebindChain(int& part, TableReader reader, const FilePath& gallery, const int* firstImages, int age);

    // No limb chooses its frame otherwise: calls through a limb need no table.
    void SetView(int view) final { BodyPart::SetView(view); }

    Limb* GetNext() const { return m_next; }
    void SetNext(Limb* next) { m_next = next; }
    int X0() const { return m_points[m_frame][0]; }
    int Y0() const { return m_points[m_frame][1]; }
    int X1() const { return m_points[m_frame][2]; }
    int Y1() const { return m_points[m_frame][3]; }
    const Table& GetPoints() const { return m_points; }
    void SetPoints(const std::uint8_t* table);

protected:
    Limb* m_next = nullptr;
    Table m_points = {};
};

// The attachment table of a limb part from its file.
void ReadLimbTable(int part, int genus, int sex, int age, int variant, std::uint8_t* table);

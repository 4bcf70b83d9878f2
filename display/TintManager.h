#pragma once
// A colour remap for 16-bit pixels: a table of 65,536 entries built from
// five settings (red, green and blue shifts, a rotation of the three
// channels and a swap of red and blue), each 0..255 with 128 meaning no
// change. Sprites are tinted by passing every pixel through the table.
#include <cstdint>
#include <vector>

#include "common/PersistantObject.h"

class TintManager : public PersistantObject {
public:
    static constexpr int kNeutral = 128;
    static constexpr std::size_t kEntries = 65536;

    // All settings 128, the identity table.
    TintManager();
    ~TintManager() override;

    const char* GetClassName() const override;  // "TintManager"
    // The zlib-compressed table (tag 2) or, when compression fails, only the
    // settings (tag 1); then the five settings.
    bool Write(OmbrelianArchive& archive) const override;
    // Tag 2 keeps the stored table; tag 1, a bad stored table or a stored
    // length outside 0..262,144 rebuild it from the settings; any other tag
    // answers false.
    bool Read(OmbrelianArchive& archive) override;

    // Builds the table for the display's pixel format (565 unless it is 555).
    void BuildTintTable(int red, int green, int blue, int rotation, int swap);
    // The same for a given pixel format (1 = 555, 2 = 565).
    void BuildTintTable(int red, int green, int blue, int rotation, int swap, int pixelFormat);

    const std::uint16_t* GetTable() const { return m_table.data(); }
    // A number no other table state of any manager has had: two managers
    // with the same serial hold the same table. It changes whenever the
    // table may have (a build or a read).
    std::uint64_t GetTableSerial() const { return m_serial; }
    int GetRed() const { return m_red; }
    int GetGreen() const { return m_green; }
    int GetBlue() const { return m_blue; }
    int GetRotation() const { return m_rotation; }
    int GetSwap() const { return m_swap; }

private:
    void RebuildFromSettings();

    std::vector<std::uint16_t> m_table;
    std::uint64_t m_serial = 0;
    std::uint8_t m_red = kNeutral;
    std::uint8_t m_green = kNeutral;
    std::uint8_t m_blue = kNeutral;
    std::uint8_t m_rotation = kNeutral;
    std::uint8_t m_swap = kNeutral;
};

// One tint manager of the world's list, without the archive's object header.
void WriteTintManager(OmbrelianArchive& archive, TintManager& tint);
void ReadTintManager(OmbrelianArchive& archive, TintManager& tint);

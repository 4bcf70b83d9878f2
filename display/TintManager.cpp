#include "display/TintManager.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <numeric>

#include <zlib.h>

#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"
#include "common/SpareBuffers.h"
#include "display/DisplayEngine.h"
#include "display/SpriteFileFormat.h"
#include "display/TintTableFill.h"

namespace {

PersistantObject* MakeTintManager() { return new TintManager; }
const int tintManagerRegistration = ClassRegistry::Register("TintManager", MakeTintManager);

constexpr std::int32_t kTagSettingsOnly = 1;
constexpr std::int32_t kTagCompressedTable = 2;
constexpr std::size_t kTableBytes = TintManager::kEntries * 2;
constexpr std::size_t kCompressedLimit = 262144;

// Every creature starts with the identity table and most rebuild it at once:
// copying a ready one is a block copy, where filling it is two passes.
const std::vector<std::uint16_t>& IdentityTable() {
    static const std::vector<std::uint16_t> table = [] {
        std::vector<std::uint16_t> made(TintManager::kEntries);
        std::iota(made.begin(), made.end(), std::uint16_t{0});
        return made;
    }();
    return table;
}

// The tables built lately: creatures of one line share their pigment genes,
// and a creature coming in again builds the table it had.
class BuiltTables {
public:
    using Key = std::array<int, 6>;  // red, green, blue, rotation, swap, 565 or not

    static BuiltTables& Instance() {
        static BuiltTables tables;
        return tables;
    }

    // Copies the first entries of the table kept for key into table; false
    // when none is kept.
    bool CopyOut(const Key& key, std::uint16_t* table, std::size_t entries) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (Slot& slot : m_slots) {
            if (slot.used == 0 || slot.key != key)
                continue;
            slot.used = ++m_clock;
            std::copy_n(slot.table.begin(), entries, table);
            return true;
        }
        return false;
    }

    // Keeps a copy of the table's first entries in place of the least lately
    // used one.
    void Keep(const Key& key, const std::uint16_t* table, std::size_t entries) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        Slot* oldest = &m_slots.front();
        for (Slot& slot : m_slots)
            if (slot.used < oldest->used)
                oldest = &slot;
        oldest->key = key;
        oldest->table.assign(table, table + entries);
        oldest->used = ++m_clock;
    }

private:
    struct Slot {
        Key key{};
        std::vector<std::uint16_t> table;
        std::uint64_t used = 0;  // 0: empty
    };

    std::mutex m_mutex;
    std::array<Slot, 8> m_slots;
    std::uint64_t m_clock = 0;
};

// The tables of managers gone, for the next ones to fill: every creature
// made or read makes a manager.
constexpr std::size_t kMostSpareTables = 4;
using SpareTables = SpareBuffers<std::vector<std::uint16_t>, kMostSpareTables>;

SpareTables& Spares() {
    static SpareTables spares;
    return spares;
}

std::uint64_t NextTableSerial() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

}  // namespace

TintManager::TintManager() : m_table(Spares().Take()), m_serial(NextTableSerial()) {
    if (m_table.empty())
        m_table = IdentityTable();
    else
        std::copy(IdentityTable().begin(), IdentityTable().end(), m_table.begin());
}

TintManager::~TintManager() {
    // A table of another size is no manager's table.
    if (m_table.size() == kEntries)
        Spares().Give(std::move(m_table));
}

const char* TintManager::GetClassName() const { return "TintManager"; }

void TintManager::BuildTintTable(int red, int green, int blue, int rotation, int swap) {
    int format = kPixelFormat565;
    theDisplayEngine().GetPixelFormat(format);
    BuildTintTable(red, green, blue, rotation, swap, format);
}

void TintManager::BuildTintTable(int red, int green, int blue, int rotation, int swap, int pixelFormat) {
    m_serial = NextTableSerial();
    m_red = static_cast<std::uint8_t>(red);
    m_green = static_cast<std::uint8_t>(green);
    m_blue = static_cast<std::uint8_t>(blue);
    m_rotation = static_cast<std::uint8_t>(rotation);
    m_swap = static_cast<std::uint8_t>(swap);
    if (m_red == kNeutral && m_green == kNeutral && m_blue == kNeutral && m_rotation == kNeutral &&
        m_swap == kNeutral) {
        m_table = IdentityTable();
        return;
    }
    // A 555 fill leaves the entries above its last alone: only those below
    // are the settings' own, and only they are kept and copied.
    const bool is565 = pixelFormat == kPixelFormat565;
    const std::size_t filled = is565 ? kEntries : kEntries / 2;
    const BuiltTables::Key key = {m_red, m_green, m_blue, m_rotation, m_swap, is565 ? 1 : 0};
    const bool whole = m_table.size() >= kEntries;
    if (whole && BuiltTables::Instance().CopyOut(key, m_table.data(), filled))
        return;
    TintWeights weights;
    weights.is565 = is565;
    weights.red = m_red - kNeutral;
    weights.green = m_green - kNeutral;
    weights.blue = m_blue - kNeutral;
    // The rest weights are 16-bit: 127 - 128 is 65,535.
    const std::uint16_t rot = static_cast<std::uint16_t>(std::abs(m_rotation - kNeutral));
    const std::uint16_t sw = static_cast<std::uint16_t>(std::abs(m_swap - kNeutral));
    weights.rotation = rot;
    weights.rotationRest = static_cast<std::uint16_t>(127 - rot);
    weights.swap = sw;
    weights.swapRest = static_cast<std::uint16_t>(127 - sw);
    weights.rotateBack = m_rotation < kNeutral;
    m_table[0] = 0;
    FillTintTable(m_table.data(), weights);
    if (whole)
        BuiltTables::Instance().Keep(key, m_table.data(), filled);
}

void TintManager::RebuildFromSettings() { BuildTintTable(m_red, m_green, m_blue, m_rotation, m_swap); }

bool TintManager::Write(OmbrelianArchive& archive) const {
    std::vector<Bytef> compressed(kCompressedLimit);
    uLongf length = static_cast<uLongf>(compressed.size());
    const int result = compress(compressed.data(), &length, reinterpret_cast<const Bytef*>(m_table.data()),
                                static_cast<uLong>(kTableBytes));
    if (result != Z_OK) {
        archive.WriteInt32(kTagSettingsOnly);
    } else {
        archive.WriteInt32(kTagCompressedTable);
        archive.WriteInt32(static_cast<std::int32_t>(length));
        archive.WriteBytes(compressed.data(), length);
    }
    archive.WriteByte(m_red);
    archive.WriteByte(m_green);
    archive.WriteByte(m_blue);
    archive.WriteByte(m_rotation);
    archive.WriteByte(m_swap);
    return true;
}

bool TintManager::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    std::int32_t tag = 0;
    archive.ReadInt32(tag);
    auto readSettings = [&] {
        archive.ReadByte(m_red);
        archive.ReadByte(m_green);
        archive.ReadByte(m_blue);
        archive.ReadByte(m_rotation);
        archive.ReadByte(m_swap);
    };
    if (tag == kTagCompressedTable) {
        std::int32_t length = 0;
        archive.ReadInt32(length);
        const bool lengthUsable = length >= 0 && static_cast<std::size_t>(length) <= kCompressedLimit;
        std::vector<unsigned char> compressed;
        if (lengthUsable)
            archive.ReadBytes(compressed, static_cast<std::size_t>(length));
        readSettings();
        std::vector<std::uint16_t> table(kEntries);
        m_serial = NextTableSerial();
        uLongf size = static_cast<uLongf>(kTableBytes);
        if (lengthUsable &&
            uncompress(reinterpret_cast<Bytef*>(table.data()), &size, compressed.data(),
                       static_cast<uLong>(compressed.size())) == Z_OK &&
            size == kTableBytes)
            m_table = std::move(table);
        else
            RebuildFromSettings();
        return true;
    }
    if (tag == kTagSettingsOnly) {
        readSettings();
        RebuildFromSettings();
        return true;
    }
    return false;
}

void WriteTintManager(OmbrelianArchive& archive, TintManager& tint) { tint.Write(archive); }

void ReadTintManager(OmbrelianArchive& archive, TintManager& tint) { tint.Read(archive); }

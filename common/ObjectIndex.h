#pragma once
// Where each object stands in a table of objects, looked up by address: an
// archive reader's objects. Addresses are hashed into one open-addressed
// array, so entering an object costs no allocation of its own.
#include <cstddef>
#include <cstdint>
#include <vector>

class ObjectIndex {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // Enters an address, or gives an entered one its new position.
    void Insert(const void* object, std::size_t position) {
        if ((m_used + 1) * 2 > m_slots.size())
            Grow();
        const std::size_t mask = m_slots.size() - 1;
        std::size_t free = npos;
        std::size_t at = Home(object);
        for (;; at = (at + 1) & mask) {
            const void* held = m_slots[at].object;
            if (held == object) {
                m_slots[at].position = position;
                return;
            }
            if (held == nullptr)
                break;
            if (held == Erased() && free == npos)
                free = at;
        }
        if (free == npos) {
            free = at;
            ++m_used;
        }
        m_slots[free] = Slot{object, position};
        ++m_count;
    }

    // The position entered for the address, or npos.
    std::size_t Find(const void* object) const {
        const Slot* slot = SlotOf(object);
        return slot ? slot->position : npos;
    }

    // Removes the address; true when it was in the index.
    bool Erase(const void* object) {
        Slot* slot = const_cast<Slot*>(SlotOf(object));
        if (!slot)
            return false;
        slot->object = Erased();
        --m_count;
        return true;
    }

    void Clear() {
        m_slots.clear();
        m_used = 0;
        m_count = 0;
    }

    std::size_t Size() const { return m_count; }

private:
    struct Slot {
        const void* object = nullptr;  // null: never used
        std::size_t position = 0;
    };

    // Marks a slot whose address was erased: searches go on past it.
    static const void* Erased() {
        static const char mark = 0;
        return &mark;
    }

    std::size_t Home(const void* object) const {
        // Objects are at least 8-byte aligned; the multiplication spreads
        // the remaining bits over the top ones, which pick the slot.
        const std::uint64_t bits = reinterpret_cast<std::uintptr_t>(object) >> 3;
        return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> m_shift);
    }

    const Slot* SlotOf(const void* object) const {
        if (m_slots.empty() || object == nullptr)
            return nullptr;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t at = Home(object);; at = (at + 1) & mask) {
            const Slot& slot = m_slots[at];
            if (slot.object == object)
                return &slot;
            if (slot.object == nullptr)
                return nullptr;
        }
    }

    // Room for four times the addresses entered (at least 64 slots), without
    // the erased marks. A failed allocation leaves the index as it was.
    void Grow() {
        std::size_t size = 64;
        while (size < 4 * (m_count + 1))
            size *= 2;
        std::vector<Slot> old(size);
        old.swap(m_slots);
        m_shift = 64;
        for (std::size_t s = size; s > 1; s >>= 1)
            --m_shift;
        m_used = 0;
        m_count = 0;
        for (const Slot& slot : old) {
            if (slot.object != nullptr && slot.object != Erased())
                Insert(slot.object, slot.position);
        }
    }

    std::vector<Slot> m_slots;  // a power of two in size, at most half used
    std::size_t m_used = 0;     // slots ever used since the last growth
    std::size_t m_count = 0;    // addresses entered
    int m_shift = 64;
};

// The biochemistry's archived form. Saved worlds come from outside: every
// count is checked against its array, every chemical against the 256, and
// the organs must be distinct and this biochemistry's own before any is
// taken over.
#include <set>

#include "common/OmbrelianArchive.h"
#include "creature/biochemistry/Biochemistry.h"
#include "creature/biochemistry/Organ.h"

namespace {
// Read calls this before it assigns its first member, so a refused archive leaves the chemistry,
// neuroemitters and organ list as they were.
[[noreturn]] void Refuse(const char* why) {
    throw OmbrelianArchive::Exception(std::string("Biochemistry::Read: ") + why);
}

// 0 and 255 pass; -1 and 256 do not.
bool IsChemical(std::int32_t chemical) { return chemical >= 0 && chemical < Biochemistry::kChemicalCount; }
}  // namespace

// The order here is the order Read expects. All 128 neuroemitter slots are written, used or not,
// and the number in use follows them, so the emitter loop in Read cannot depend on that number.
bool Biochemistry::Write(OmbrelianArchive& archive) const {
    Faculty::Write(archive);
    for (int c = 0; c < kChemicalCount; ++c) {
        archive.WriteInt32(m_decay[static_cast<size_t>(c)]);
        archive.WriteInt32(m_concentrations[static_cast<size_t>(c)]);
    }
    for (const NeuroEmitter& emitter : m_neuroEmitters) {
        archive.WriteInt32(emitter.rate);
        archive.WriteInt32(emitter.accumulator);
        // The shared constant is not part of a saved object, so an input that reads it is stored
        // as a null reference. Read turns null back into ConstantInput().
        for (float* input : emitter.inputs)
            archive.WriteFloatRef(input == ConstantInput() ? nullptr : input);
        for (const NeuroEmitter::Output& output : emitter.outputs) {
            archive.WriteInt32(output.chemical);
            archive.WriteInt32(output.amount);
        }
    }
    archive.WriteInt32(static_cast<std::int32_t>(m_neuroEmitterCount));
    archive.WriteInt32(static_cast<std::int32_t>(m_organs.size()));
    for (const std::unique_ptr<Organ>& organ : m_organs)
        archive.WriteObject(organ.get());
    return true;
}

// Values are gathered in locals and moved to the members once every check has passed. An old file
// version or a failed base read returns false; bad contents throw.
bool Biochemistry::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion || !Faculty::Read(archive))
        return false;
    std::array<float, kChemicalCount> decay{};
    std::array<float, kChemicalCount> concentrations{};
    for (int c = 0; c < kChemicalCount; ++c) {
        archive.ReadInt32(decay[static_cast<size_t>(c)]);
        archive.ReadInt32(concentrations[static_cast<size_t>(c)]);
    }
    std::array<NeuroEmitter, kMaxNeuroEmitters> emitters;
    for (NeuroEmitter& emitter : emitters) {
        archive.ReadInt32(emitter.rate);
        archive.ReadInt32(emitter.accumulator);
        for (float*& input : emitter.inputs) {
            archive.ReadFloatRef(input);
            if (!input)
                input = ConstantInput();
        }
        for (NeuroEmitter::Output& output : emitter.outputs) {
            archive.ReadInt32(output.chemical);
            archive.ReadInt32(output.amount);
            // Slots beyond the count in use are checked too; an unset output holds chemical 0,
            // which passes.
            if (!IsChemical(output.chemical))
                Refuse("a neuroemitter emits no chemical");
        }
    }
    std::int32_t emitterCount = 0, organCount = 0;
    archive.ReadInt32(emitterCount);
    archive.ReadInt32(organCount);
    if (emitterCount < 0 || emitterCount > kMaxNeuroEmitters)
        Refuse("more than 128 neuroemitters");
    if (organCount < 0 || organCount > kMaxOrgans)
        Refuse("more than 128 organs");
    // Plain pointers until the checks are over, because ownership passes to m_organs only at the
    // end.
    std::vector<Organ*> organs;
    for (std::int32_t i = 0; i < organCount; ++i) {
        Organ* organ = nullptr;
        ReadObjectPointer(archive, organ);
        organs.push_back(organ);
    }
    // The set drops repeats: A, B, A gives 2 distinct against 3 listed. Two owners of one organ
    // would delete it twice.
    const std::set<Organ*> distinct(organs.begin(), organs.end());
    if (distinct.size() != organs.size())
        Refuse("an organ is listed twice");
    for (Organ* organ : organs)
        if (!organ || organ->GetOwner() != this)
            Refuse("an organ is missing or another biochemistry's");

    m_decay = decay;
    m_concentrations = concentrations;
    m_neuroEmitters = emitters;
    m_neuroEmitterCount = emitterCount;
    // Destroys the organs held so far before the list takes over the ones just read.
    m_organs.clear();
    for (Organ* organ : organs)
        m_organs.emplace_back(organ);
    return true;
}

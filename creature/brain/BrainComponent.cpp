/*
 * Saves, restores and feeds the state that lobes and tracts have in common. Write and Read go
 * through the same fields in the same order, so a change to one needs the matching change in the
 * other. The chemicals pointer and the owned flag stay out of the archive, so a loaded component
 * needs SetChemicals again and starts unowned.
 */
#include "creature/brain/BrainComponent.h"

#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"

static PersistantObject* MakeBrainComponent() { return new BrainComponent; }
static int brainComponentRegistration = ClassRegistry::Register("BrainComponent", MakeBrainComponent);

const char* BrainComponent::GetClassName() const { return "BrainComponent"; }

bool BrainComponent::Write(OmbrelianArchive& archive) const {
    archive.WriteInt32(static_cast<int32_t>(m_id));
    archive.WriteInt32(static_cast<int32_t>(m_updateTime));
    archive.WriteInt32(m_reinforcement);
    archive.WriteInt32(m_initEveryTick);
    archive.WriteInt32(m_initialised);
    m_initRule.Write(archive);
    m_updateRule.Write(archive);
    return true;
}

bool BrainComponent::Read(OmbrelianArchive& archive) {
    // Checked before a single field is read, so an archive that is too old leaves the component
    // unchanged.
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion)
        return false;
    int32_t id = 0, updateTime = 0;
    archive.ReadInt32(id);
    archive.ReadInt32(updateTime);
    m_id = id;
    m_updateTime = updateTime;
    archive.ReadInt32(m_reinforcement);
    archive.ReadInt32(m_initEveryTick);
    archive.ReadInt32(m_initialised);
    return m_initRule.Read(archive) && m_updateRule.Read(archive);
}

void BrainComponent::SetChemicals(const float* chemicals) {
    m_chemicals = chemicals;
    m_initRule.SetChemicals(chemicals);
    m_updateRule.SetChemicals(chemicals);
}

bool BrainComponent::SetSVRuleFloat(int line, float value) {
    if (line >= 0 && line < SVRule::kLength)
        return m_initRule.SetFloat(line, value);
    if (line >= SVRule::kLength && line < 2 * SVRule::kLength)
        return m_updateRule.SetFloat(line - SVRule::kLength, value);
    return false;
}

void BrainComponent::DumpRules(std::ostream& out) const {
    m_initRule.Dump(out);
    m_updateRule.Dump(out);
}

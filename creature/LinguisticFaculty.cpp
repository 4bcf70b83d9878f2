/*
 * Holds what a creature can say and decides when it says it. The vocabulary is one list of entries
 * per category, sized at construction, given default words when the creature is set, and later
 * changed by learning or loading; such changes mark the known words stale. Speech enters a ring of
 * limited size through QueueSpeech. Update counts down to the front text, says it and broadcasts
 * it if audible, and when nothing waits it now and then starts an utterance of its own.
 */
#include "creature/LinguisticFaculty.h"

#include <algorithm>
#include <cctype>

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/EventScriptNumbers.h"
#include "agents/PointerAgent.h"
#include "common/AppHost.h"
#include "common/Catalogue.h"
#include "common/ClassRegistry.h"
#include "common/OmbrelianArchive.h"
#include "common/Random.h"
#include "creature/SensoryFaculty.h"
#include "skiv/SKIVVar.h"
#include "world/World.h"

namespace {

PersistantObject* MakeLinguisticFaculty() { return new LinguisticFaculty; }
const int linguisticFacultyRegistration = ClassRegistry::Register("LinguisticFaculty", MakeLinguisticFaculty);

// Life states in which the creature speaks.
constexpr int kZombie = 0;
// These two numbers must agree with LifeFaculty::LifeState, since Update compares them with the
// creature's life state.
constexpr int kAwake = 1;

// A new entry's default is one of four variants of its category: variant r
// of category k is string k + 7r of the genus's default-speech tag.
constexpr int kDefaultVariants = 4;
// Spontaneous speech: one update in this many, when nothing waits.
constexpr int kSpontaneousSpeechChance = 121;
// Made once: a lookup by a literal would build the key on every sentence.
const std::string kDumbVariable = "engine_dumb_rudedevav";

const char* DefaultSpeechTag(int genus) {
    switch (genus) {
    case 1: return "Default Quib Speak";
    case 2: return "Default Wulmoth Speak";
    case 3: return "Default Brask Speak";
    case 4: return "Default Yorr Speak";
    default: return "Default Speak";
    }
}

// The catalogue tag each category learns from under VOCB; nouns come from
// the agent categories instead.
const char* const kVocabularyTags[LinguisticFaculty::kCategoryCount] = {
    "Creature Actions",   nullptr, "Creature Drives", "Learnt Specials", "Learnt Qualifiers", "Learnt Personals",
    "Learnt Nice Drives",
};

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char above 127 can have.
std::string Lowered(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

LinguisticFaculty::LinguisticFaculty() {
    // In category order, the same as kVocabularyTags. The noun list takes the number of agent
    // categories at the moment of construction.
    const int sizes[kCategoryCount] = {
        kVerbCount,  SensoryFaculty::GetCategoryCount(), kDriveCount, kSpecialCount, kQualifierCount, kPersonalCount,
        kDriveCount,
    };
    for (int k = 0; k < kCategoryCount; ++k)
        m_vocabulary[k].resize(static_cast<size_t>(sizes[k]));
    NoteFacultiesChanged();
}

LinguisticFaculty::~LinguisticFaculty() {
    NoteFacultiesChanged();
    m_speechWaiting = 0;
    for (auto& words : m_vocabulary)
        words.clear();
}

const std::string LinguisticFaculty::kPersonalsTag = "Learnt Personals";

const char* LinguisticFaculty::GetClassName() const { return "LinguisticFaculty"; }

const LearntWord* LinguisticFaculty::Entry(int category, int index) const {
    if (category < 0 || category >= kCategoryCount || index < 0 ||
        static_cast<size_t>(index) >= m_vocabulary[category].size())
        return nullptr;
    return &m_vocabulary[category][static_cast<size_t>(index)];
}

// Marks the known words stale before the caller has changed anything, since the change happens
// through the returned pointer. An index out of range gives null and costs no more than a needless
// mark.
LearntWord* LinguisticFaculty::MutableEntry(int category, int index) {
    m_knownWordsStale = true;
    if (category == kPersonal)
        NoteNameTouched();
    return const_cast<LearntWord*>(Entry(category, index));
}

int LinguisticFaculty::GetEntryCount(int category) const {
    return category < 0 || category >= kCategoryCount ? 0 : static_cast<int>(m_vocabulary[category].size());
}

void LinguisticFaculty::SetCreature(AgentHandle creature) {
    // Comes first because the genus asked for below is that of the creature being set.
    Faculty::SetCreature(std::move(creature));
    m_knownWordsStale = true;
    NoteFacultiesChanged();
    const char* const tag = DefaultSpeechTag(CreatureGenus());
    const Catalogue& catalogue = theCatalogue();
    for (int k = 0; k < kCategoryCount; ++k) {
        for (LearntWord& entry : m_vocabulary[k]) {
            // Drawn for each entry, so entries of one category can start with different words.
            // Category 2 with variant 3 takes string 2 + 7 * 3 = 23. A default word has strength 0
            // and does not count as known.
            const int r = RandomInt(0, kDefaultVariants - 1);
            entry.SetDefault(catalogue.Get(tag, k + kCategoryCount * r));
        }
    }
}

// Unless perfect is set, the life stage gives the strength. A baby gets 0, so the word does not
// count as known; stage 1 gets 0.17 and says it as baby talk; later stages get 0.66 and
// mispronounce it. An index out of range is ignored.
void LinguisticFaculty::SetWord(int category, int index, const std::string& word, bool perfect) {
    if (LearntWord* entry = MutableEntry(category, index))
        entry->Learn(Lowered(word), CreatureLifeStage(), perfect);
}

std::string LinguisticFaculty::GetWord(int category, int index) const {
    const LearntWord* entry = Entry(category, index);
    return entry ? entry->word : std::string();
}

std::string LinguisticFaculty::GetSpokenWord(int category, int index) const {
    const LearntWord* entry = Entry(category, index);
    return entry ? entry->spoken : std::string();
}

float LinguisticFaculty::GetWordStrength(int category, int index) const {
    const LearntWord* entry = Entry(category, index);
    return entry ? entry->strength : 0.0f;
}

bool LinguisticFaculty::IsWordKnown(int category, int index) const { return GetWordStrength(category, index) > 0.0f; }

// The word and its spoken form stay, so the creature can still say it although it no longer counts
// as known.
void LinguisticFaculty::ResetWordStrength(int category, int index) {
    if (LearntWord* entry = MutableEntry(category, index))
        entry->strength = 0.0f;
}

void LinguisticFaculty::LearnAllVocabulary() {
    const Catalogue& catalogue = theCatalogue();
    const int stage = CreatureLifeStage();
    // The loop writes to the entries directly instead of through MutableEntry, so both marks are
    // set here.
    m_knownWordsStale = true;
    NoteNameTouched();
    // Stays -1 without a pointer agent and then matches no noun; otherwise the noun of the hand's
    // category is learnt as the hand's own name.
    int pointerCategory = -1;
    std::string pointerName;
    if (AgentHandle pointer = thePointer(); pointer.IsPointerAgent()) {
        PointerAgent& hand = pointer.GetPointerAgent();
        pointerCategory = SensoryFaculty::GetCategoryOfClassifier(hand.classifier);
        pointerName = hand.GetHandName();
    }
    for (int k = 0; k < kCategoryCount; ++k) {
        std::vector<LearntWord>& words = m_vocabulary[k];
        for (size_t i = 0; i < words.size(); ++i) {
            const int index = static_cast<int>(i);
            std::string word;
            if (k == kNoun)
                word = index == pointerCategory ? pointerName : SensoryFaculty::GetCategoryName(index);
            else if (k == kPersonal && words[i].strength != 0.0f)
                continue;  // a name the creature knows stays
            else
                word = catalogue.Get(kVocabularyTags[k], index);  // a short tag leaves the rest as they were
            words[i].Learn(Lowered(word), stage, true);
        }
    }
}

// A text that arrives when the ring is full is dropped. Only the first waiting text starts the
// running countdown; a later one keeps its own in its item until the text before it has been said.
void LinguisticFaculty::QueueSpeech(const std::string& text, bool audible, int countdown, int verb, int noun) {
    if (m_speechWaiting >= kMaxWaitingUtterances)
        return;
    if (m_speechWaiting == 0)
        m_speechCountdown = countdown;
    SpeechItem& item = WaitingAt(m_speechWaiting++);
    item.text.assign(text);
    item.verb = verb;
    item.noun = noun;
    item.audible = audible;
    item.countdown = countdown;
}

std::vector<std::string> LinguisticFaculty::GetWaitingSpeech() const {
    std::vector<std::string> texts;
    for (int position = 0; position < m_speechWaiting; ++position)
        texts.push_back(WaitingAt(position).text);
    return texts;
}

void LinguisticFaculty::Update() {
    const int state = CreatureLifeState();
    if (state != kAwake && state != kZombie)
        return;
    if (m_speechWaiting > 0) {
        // A countdown of 4 uses up four updates and the fifth speaks. It must start at 0 or above,
        // because only exactly 0 lets the text out. In states other than awake and zombie it
        // stands still.
        if (m_speechCountdown != 0) {
            --m_speechCountdown;
            return;
        }
        --m_speechCountdown;
        const SpeechItem& front = WaitingAt(0);
        // The item is copied out before its place in the ring is given up, because speech queued
        // while this text is being said could overwrite it.
        m_saying.assign(front.text);
        const bool audible = front.audible;
        const int verb = front.verb, noun = front.noun;
        m_speechFirst = (m_speechFirst + 1) % kMaxWaitingUtterances;
        --m_speechWaiting;
        SayOutLoud(m_saying);
        if (audible)
            BroadcastSpeech(m_saying, verb, noun);
        if (m_speechWaiting > 0)
            m_speechCountdown = WaitingAt(0).countdown;
    }
    if (m_speechWaiting > 0 || RandomInt(0, kSpontaneousSpeechChance - 1) != 0)
        return;
    const float r = RandomFloat();
    AgentHandle listener = NearestListener();
    const bool heard = listener.IsValid();
    // With a listener, r above 0.7 describes an action, above 0.4 expresses a need, and the rest
    // gives an opinion. Without one the border is 0.5 and no opinion is given, so ExpressOpinion
    // gets a valid listener. For r = 0.6 a creature with a listener expresses a need, one alone
    // describes its action.
    if ((r > 0.7f && heard) || (r > 0.5f && !heard))
        DescribeAction(0);
    else if ((r > 0.4f && heard) || !heard)
        ExpressNeed(-1, 4);
    else
        ExpressOpinion(listener, 4);
}

void LinguisticFaculty::SayOutLoud(const std::string& text) {
    bool dumb = false;
    if (World* world = theAppHost().GetWorld()) {
        const auto& variables = world->GetGameVariables();
        // Looked up with find, which adds no variable. Only an integer 1 makes creatures dumb, and
        // that silences the voice while the speech bubble is still queued.
        const auto found = variables.find(kDumbVariable);
        dumb = found != variables.end() && found->second.GetType() == SKIVVar::typeInteger &&
               found->second.GetInteger() == 1;
    }
    AgentHandle creature = m_creature;
    if (!dumb && creature.IsValid()) {
        Agent& agent = creature.GetAgent();
        const int stage = CreatureLifeStage();
        // A voice is loaded at the first utterance and again once the creature has reached a later
        // life stage than the loaded voice was for.
        if (!m_voiceLoaded || m_voiceLifeStage < stage) {
            if (!agent.voice.LoadCreatureVoice(CreatureGenus(), CreatureSex(), stage))
                return;
            m_voiceLoaded = true;
            m_voiceLifeStage = stage;
        }
        if (agent.voice.BeginSentence(text)) {
            int sound = 0, delay = 0;
            while (agent.voice.GetNextSyllable(sound, delay))
                agent.SoundEffect(sound, delay);
        }
    }
    theAgentManager().QueueScript(eventMakeSpeechBubble, creature, text, creature);
}

void LinguisticFaculty::BroadcastSpeech(const std::string& text, int verb, int noun) {
    SendSpeechStimulus(text, verb, noun);
}

bool LinguisticFaculty::Write(OmbrelianArchive& archive) const {
    if (!Faculty::Write(archive))
        return false;
    for (const auto& words : m_vocabulary) {
        archive.WriteInt32(static_cast<std::int32_t>(words.size()));
        for (const LearntWord& entry : words) {
            archive.WriteString(entry.word);
            archive.WriteString(entry.spoken);
            archive.WriteInt32(entry.strength);
            // The voice flag is repeated with each entry, and Read expects it there. Of the speech
            // queue only the countdown is written, not the waiting texts.
            archive.WriteInt32(static_cast<std::int32_t>(m_voiceLoaded ? 1 : 0));
        }
    }
    archive.WriteInt32(static_cast<std::int32_t>(m_speechCountdown));
    return true;
}

bool LinguisticFaculty::Read(OmbrelianArchive& archive) {
    if (archive.GetFileVersion() < OmbrelianArchive::kOldestObjectVersion || !Faculty::Read(archive))
        return false;
    // Words are collected here and moved into place once the data has been read, so a negative
    // count leaves the present vocabulary as it was. The archived counts replace the sizes set at
    // construction, which is why Entry checks the actual size.
    std::vector<LearntWord> vocabulary[kCategoryCount];
    bool voiceLoaded = m_voiceLoaded;
    for (auto& words : vocabulary) {
        std::int32_t count = 0;
        archive.ReadInt32(count);
        if (count < 0)
            return false;
        // Entries are taken as they arrive: a count larger than the data
        // runs out of data before it can size anything.
        for (std::int32_t i = 0; i < count; ++i) {
            LearntWord entry;
            std::int32_t loaded = 0;
            archive.ReadString(entry.word);
            archive.ReadString(entry.spoken);
            archive.ReadInt32(entry.strength);
            archive.ReadInt32(loaded);
            voiceLoaded = loaded != 0;
            words.push_back(std::move(entry));
        }
    }
    std::int32_t countdown = 0;
    archive.ReadInt32(countdown);
    for (int k = 0; k < kCategoryCount; ++k)
        m_vocabulary[k] = std::move(vocabulary[k]);
    m_knownWordsStale = true;
    NoteFacultiesChanged();
    m_voiceLoaded = voiceLoaded;
    // Stage 0 makes a creature past the baby stage load its voice again when it next speaks, even
    // if the archive says one was loaded.
    m_voiceLifeStage = 0;
    m_speechFirst = 0;
    m_speechWaiting = 0;
    m_speechCountdown = countdown;
    return true;
}

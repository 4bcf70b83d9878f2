#pragma once
// A creature's language: a vocabulary of word slots in seven categories,
// each a LearntWord, a short queue of things to say, and the rules by which
// the creature composes sentences, understands what it hears and answers.
//
// The faculty asks its creature about its life, drives, chemistry, brain and
// senses through the protected "creature questions" below, answered in
// LinguisticFacultyCreature.cpp from the creature's own accessors.
#include <array>
#include <string>
#include <string_view>
#include <memory>
#include <vector>

#include "creature/Faculty.h"
#include "creature/KnownWordIndex.h"
#include "creature/LearntWord.h"
#include "creature/brain/Brain.h"

class CreatureNameList;

class LinguisticFaculty : public Faculty {
public:
    enum WordCategory {
        kVerb = 0,
        kNoun,
        kDrive,
        kSpecial,
        kQualifier,
        kPersonal,
        kNiceDrive,
        kCategoryCount,
        // Another creature's name, as parsing reports it; no array has it.
        kOtherCreature = kCategoryCount,
    };

    static constexpr int kVerbCount = 14;
    static constexpr int kDriveCount = 20;
    static constexpr int kSpecialCount = 12;
    static constexpr int kQualifierCount = 5;
    static constexpr int kPersonalCount = 1;
    static constexpr int kMaxWaitingUtterances = 4;
    // The catalogue tag of the personal words; its first is the default name.
    static const std::string kPersonalsTag;

    // Entries per category as a new faculty has them; nouns follow the
    // agent categories of the catalogue.
    LinguisticFaculty();
    ~LinguisticFaculty() override;

    const char* GetClassName() const override;
    // The base part; per category the entry count, then each entry's word,
    // spoken form, strength and the voice-loaded flag; then the countdown.
    // The queue is not kept.
    bool Write(OmbrelianArchive& archive) const override;
    bool Read(OmbrelianArchive& archive) override;

    // The faculty of a creature; null while the creature holds none.
    static LinguisticFaculty* Of(const AgentHandle& creature);

    // Stores the creature and gives every entry a default word by genus.
    void SetCreature(AgentHandle creature) override;
    void Update() override;

    // Vocabulary. An index outside the arrays answers empty, 0 or false and
    // changes nothing: an archive may have brought other array sizes.
    void SetWord(int category, int index, const std::string& word, bool perfect);
    std::string GetWord(int category, int index) const;
    std::string GetSpokenWord(int category, int index) const;
    float GetWordStrength(int category, int index) const;
    bool IsWordKnown(int category, int index) const;
    void ResetWordStrength(int category, int index);
    int GetEntryCount(int category) const;
    // Every entry learnt perfectly from the catalogue (a known name stays).
    void LearnAllVocabulary();

    // Speech.
    void QueueSpeech(const std::string& text, bool audible, int countdown, int verb, int noun);
    // The texts waiting to be said, the next first.
    std::vector<std::string> GetWaitingSpeech() const;
    int GetSpeechCountdown() const { return m_speechCountdown; }
    // The creature's voice and the speech-bubble script.
    void SayOutLoud(const std::string& text);
    // What was said, to the creatures within hearing.
    void BroadcastSpeech(const std::string& text, int verb, int noun);

    // Composition.
    std::string ToLocalisedSyntax(const std::string& pattern) const;
    std::string ToBaseSyntax(const std::string& pattern) const;
    std::string ChooseQualifier(float intensity) const;
    void DescribeAction(int unused);
    void ExpressNeed(int drive, int countdown);
    void ExpressOpinion(AgentHandle about, int countdown);

    // Understanding. The text comes lower case, trimmed, with one blank
    // appended.
    bool HandleLearningCommand(const std::string& text);
    bool ParseSentence(AgentHandle speaker, const std::string& text, std::string& pattern, int slots[8], int verb,
                       int noun);
    bool LookUpWord(std::string_view phrase, bool& matchedSpoken, int& category, int& index) const;
    void Hear(AgentHandle speaker, const std::string& said, int verb, int noun);

protected:
    // Creature questions (LinguisticFacultyCreature.cpp).
    struct Opinion {
        float like = 0.0f;    // state 0 of the friend-or-foe neuron
        float second = 0.0f;  // its state 2
    };
    virtual int CreatureLifeState() const;
    virtual int CreatureLifeStage() const;
    virtual int CreatureGenus() const;
    virtual int CreatureSex() const;
    virtual float CreatureDriveLevel(int drive) const;
    virtual float CreatureChemical(int chemical) const;
    // The action script being carried out and the category attended to.
    virtual int CreatureDecision() const;
    virtual int CreatureAttention() const;
    virtual Opinion CreatureOpinionOf(const AgentHandle& agent) const;
    // The nearest creature it sees, or the pointer when nearer; null for none.
    virtual AgentHandle NearestListener() const;
    // The brain's record of what the creature decided for a drive in its
    // last dream, and inputs to its lobes.
    virtual DriveDecision RecalledDecision(int drive) const;
    virtual void AddBrainInput(std::string_view lobe, int neuron, float amount);
    // Raises one of the stimuli of speech for the creature.
    virtual void StimulateFrom(const AgentHandle& speaker, int stimulus);
    // Sends a speech stimulus to those within hearing.
    virtual void SendSpeechStimulus(const std::string& text, int verb, int noun);
    // Turns attention to a creature of the world's list, or to a creature or
    // agent seen; answer the category attended to, -1 for none.
    virtual int AttendToCreatureByIndex(int index);
    virtual int AttendToCreature(const AgentHandle& creature);
    virtual int AttendToAgent(const AgentHandle& agent);
    virtual AgentHandle CategoryAgent(int category) const;
    virtual void WakeUp();
    // The linguistic faculty of another creature; null for none. (The
    // names of others come from the world's list, through Of.)
    virtual const LinguisticFaculty* FacultyOf(const AgentHandle& creature) const;

private:
    struct SpeechItem {
        std::string text;
        int verb = -1;
        int noun = -1;
        bool audible = false;
        int countdown = 0;
    };

    const LearntWord* Entry(int category, int index) const;
    // An entry about to change; the index of known words is made again.
    LearntWord* MutableEntry(int category, int index);
    // The catalogue's default name: a name entry with this word is unnamed.
    static std::string_view DefaultName();
    bool IsNamed() const;
    // The name with its practice, for a sentence.
    std::string NameWord();
    void QueueSentence(std::string sentence, int countdown, int verb, int noun);
    int CategoryOf(const AgentHandle& agent) const;
    std::string WordForAgent(AgentHandle& about) const;

    // The first entry that each known phrase names, in the order of the
    // scan (categories, then entries, a spoken form before its word). Any
    // change to the vocabulary marks it stale; it is made again on the next
    // look-up. The words of every category but the personal ones go into a
    // table shared with the creatures that know the same; the names, which
    // differ from creature to creature, are kept here.
    struct KnownName {
        std::string form;
        int index;
        bool spoken;
    };
    void IndexKnownWords() const;
    // The names of the world's creatures, one list for every hearer (they
    // do not change while a parse runs), brought up to date: a name with no
    // strength, or the default name, is not listed.
    static const CreatureNameList& NamesOfCreatures();
    // The faculty of a creature of the world's list, or null: an agent of
    // the creature kind but another class has none.
    static const LinguisticFaculty* ListedFacultyOf(const AgentHandle& creature);
    // What the list follows: this faculty's name is about to change (or
    // may have), or a faculty came, went or took another creature.
    void NoteNameTouched() const;
    static void NoteFacultiesChanged();
    // The index leaves out an unnamed creature's name: a new default name
    // (another catalogue) makes it stale. Noted once per look-up or parse.
    void NoteDefaultName() const;
    // A phrase among this creature's known words (the index brought up to
    // date first), then among the names of others.
    bool LookUpKnown(std::string_view phrase, bool& matchedSpoken, int& category, int& index) const;
    static bool LookUpOther(std::string_view phrase, const CreatureNameList& others, const Agent* self,
                            bool& matchedSpoken, int& category, int& index);
    mutable std::shared_ptr<const KnownWordIndex> m_knownWords;
    mutable std::vector<KnownName> m_knownNames;
    mutable std::string m_indexedDefaultName;
    mutable size_t m_longestKnownWord = 0;
    mutable bool m_knownWordsStale = true;

    bool m_voiceLoaded = false;
    // Not archived: a read faculty reloads its voice once past the first stage.
    int m_voiceLifeStage = 0;
    std::vector<LearntWord> m_vocabulary[kCategoryCount];
    // The utterances waiting, oldest first, in a ring of fixed slots whose
    // strings keep their capacity: queueing and saying allocate nothing once
    // the slots have held sentences as long.
    const SpeechItem& WaitingAt(int position) const {
        return m_speech[static_cast<size_t>((m_speechFirst + position) % kMaxWaitingUtterances)];
    }
    SpeechItem& WaitingAt(int position) {
        return m_speech[static_cast<size_t>((m_speechFirst + position) % kMaxWaitingUtterances)];
    }
    std::array<SpeechItem, kMaxWaitingUtterances> m_speech;
    int m_speechFirst = 0;
    int m_speechWaiting = 0;
    // The sentence being said, out of its slot while it is said.
    std::string m_saying;
    int m_speechCountdown = 0;
};

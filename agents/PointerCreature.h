#pragma once
// What the pointer asks of a creature that holds its hand or has a word for
// it. Creatures implement it; the pointer reaches it from an agent handle.
#include <string>

#include "common/Vector2D.h"

class AgentHandle;
class SKIVVar;

class PointerCreature {
public:
    // Directions a creature faces.
    enum Direction : int { facingNorth = 0, facingSouth = 1, facingEast = 2, facingWest = 3 };
    // The vocabulary of the words for agent categories.
    static constexpr int kAgentCategoryWords = 1;

    virtual ~PointerCreature() = default;

    // The world position of one of the body's limb-end points 0-5.
    virtual bool GetExtremityPosition(int index, Vector2D& out) = 0;
    virtual int GetDirection() = 0;
    // Lets go of the pointer's hand.
    virtual void StopHoldingHands(const AgentHandle& from, const SKIVVar& p1, const SKIVVar& p2) = 0;
    virtual std::string GetWord(int vocabulary, int index) = 0;
    // Lower-cases the word; perfect makes it fully learnt.
    virtual void SetWord(int vocabulary, int index, const std::string& word, bool perfect) = 0;
};

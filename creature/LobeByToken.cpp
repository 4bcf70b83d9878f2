/*
 * Turns a token search that may fail into a plain reference.
 */
#include "creature/LobeByToken.h"

#include "creature/brain/Brain.h"
#include "creature/brain/Lobe.h"
#include "creature/brain/LobeToken.h"

Lobe& LobeByToken(Brain& brain, std::string_view token) {
    // One instance, never deleted, serves every miss in any brain.
    static Lobe* const empty = new Lobe;
    Lobe* found = brain.FindLastLobe(TokenOf(token));
    return found ? *found : *empty;
}

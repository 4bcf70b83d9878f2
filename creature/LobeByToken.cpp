#include "creature/LobeByToken.h"

#include "creature/brain/Brain.h"
#include "creature/brain/Lobe.h"
#include "creature/brain/LobeToken.h"

Lobe& LobeByToken(Brain& brain, std::string_view token) {
    static Lobe* const empty = new Lobe;
    const int wanted = TokenOf(token);
    for (int index = brain.GetLobeCount() - 1; index >= 0; --index)
        if (Lobe* lobe = brain.GetLobe(index); lobe->GetToken() == wanted) return *lobe;
    return *empty;
}

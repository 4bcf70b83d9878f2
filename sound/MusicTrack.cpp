#include "sound/MusicTrack.h"

MusicScope* MusicTrack::FindLayer(std::string_view) const {
    return nullptr;
}

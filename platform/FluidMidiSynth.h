#pragma once
// The MIDI synthesizer over the FluidSynth library, when the build has it.
#include <memory>
#include <string>

#include "platform/MidiSynth.h"

// Null when the build has no FluidSynth; otherwise a synthesizer that
// reports whether it could load soundfont.
std::unique_ptr<MidiSynth> MakeFluidMidiSynth(AudioMixer& mixer, const std::string& soundfont);

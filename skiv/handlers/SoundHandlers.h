#pragma once
// Script handlers of sound effects and music.
// Every handler takes the running machine and fetches its own operands
// in the order of its row's parameter letters.
#include <string>

#include "agentvalues/AgentHandle.h"
#include "skiv/OpDescription.h"

class SKIVMachine;
class SKIVVar;

class SoundHandlers {
public:
    // Commands
    static void Command_RMSC(SKIVMachine& vm);
    static void Command_RCLR(SKIVMachine& vm);
    static void Command_SNDE(SKIVMachine& vm);
    static void Command_SNDQ(SKIVMachine& vm);
    static void Command_SNDC(SKIVMachine& vm);
    static void Command_SNDL(SKIVMachine& vm);
    static void Command_STPC(SKIVMachine& vm);
    static void Command_FADE(SKIVMachine& vm);
    static void Command_MIDI(SKIVMachine& vm);
    static void Command_MCLR(SKIVMachine& vm);
    static void Command_MMSC(SKIVMachine& vm);
    static void Command_VOLM(SKIVMachine& vm);

    // String functions
    static void StringRV_RMSC(SKIVMachine& vm, std::string& result);
    static void StringRV_MMSC(SKIVMachine& vm, std::string& result);

    // A track request (a file name, a backslash and a track name, or a track
    // name alone) whose file part would leave the Sounds directory is a run
    // error (CheckContentName).
    static void CheckTrackRequest(const std::string& track);
};

#pragma once
// Script handlers of the display: cameras, lines, tints, snapshots and the window.
// Every handler takes the running machine and fetches its own operands
// in the order of its row's parameter letters.
#include <string>

#include "agentvalues/AgentHandle.h"
#include "skiv/OpDescription.h"

class Camera;
class SKIVMachine;
class SKIVVar;

class DisplayHandlers {
public:
    // Commands
    static void Command_CMRA(SKIVMachine& vm);
    static void Command_CMRP(SKIVMachine& vm);
    static void Command_CMRT(SKIVMachine& vm);
    static void Command_DMAP(SKIVMachine& vm);
    static void Command_LINE(SKIVMachine& vm);
    static void Command_TRCK(SKIVMachine& vm);
    static void Command_TRAN(SKIVMachine& vm);
    static void Command_ZOOM(SKIVMachine& vm);
    static void Command_SNAP(SKIVMachine& vm);
    static void Command_WTNT(SKIVMachine& vm);
    static void Command_TNTW(SKIVMachine& vm);
    static void Command_TINT(SKIVMachine& vm);
    static void Command_FRSH(SKIVMachine& vm);
    static void Command_WDOW(SKIVMachine& vm);

    // Integer functions
    static int IntegerRV_WNDT(SKIVMachine& vm);
    static int IntegerRV_WNDB(SKIVMachine& vm);
    static int IntegerRV_CMRX(SKIVMachine& vm);
    static int IntegerRV_CMRY(SKIVMachine& vm);
    static int IntegerRV_WNDL(SKIVMachine& vm);
    static int IntegerRV_WNDR(SKIVMachine& vm);
    static int IntegerRV_WNDW(SKIVMachine& vm);
    static int IntegerRV_WNDH(SKIVMachine& vm);
    static int IntegerRV_LOFT(SKIVMachine& vm);
    static int IntegerRV_SNAX(SKIVMachine& vm);
    static int IntegerRV_WDOW(SKIVMachine& vm);

    // Agent functions
    static AgentHandle AgentRV_TRCK(SKIVMachine& vm);

    // CMRA, CMRP and CMRT: the camera (null for the main one) goes to the
    // point, its top-left or centre there; a point in no metaroom, or a
    // metaroom the world cannot show, is run error 38.
    static void MoveCamera(int x, int y, int pan, bool centred, Camera* camera);
};

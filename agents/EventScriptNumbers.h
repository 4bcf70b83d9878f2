#pragma once
// The event scripts the engine itself runs, by the number that is the last
// part of a script's classifier. Each number has one name here and nowhere
// else; the "Script Numbers" table tells script authors when each runs.
enum EventScriptNumber : int {
    eventDeactivate = 0,
    eventActivate1 = 1,
    eventActivate2 = 2,
    eventHit = 3,
    eventPickup = 4,
    eventDrop = 5,
    eventCollision = 6,
    eventBump = 7,
    eventTimer = 9,
    eventEat = 12,
    eventStartHoldHands = 13,
    eventStopHoldHands = 14,
    eventFirstAgentDecision = 16,      // "Quiescent on Agents", then one a decision
    eventFirstCreatureDecision = 32,   // "Quiescent on Rudedevav", then one a decision
    eventFirstInvoluntaryAction = 64,  // "Flinch", then one an involuntary action
    eventDie = 72,
    eventRawKeyDown = 73,  // the first input event, then one a type bit
    eventPointerActivate1 = 101,
    eventPointerActivate2 = 102,
    eventPointerDeactivate = 103,
    eventPointerPickup = 104,
    eventPointerDrop = 105,
    eventPointerPortSelect = 110,
    eventPointerPortConnect = 111,
    eventPointerPortDisconnect = 112,
    eventPointerPortCancel = 113,
    eventPointerPortError = 114,
    eventPointerClickedBackground = 116,
    eventPointerActionDispatch = 117,
    eventConnectionBreak = 118,
    eventSelectedCreatureChanged = 120,
    eventVehiclePickup = 121,
    eventVehicleDrop = 122,
    eventWindowResized = 123,
    eventGotCarriedAgent = 124,
    eventLostCarriedAgent = 125,
    eventMakeSpeechBubble = 126,
    eventLifeEvent = 127,
    eventWorldLoaded = 128,
    eventAgentException = 255,
};

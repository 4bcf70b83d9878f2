#pragma once
// The numbers of the messages agents send each other. Each number has one
// name here and nowhere else.

// The messages an agent handles itself, which the "Message Numbers" table
// tells script authors about. The first three are not the numbers of the
// event scripts they run: message 0 runs script 1, 1 runs 2 and 2 runs 0.
enum MessageNumber : int {
    messageActivate1 = 0,
    messageActivate2 = 1,
    messageDeactivate = 2,
    messageHit = 3,
    messagePickup = 4,
    messageDrop = 5,
    messageEat = 12,
    messageHoldHands = 13,
    messageStopHoldingHands = 14,
};

// Messages the engine sends or routes without handling them itself: each
// runs the receiver's event script of the same number, so a number that
// script authors have a script name for goes by that name.
enum ScriptMessageNumber : int {
    messageFirstUI = 90,  // the first that user-interface parts hear as well
    messageUIMouseDown = 92,
    messageLastUI = 100,  // the last that user-interface parts hear as well
    messageConnectionBreak = 118,
    messageCountdownClock = 208,  // to the countdown clock when the time to quit runs out
};

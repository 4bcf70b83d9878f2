#pragma once
// The bits of an agent's attributes (ATTR) and of its creature permissions
// (BHVR), as scripts set them. Each bit has one name here and nowhere else;
// the "Attribute Flags" and "Creature Permissions" tables tell script
// authors what each does.
enum AttributeFlag : int {
    attributeCarryable = 1,
    attributeMouseable = 2,
    attributeActivateable = 4,
    attributeGreedyCabin = 8,
    attributeInvisible = 16,
    attributeFloatable = 32,
    attributeSufferCollisions = 64,
    attributeSufferPhysics = 128,
    attributeCameraShy = 256,
    attributeOpenAirCabin = 512,
};

// What a creature may do to the agent; each bit gates one of its messages.
enum CreaturePermission : int {
    permissionActivate1 = 1,
    permissionActivate2 = 2,
    permissionDeactivate = 4,
    permissionHit = 8,
    permissionEat = 16,
    permissionPickUp = 32,
};

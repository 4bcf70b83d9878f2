#pragma once
// Stand-in: lacks the gallery cache itself (galleries, cloned and creature
// galleries, backgrounds, conversion); it removes leftover creature-gallery
// files, as start-up and shutdown ask.
class SharedGallery {
public:
    // Deletes every file of the Creature Database directory whose name ends
    // in ".creaturegallery".
    static void DeleteCreatureGalleryFiles();
    // Empties the cache, then deletes the creature-gallery files.
    static void CleanUp();
};

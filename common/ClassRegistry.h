#pragma once
// Class name to factory: the archive makes an object of the right class by
// the name it meets in a stream. Every persistent class registers itself from
// a static initialiser of its own source:
//
//   static PersistantObject* MakeRoom() { return new Room; }
//   static int roomRegistration = ClassRegistry::Register("Room", MakeRoom);
#include <string>

class PersistantObject;

class ClassRegistry {
public:
    using Factory = PersistantObject* (*)();

    // Puts a new entry at the head of the list and answers 0. A name
    // registered twice is accepted; the newer entry is found first.
    static int Register(const char* className, Factory factory);

    // A new object from the newest entry whose name equals className exactly
    // (whole text, case-sensitive); null when none matches.
    static PersistantObject* Create(const char* className);
    static PersistantObject* Create(const std::string& className) { return Create(className.c_str()); }
    // The factory Create would use for className; null when none matches.
    // Readers that meet one class many times look it up once.
    static Factory Find(const char* className);

private:
    struct Entry {
        std::string name;
        Factory factory;
        Entry* next;
    };
    struct List {
        Entry* head = nullptr;
        ~List();
    };
    // Made on first use, so registration may run from any static initialiser.
    static List& Entries();
};

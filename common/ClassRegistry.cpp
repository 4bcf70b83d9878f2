/*
 * Keeps class factories in a linked list that grows at the head and is searched from there, so a
 * newer entry hides an older one of the same name.
 */
#include "common/ClassRegistry.h"

#include "common/PersistantObject.h"

ClassRegistry::List::~List() {
    while (head) {
        Entry* next = head->next;
        delete head;
        head = next;
    }
}

ClassRegistry::List& ClassRegistry::Entries() {
    static List list;
    return list;
}

int ClassRegistry::Register(const char* className, Factory factory) {
    List& list = Entries();
    // The name is copied, so the caller's text need not outlive the call; null registers as an
    // empty name.
    list.head = new Entry{className ? className : "", factory, list.head};
    return 0;
}

ClassRegistry::Factory ClassRegistry::Find(const char* className) {
    if (!className)
        return nullptr;
    for (Entry* entry = Entries().head; entry; entry = entry->next) {
        if (entry->name == className)
            return entry->factory;
    }
    return nullptr;
}

PersistantObject* ClassRegistry::Create(const char* className) {
    Factory factory = Find(className);
    return factory ? factory() : nullptr;
}

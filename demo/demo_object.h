#pragma once
// The demo's objects: a zero-filled record whose first field points to a method table of
// its own, both from AllocateMemory. The caller fills the table slot by slot.
#include "runtime/memory.h"

// The record with its empty table, or null (nothing kept) when memory is short.
template <class Object, class Methods>
Object* NewDemoObject() {
    auto* self = static_cast<Object*>(AllocateMemory(sizeof(Object)));
    auto* methods = static_cast<Methods*>(AllocateMemory(sizeof(Methods)));
    if (!self || !methods) {
        FreeMemory(self);
        FreeMemory(methods);
        return nullptr;
    }
    self->methods = methods;
    return self;
}

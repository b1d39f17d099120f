#pragma once
// The demo's objects: a zero-filled record from AllocateMemory whose first field points to the
// method table of its kind. Each kind has one constant table, in slot order, shared by all its
// objects. That is why no object frees its table: the table belongs to no object, lives as long
// as the program, and a record freed early can't pull it away from another of its kind.
#include "runtime/memory.h"

// The record pointing to its kind's table, or null (nothing kept) when memory is short.
template <class Object, class Methods>
Object* NewDemoObject(const Methods& methods) {
    auto* self = static_cast<Object*>(AllocateMemory(sizeof(Object)));
    if (self) self->methods = &methods;
    return self;
}

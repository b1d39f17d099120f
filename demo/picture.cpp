/*
 * A Picture holds at most one sprite at a time. Create, Catch and Load each free the current
 * sprite before making the new one, and answer its handle or 0. Make3D builds a 3D sprite from
 * that sprite. Every drawing method comes from one template that checks the relevant handle first.
 */
#include "demo/picture.h"

#include "demo/demo_object.h"
#include "runtime/memory.h"
#include "runtime/strings.h"
#include "video/sprite.h"
#include "video/sprite3d.h"

namespace {

// Resetting to 0 means a failing Create, Catch or Load leaves an empty picture rather than a freed
// handle.
void FreeOldSprite(Picture* self) {
    if (self->sprite) FreeSprite(self->sprite);
    self->sprite = 0;
}

std::intptr_t Create(Picture* self, std::int32_t width, std::int32_t height, std::int32_t flags) {
    FreeOldSprite(self);
    self->sprite = CreateSprite(DynamicNumber, width, height, std::uint16_t(flags));
    return self->sprite;
}

std::intptr_t Catch(Picture* self, const void* address, std::size_t length, std::int32_t flags) {
    FreeOldSprite(self);
    // Length 0 selects the CatchSprite form that takes no length.
    self->sprite = length ? CatchSprite(DynamicNumber, address, length, std::uint16_t(flags))
                          : CatchSprite(DynamicNumber, address, std::uint16_t(flags));
    return self->sprite;
}

std::intptr_t Load(Picture* self, const char* fileName, std::int32_t flags) {
    // The file name is copied into a run-time string for LoadSprite and freed afterwards. The old
    // sprite goes even if the load fails.
    char* name = nullptr;
    AllocateString(&name, fileName);
    FreeOldSprite(self);
    self->sprite = LoadSprite(DynamicNumber, name, std::uint16_t(flags));
    FreeString(name);
    return self->sprite;
}

// The 3D sprite is not freed here: 3D sprites go all together at shutdown.
std::int32_t Free(Picture* self) {
    FreeOldSprite(self);
    FreeMemory(self);
    return 0;
}

std::intptr_t Make3D(Picture* self) {
    // With no sprite, sprite3D is left untouched and 0 is answered.
    if (!self->sprite) return 0;
    self->sprite3D = CreateSprite3D(DynamicNumber, self->sprite);
    return self->sprite3D;
}

// A drawing method: answers 0 and does nothing while the handle it draws is 0, else forwards
// the call to the run-time and answers 1.
template <std::intptr_t Picture::*handle, auto operation, class... Arguments>
std::int32_t Guarded(Picture* self, Arguments... arguments) {
    // For example, Display on an empty picture answers 0 without calling DisplaySprite.
    if (!(self->*handle)) return 0;
    operation(self->*handle, arguments...);
    return 1;
}

// Each Guarded instance deduces its argument pack from the field's function-pointer type. The 2D
// methods check sprite, and the 3D methods check sprite3D.
constexpr PictureMethods kMethods = {
    .Create = Create,
    .Catch = Catch,
    .Load = Load,
    .Free = Free,
    .SetColorKey = Guarded<&Picture::sprite, TransparentSpriteColor>,
    .Display = Guarded<&Picture::sprite, DisplaySprite>,
    .DisplayTransparent = Guarded<&Picture::sprite, DisplayTransparentSprite>,
    .Clip = Guarded<&Picture::sprite, ClipSprite>,
    .Make3D = Make3D,
    .Display3D = Guarded<&Picture::sprite3D, DisplaySprite3D>,
    .Zoom3D = Guarded<&Picture::sprite3D, ZoomSprite3D>,
    .Rotate3D = Guarded<&Picture::sprite3D, RotateSprite3D>,
};

}  // namespace

Picture* NewPicture() { return NewDemoObject<Picture>(kMethods); }

#include "demo/picture.h"

#include "demo/demo_object.h"
#include "runtime/memory.h"
#include "runtime/strings.h"
#include "video/sprite.h"
#include "video/sprite3d.h"

namespace {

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
    self->sprite = length ? CatchSprite(DynamicNumber, address, length, std::uint16_t(flags))
                          : CatchSprite(DynamicNumber, address, std::uint16_t(flags));
    return self->sprite;
}

std::intptr_t Load(Picture* self, const char* fileName, std::int32_t flags) {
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
    FreeMemory(self->methods);
    FreeMemory(self);
    return 0;
}

std::int32_t SetColorKey(Picture* self, std::uint32_t colour) {
    if (!self->sprite) return 0;
    TransparentSpriteColor(self->sprite, colour);
    return 1;
}

std::int32_t Display(Picture* self, std::int32_t x, std::int32_t y) {
    if (!self->sprite) return 0;
    DisplaySprite(self->sprite, x, y);
    return 1;
}

std::int32_t DisplayTransparent(Picture* self, std::int32_t x, std::int32_t y) {
    if (!self->sprite) return 0;
    DisplayTransparentSprite(self->sprite, x, y);
    return 1;
}

std::int32_t Clip(Picture* self, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    if (!self->sprite) return 0;
    ClipSprite(self->sprite, x, y, width, height);
    return 1;
}

std::intptr_t Make3D(Picture* self) {
    if (!self->sprite) return 0;
    self->sprite3D = CreateSprite3D(DynamicNumber, self->sprite);
    return self->sprite3D;
}

std::int32_t Display3D(Picture* self, std::int32_t x, std::int32_t y, std::int32_t alpha) {
    if (!self->sprite3D) return 0;
    DisplaySprite3D(self->sprite3D, x, y, alpha);
    return 1;
}

std::int32_t Zoom3D(Picture* self, std::int32_t width, std::int32_t height) {
    if (!self->sprite3D) return 0;
    ZoomSprite3D(self->sprite3D, width, height);
    return 1;
}

std::int32_t Rotate3D(Picture* self, std::int32_t angle, std::int32_t mode) {
    if (!self->sprite3D) return 0;
    RotateSprite3D(self->sprite3D, angle, mode);
    return 1;
}

}  // namespace

Picture* NewPicture() {
    Picture* self = NewDemoObject<Picture, PictureMethods>();
    if (!self) return nullptr;
    PictureMethods* methods = self->methods;
    methods->Create = Create;
    methods->Catch = Catch;
    methods->Load = Load;
    methods->Free = Free;
    methods->SetColorKey = SetColorKey;
    methods->Display = Display;
    methods->DisplayTransparent = DisplayTransparent;
    methods->Clip = Clip;
    methods->Make3D = Make3D;
    methods->Display3D = Display3D;
    methods->Zoom3D = Zoom3D;
    methods->Rotate3D = Rotate3D;
    return self;
}

/*
 * Keeps images as records in ImageRegistry, each owning a GDI bitmap, plus one state block that
 * lends at most one image at a time as a drawing output. CreateImage and GrabImage make a bitmap,
 * fill it black and store its record. ImageOutput selects a record's bitmap into a new memory
 * context and lends it, with EndLending as the release that StopDrawing calls. Every path that
 * would free or relend a lent bitmap takes the context back first, stopping any drawing on it.
 */
#include "video/image.h"

#include "runtime/library_state.h"
#include "video/drawing.h"

using namespace platform;

ObjectRegistry* ImageRegistry = nullptr;

namespace {

// A pointer plus 2 + 2 + 1 + 1 bytes, padded to the pointer's alignment: 8 + 6 gives 16, and 4 + 6
// gives 12.
static_assert(sizeof(ImageRecord) ==
              (sizeof(void*) == 8 ? 16 : 12));  // 12 with WebAssembly's 32-bit pointers

// The library's state block: the output lent by ImageOutput and the context made for it.
struct ImageLibraryState {
    HDC lentDC;
    DrawingOutput output;
    HBITMAP lentBitmap;
};
ImageLibraryState* state = nullptr;

ImageRecord* FindImage(ObjectNumber number) {
    if (number < 0) return nullptr;  // -1 and other negative numbers name nothing
    return static_cast<ImageRecord*>(IsObject(ImageRegistry, number));  // a freed handle is checked, not read
}

ImageHandle HandleOf(ObjectNumber number, ImageRecord* record) {
    // For DynamicNumber the caller gets the record's own address; for a numbered object it gets
    // the bitmap.
    return number == DynamicNumber ? reinterpret_cast<ImageHandle>(record)
                                   : reinterpret_cast<ImageHandle>(record->handle);
}

ImageHandle Abandon(ObjectNumber number, ImageRecord* record) {
    // The slot taken by AllocateObject is given back, and 0 is the failure handle.
    AbandonObject(ImageRegistry, number, record);
    return 0;
}

// The release operation of the lent output.
void EndLending() {
    if (!state || !state->lentDC) return;
    // Deleting the context ends its hold on the selected bitmap, so FreeImage can delete that
    // bitmap afterwards.
    DeleteDC(state->lentDC);
    state->lentDC = nullptr;
    state->lentBitmap = nullptr;
}

// Takes the lent context back; drawing still going on there is stopped first, so that its
// release can't later take a context lent to another image.
void TakeBackLending() {
    if (!state || !state->lentDC) return;
    if (CurrentDrawing().dc == state->lentDC) StopDrawing();
    EndLending();
}

HBITMAP MakeBitmap(std::int32_t width, std::int32_t height, bool displayCompatible, std::int32_t depth) {
    // The display context supplies the format for compatible bitmaps and is deleted once the
    // bitmap exists.
    HDC display = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    if (!display) return nullptr;
    HBITMAP bitmap = nullptr;
    if (displayCompatible) {
        bitmap = CreateCompatibleBitmap(display, width, height);
    } else {
        BitmapInfo info{};
        // A positive height makes a bottom-up DIB of the requested depth with no compression. The
        // bits pointer is not kept, because pixels are reached through contexts.
        info.header = BitmapInfoHeader{sizeof(BitmapInfoHeader),
                                       width,
                                       height,
                                       1,
                                       static_cast<std::uint16_t>(depth),
                                       BI_RGB,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0};
        void* bits = nullptr;
        bitmap = CreateDIBSection(display, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    }
    DeleteDC(display);
    return bitmap;
}

void FillBlack(HBITMAP bitmap, std::int32_t width, std::int32_t height) {
    HDC memory = CreateCompatibleDC(nullptr);
    if (!memory) return;  // the bitmap stays as it was made
    SelectObject(memory, bitmap);
    Rect whole{0, 0, width, height};
    FillRect(memory, &whole, GetStockObject(BLACK_BRUSH));
    DeleteDC(memory);
}

bool CopyRectangle(HBITMAP from, HBITMAP to, std::int32_t x, std::int32_t y, std::int32_t width,
                   std::int32_t height) {
    HDC source = CreateCompatibleDC(nullptr);
    HDC destination = CreateCompatibleDC(nullptr);
    // Short-circuiting skips BitBlt when a context or a selection failed. The rectangle at (x, y)
    // in from lands at (0, 0) in to.
    bool copied = source && destination && SelectObject(source, from) && SelectObject(destination, to) &&
                  BitBlt(destination, 0, 0, width, height, source, x, y, SRCCOPY);
    DeleteDC(source);
    DeleteDC(destination);
    return copied;
}

}  // namespace

void InitImages() {
    ImageRegistry =
        NewObjectRegistry(sizeof(ImageRecord), 16, [](ObjectNumber number) { FreeImage(number); });
    state =
        static_cast<ImageLibraryState*>(AllocateLibraryState(sizeof(ImageLibraryState), nullptr, nullptr));
}

void FreeAllImages() {
    // The lent context goes first, so its bitmap is no longer selected when FreeImage deletes it.
    TakeBackLending();
    if (!ImageRegistry) return;
    ResetObjectEnumeration(ImageRegistry);
    ObjectNumber number;
    while (NextObject(ImageRegistry, &number)) FreeImage(number);
}

ImageHandle CreateImage(ObjectNumber number, std::int32_t width, std::int32_t height, std::int32_t depth) {
    if (!ImageRegistry) return 0;
    auto* record = static_cast<ImageRecord*>(AllocateObject(ImageRegistry, number));
    if (!record) return 0;
    // kDisplayDepth asks for the display's format; any other depth makes a DIB section of that
    // depth.
    const bool displayCompatible = depth == kDisplayDepth;
    HBITMAP bitmap = MakeBitmap(width, height, displayCompatible, depth);
    if (!bitmap) return Abandon(number, record);
    FillBlack(bitmap, width, height);
    Bitmap made{};
    // The record takes its size and depth from the bitmap actually made, so a compatible image
    // reports the display's depth.
    GetObject(bitmap, sizeof made, &made);
    const std::uint8_t flags = displayCompatible ? kImageDisplayCompatible : 0;
    *record =
        ImageRecord{bitmap, static_cast<std::int16_t>(made.width), static_cast<std::int16_t>(made.height),
                    static_cast<std::int8_t>(made.bitsPixel), flags};
    return HandleOf(number, record);
}

void FreeImage(ObjectNumber image) {
    ImageRecord* record = FindImage(image);
    if (!record) return;
    if (state && state->lentBitmap == record->handle)
        TakeBackLending();  // a selected bitmap can't be deleted
    // A record may hold an icon instead of a bitmap, and icons need DestroyIcon rather than
    // DeleteObject.
    if (GetObjectType(record->handle) == OBJ_BITMAP)
        DeleteObject(record->handle);
    else
        DestroyIcon(record->handle);
    FreeObjectSlot(ImageRegistry, image);
}

ImageHandle GrabImage(ObjectNumber source, ObjectNumber number, std::int32_t x, std::int32_t y,
                      std::int32_t width, std::int32_t height) {
    const ImageRecord* found = FindImage(source);
    if (!found) return 0;
    const ImageRecord from = *found;  // allocating the new record may move or reuse the source's
    HBITMAP bitmap = MakeBitmap(width, height, from.flags & kImageDisplayCompatible, from.depth);
    if (!bitmap) return 0;
    FillBlack(bitmap, width, height);  // what lies outside the source stays black
    // The target slot is claimed only after the copy succeeds. A failed copy leaves the registry
    // untouched and only deletes the new bitmap.
    auto* record = CopyRectangle(from.handle, bitmap, x, y, width, height)
                       ? static_cast<ImageRecord*>(AllocateObject(ImageRegistry, number))
                       : nullptr;
    if (!record) {
        DeleteObject(bitmap);
        return 0;
    }
    *record = ImageRecord{bitmap, static_cast<std::int16_t>(width), static_cast<std::int16_t>(height),
                          from.depth, from.flags};
    return HandleOf(number, record);
}

DrawingOutput* ImageOutput(ObjectNumber image) {
    // Any earlier lending is taken back, even when this image turns out to be missing.
    TakeBackLending();
    const ImageRecord* record = FindImage(image);
    if (!state || !record) return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return nullptr;
    if (!SelectObject(dc, record->handle)) {
        DeleteDC(dc);
        return nullptr;
    }
    state->lentDC = dc;
    state->lentBitmap = record->handle;
    // The output is of kind image, with EndLending as its release and no lockPixels, so Plot on it
    // goes through SetPixelV. The output lives in the state block until the next ImageOutput call.
    state->output = DrawingOutput{kOutputImage,   nullptr,       dc, EndLending, nullptr, 0, record->width,
                                  record->height, record->depth, 0,  nullptr,    nullptr};
    return &state->output;
}

ImageHandle ImageID(ObjectNumber image) {
    const ImageRecord* record = FindImage(image);
    return record ? reinterpret_cast<ImageHandle>(record->handle) : 0;
}

std::int32_t ImageWidth(ObjectNumber image) {
    const ImageRecord* record = FindImage(image);
    return record ? record->width : 0;
}

std::int32_t ImageHeight(ObjectNumber image) {
    const ImageRecord* record = FindImage(image);
    return record ? record->height : 0;
}

std::int32_t ImageDepth(ObjectNumber image) {
    const ImageRecord* record = FindImage(image);
    return record ? record->depth : 0;
}

/*
 * Keeps one module-wide DrawingState and sends every drawing call to the output it was started on.
 * StartDrawing saves the context's pen and brush and selects black defaults. StopDrawing reselects
 * the saved pen and brush and releases the output according to its kind. On a sprite in a format
 * that WritesDirectly accepts, Plot locks the pixel memory and writes into it directly. The next
 * context operation goes through TakeContext, which unlocks the pixels and reapplies colours,
 * brush and mode to the new context.
 */
#include "video/drawing.h"

#include "platform/display/pixel_format.h"
#include "video/screen.h"

using namespace platform;

namespace {

DrawingState drawing;

bool Drawing() { return drawing.dc != nullptr; }

// Add32(2147483647, 1) gives -2147483648, without signed overflow.
std::int32_t Add32(std::int32_t a, std::int32_t b) {  // wraps like the 32-bit sums it stands for
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

bool WritesDirectly() {
    if (drawing.kind != kOutputSprite) return false;
    std::int32_t f = drawing.pixelFormat;
    return f == kFormatPalette8 || f == kFormat555 || f == kFormat565 || f == kFormatBGRX32;
}

// The pixel value Plot writes for each directly written format, and its size.
std::uint32_t DirectPixel(Colour colour, std::uint32_t* bytes) {
    switch (drawing.pixelFormat) {
        case kFormatPalette8:
            *bytes = 1;
            return colour & 0xFF;
        case kFormat555:
            *bytes = 2;
            // The low byte of colour goes to the top field, so 0x0000FF becomes 31 << 10 = 0x7C00.
            // The top five bits of the middle byte land in bits 5 to 9, and those of the third
            // byte in bits 0 to 4.
            return ((colour & 0xFF) >> 3) << 10 | ((colour & 0xFF00) >> 11) << 5 | (colour >> 19);
        case kFormat565:
            *bytes = 2;
            // Same order, with six bits for the middle byte: 0x0000FF becomes 0xF800, and 0x00FF00
            // becomes 0x07E0.
            return ((colour & 0xF8) << 8) + ((colour & 0xFC00) >> 5) + ((colour & 0xF80000) >> 19);
        default:
            *bytes = 4;
            // The low byte and the third byte swap places: 0x0000FF becomes 0xFF0000.
            return (colour & 0xFF) * 65536 + (colour & 0xFF00) + (colour >> 16);
    }
}

// Frees what drawing holds without a context to restore it on, and goes idle.
void Abort() {
    DeleteObject(drawing.frontBrush);
    drawing.frontBrush = nullptr;
    if (drawing.release) drawing.release();
    drawing.dc = nullptr;
}

// Every context-based operation starts here: a sprite whose pixels are locked is unlocked
// and its new context gets the drawing's state back. False when there is no context.
bool TakeContext() {
    if (!Drawing()) return false;
    if (drawing.kind != kOutputSprite || drawing.access != kAccessLocked) return true;
    drawing.access = kAccessContext;
    drawing.buffer = nullptr;
    // lockPixels gave up the old context, so a new one is needed. If none comes back, drawing ends
    // entirely, and every later call returns 0 until the next StartDrawing.
    drawing.dc = drawing.reacquireDC ? drawing.reacquireDC() : nullptr;
    if (!drawing.dc) {
        Abort();
        return false;
    }
    SetTextColor(drawing.dc, drawing.frontColor);
    SetTextAlign(drawing.dc, TA_UPDATECP);
    SetBkColor(drawing.dc, drawing.backColor);
    // The front brush goes first: the outlined mode replaces it with the hollow brush.
    SelectObject(drawing.dc, drawing.frontBrush);
    if (drawing.mode != 0) DrawingMode(drawing.mode);
    return true;
}

// A pen or brush of its own for a colour other than the front colour, selected until Restore.
struct Temporary {
    HGDIOBJ object = nullptr;
    HGDIOBJ previous = nullptr;
    void Select(HGDIOBJ made) {
        object = made;
        // A null object, from a failed create, leaves the context unchanged and makes Restore do
        // nothing, so the drawing uses the current pen or brush.
        if (object) previous = SelectObject(drawing.dc, object);
    }
    void Restore() {
        if (!object) return;
        SelectObject(drawing.dc, previous);
        DeleteObject(object);
    }
};

}  // namespace

void InitDrawing() {
    // The default pen and brush outlive a restart of the library; everything else starts at zero.
    HPEN pen = GetObjectType(drawing.defaultPen) == OBJ_PEN ? drawing.defaultPen : CreatePen(PS_SOLID, 0, 0);
    HBRUSH brush =
        GetObjectType(drawing.defaultBrush) == OBJ_BRUSH ? drawing.defaultBrush : CreateSolidBrush(0);
    drawing = DrawingState{};
    drawing.defaultPen = pen;
    drawing.defaultBrush = brush;
}

const DrawingState& CurrentDrawing() { return drawing; }

HDC StartDrawing(DrawingOutput* output) {
    StopDrawing();
    if (!output) return nullptr;
    HPEN defaultPen = drawing.defaultPen;
    HBRUSH defaultBrush = drawing.defaultBrush;
    drawing = DrawingState{};
    drawing.defaultPen = defaultPen;
    drawing.defaultBrush = defaultBrush;
    drawing.kind = output->kind;
    drawing.window = output->window;
    drawing.release = output->release;
    // Windows get their own context from GetDC, which StopDrawing later gives back with ReleaseDC;
    // other kinds lend theirs in output->dc.
    drawing.dc = output->kind == kOutputWindow ? GetDC(output->window) : output->dc;
    if (output->kind == kOutputSprite) {
        drawing.buffer = output->buffer;
        drawing.pitch = output->pitch;
        drawing.width = output->width;
        drawing.height = output->height;
        drawing.depth = output->depth;
        drawing.pixelFormat = output->pixelFormat;
        drawing.reacquireDC = output->reacquireDC;
        drawing.lockPixels = output->lockPixels;
    }
    drawing.access = kAccessContext;
    if (drawing.dc) {
        SetTextAlign(drawing.dc, TA_UPDATECP);
        // The replaced pen and brush are kept so StopDrawing can reselect them. frontColor 0 and
        // the black frontBrush start out matching.
        drawing.savedBrush = SelectObject(drawing.dc, drawing.defaultBrush);
        drawing.savedPen = SelectObject(drawing.dc, drawing.defaultPen);
        drawing.frontColor = 0;
        drawing.backColor = 0xFFFFFF;
        drawing.frontBrush = CreateSolidBrush(0);
        SetTextColor(drawing.dc, 0);
    }
    return drawing.dc;
}

void StopDrawing() {
    if (!Drawing()) return;
    // Locked pixels have no context left to restore anything on.
    if (drawing.access != kAccessLocked) {
        SelectObject(drawing.dc, drawing.savedBrush);
        SelectObject(drawing.dc, drawing.savedPen);
    }
    DeleteObject(drawing.frontBrush);
    drawing.frontBrush = nullptr;
    // Window contexts go back through ReleaseDC and lent ones through the output's release; any
    // other kind is deleted here.
    switch (drawing.kind) {
        case kOutputWindow:
            ReleaseDC(drawing.window, drawing.dc);
            break;
        case kOutputImage:
        case kOutputOwnRelease:
        case kOutputSprite:
            if (drawing.release) drawing.release();
            break;
        default:
            DeleteDC(drawing.dc);
            break;
    }
    drawing.dc = nullptr;
    drawing.buffer = nullptr;
    drawing.access = 0;
}

std::int32_t Plot(std::int32_t x, std::int32_t y, Colour colour) {
    if (!Drawing()) return 0;
    if (!WritesDirectly()) return TakeContext() && SetPixelV(drawing.dc, x, y, colour) ? 1 : 0;
    // Bounds are tested before locking, so a point outside the output never locks the pixels.
    if (x < 0 || y < 0 || x >= drawing.width || y >= drawing.height) return 0;
    if (drawing.access == kAccessContext) {
        // Only the first direct Plot after a context operation locks the pixels; later ones reuse
        // buffer and pitch. A failed lock still marks the output Locked with no buffer, so Plots
        // return 0 until a context operation reacquires a context.
        drawing.buffer = drawing.lockPixels ? drawing.lockPixels(&drawing.pitch) : nullptr;
        drawing.access = kAccessLocked;
    }
    if (!drawing.buffer) return 0;  // the pixels could not be locked
    std::uint32_t bytes;
    std::uint32_t pixel = DirectPixel(colour, &bytes);
    // A row starts y * pitch bytes in: at pitch 640 and 2 bytes per pixel, point (3, 2) is at byte
    // 2 * 640 + 6 = 1286.
    WritePixel(drawing.buffer + std::intptr_t(y) * drawing.pitch + std::intptr_t(x) * bytes, bytes, pixel);
    return 1;
}

std::int32_t Line(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, Colour colour) {
    if (!TakeContext()) return 0;
    Temporary pen;
    if (colour != drawing.frontColor) pen.Select(CreatePen(PS_SOLID, 0, colour));
    Point previous{};
    // MoveToEx returns the old position so that it can be put back after LineTo moves it.
    MoveToEx(drawing.dc, x, y, &previous);
    LineTo(drawing.dc, Add32(x, width), Add32(y, height));
    MoveToEx(drawing.dc, previous.x, previous.y, nullptr);
    pen.Restore();
    return 1;
}

std::int32_t Box(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, Colour colour) {
    if (!TakeContext()) return 0;
    // A 1 by 1 box is set as a single pixel in colour, with no pen or brush involved.
    if (width == 1 && height == 1) return SetPixelV(drawing.dc, x, y, colour) ? 1 : 0;
    Temporary pen, brush;
    if (colour != drawing.frontColor) {
        pen.Select(CreatePen(PS_SOLID, 0, colour));
        // In outlined mode the hollow brush stays selected, so only the pen takes the colour.
        if (!(drawing.mode & kDrawOutlined)) brush.Select(CreateSolidBrush(colour));
    }
    Rectangle(drawing.dc, x, y, Add32(x, width), Add32(y, height));
    brush.Restore();
    pen.Restore();
    return 1;
}

std::int32_t DrawImage(std::intptr_t handle, std::int32_t x, std::int32_t y, std::int32_t width,
                       std::int32_t height) {
    if (!TakeContext()) return 0;
    auto* bitmap = reinterpret_cast<HBITMAP>(handle);
    if (GetObjectType(bitmap) != OBJ_BITMAP) {
        return DrawIconEx(drawing.dc, x, y, bitmap, width, height, 0, nullptr, DI_NORMAL) ? 1 : 0;
    }
    HDC memory = CreateCompatibleDC(drawing.dc);
    if (!memory) return 0;
    Bitmap size{};
    GetObject(bitmap, sizeof size, &size);
    std::uint32_t rop = drawing.mode & kDrawInverting ? NOTSRCERASE : SRCCOPY;
    // If either side is 0, both come from the bitmap, so a 0 by 40 request draws the bitmap at its
    // own size.
    if (width == 0 || height == 0) width = size.width, height = size.height;
    bool drawn = false;
    if (SelectObject(memory, bitmap)) {
        if (width == size.width && height == size.height) {
            drawn = BitBlt(drawing.dc, x, y, width, height, memory, 0, 0, rop);
        } else {
            SetStretchBltMode(drawing.dc, HALFTONE);
            drawn = StretchBlt(drawing.dc, x, y, width, height, memory, 0, 0, size.width, size.height, rop);
        }
    }
    DeleteDC(memory);
    return drawn ? 1 : 0;
}

std::int32_t DrawingMode(std::int32_t mode) {
    if (!TakeContext()) return 0;
    drawing.mode = mode;
    // R2_NOT makes pens invert what lies under them instead of drawing their own colour.
    SetROP2(drawing.dc, mode & kDrawInverting ? R2_NOT : R2_COPYPEN);
    SelectObject(drawing.dc, mode & kDrawOutlined ? GetStockObject(NULL_BRUSH) : drawing.frontBrush);
    SetBkMode(drawing.dc, mode & kDrawTransparentText ? TRANSPARENT : OPAQUE);
    return 1;
}

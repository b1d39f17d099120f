#pragma once
// How the SDL host puts a finished frame on its window: through SDL's accelerated renderer
// where there is a GPU, and through the window surface (shared memory on X11) with our own
// scaler where the only renderer is a software one, where GL would cost far more than the
// frame. Either way the picture is scaled with its aspect ratio kept, black bars around it.
#include "platform/host/host.h"

struct SDL_Window;

namespace platform::sdl {

// After the window is made; false (reason in LastError()) when neither way works.
bool OpenPresenter(SDL_Window* window, const DisplayMode& mode);
void ClosePresenter();  // before the window goes
void PresentFrame(const Surface& frame);

// How the last opened presenter presented: "renderer", "window surface", or "" before any.
const char* PresenterKind();

// For comparisons: present through SDL's renderer even when it runs in software.
void AlwaysUseRenderer(bool always);

// True when a GL renderer string names one of Mesa's software rasterisers.
bool NamesSoftwareRenderer(const char* glRenderer);

}  // namespace platform::sdl

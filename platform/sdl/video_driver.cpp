#include "platform/sdl/video_driver.h"

#include <cstring>
#include <initializer_list>

namespace platform::sdl {

bool ShowsPicture(const char* driver, const char* requested) {
    if (!driver) return false;
    if (requested && *requested) return true;  // the user's own choice, whatever it shows
    for (const char* visible : {"x11", "wayland", "kmsdrm"}) {
        if (std::strcmp(driver, visible) == 0) return true;
    }
    return false;
}

}  // namespace platform::sdl

// The SDL2 back end (being written).
#include "platform/display/Display.h"

namespace kit {

std::unique_ptr<Display> make_sdl_display(std::string* reason)
{
    if (reason)
        *reason = "not available yet";
    return nullptr;
}

} // namespace kit

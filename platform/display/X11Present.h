// SPDX-License-Identifier: MIT
// Kit-internal: a window's changed rectangles put on the X server by the
// thread that drew them.
//
// Presented on the main thread, a frame costs that thread a wake-up, and
// SDL's put of a window surface then waits for the server's answer: two
// hand-offs a turn before anything else. Where the display is X11 with
// shared memory, the SDL back end gives a shown window a presenter instead:
// the window's thread copies its changed rectangles into an image in shared
// memory, laid out as the window surface is (the same placement and scaled
// copy, so the same pixels), and puts them over an X connection of the
// kit's own without waiting for an answer. The main thread keeps every
// other present (a new placement, an expose, a drag's picture) and lays the
// whole frame into its surface again before one, since these puts went past
// it. The back end takes the presenter away while it has such work pending,
// so the window's frames come to the main thread again.
//
// Locks: a presenter is used under its window record's lock only; the one
// connection under its own lock, taken after the record's.
#pragma once

#include "platform/display/Display.h"
#include "platform/display/Scaling.h"

#include <SDL2/SDL.h>

#include <memory>

namespace kit {

class X11Presenter : public DirectPresenter {
public:
    // Main thread: a presenter for an SDL window on X11 whose visual takes
    // frame pixels as they are; null when there is none (no shared memory,
    // another display server, another visual).
    static std::unique_ptr<X11Presenter> Create(SDL_Window* window);
    ~X11Presenter() override;

    // Under the record's lock: where the frame goes in a window surface of
    // surfaceWidth × surfaceHeight. False when the image cannot be made;
    // the presenter is then not to be used.
    bool Lay(const FramePlacement& place, int32 surfaceWidth, int32 surfaceHeight);
    bool LaidAs(const FramePlacement& place, int32 surfaceWidth, int32 surfaceHeight) const;

    bool Put(
        const uint32* frame, int32 width, int32 height, const std::vector<BRect>& changed) override;

    struct Image;

private:
    X11Presenter() = default;
    void DropImage();

    unsigned long fWindow = 0; // the X window
    void* fVisual = nullptr;
    int fDepth = 0;
    void* fGc = nullptr;
    std::unique_ptr<Image> fImage;
    FramePlacement fPlace;
    int32 fSurfaceWidth = 0;
    int32 fSurfaceHeight = 0;
};

} // namespace kit

// SPDX-License-Identifier: MIT
#include "platform/display/X11Present.h"

#include "platform/display/ScaledCopy.h"
#include "platform/display/X11Guard.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <dlfcn.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>
#include <mutex>

namespace kit {

namespace {

// Xlib and its shared-memory extension as SDL loaded them; nothing is loaded
// that SDL did not load.
struct Xlib {
    decltype(&XOpenDisplay) openDisplay = nullptr;
    decltype(&XDisplayString) displayString = nullptr;
    decltype(&XGetWindowAttributes) windowAttributes = nullptr;
    decltype(&XCreateGC) createGc = nullptr;
    decltype(&XFreeGC) freeGc = nullptr;
    decltype(&XFlush) flush = nullptr;
    decltype(&XSync) sync = nullptr;
    decltype(&XShmQueryExtension) shmQuery = nullptr;
    decltype(&XShmCreateImage) shmCreateImage = nullptr;
    decltype(&XShmAttach) shmAttach = nullptr;
    decltype(&XShmDetach) shmDetach = nullptr;
    decltype(&XShmPutImage) shmPutImage = nullptr;
    bool ok = false;
};

// A missing library or symbol both end as a null pointer, so the single check behind `ok` covers
// either case.
template <typename F> void find(void* so, const char* name, F* to)
{
    *to = so ? reinterpret_cast<F>(dlsym(so, name)) : nullptr;
}

// The table is filled once, on the first call, and that outcome is kept for the life of the
// process: if either library is not loaded yet at that moment, `ok` stays false afterwards.
const Xlib& xlib()
{
    static Xlib x = [] {
        Xlib l;
        // RTLD_NOLOAD gives a handle only for a library already in the process, null otherwise.
        // The handles are never closed, so the function pointers stay valid.
        void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        void* ext = dlopen("libXext.so.6", RTLD_LAZY | RTLD_NOLOAD);
        find(x11, "XOpenDisplay", &l.openDisplay);
        find(x11, "XDisplayString", &l.displayString);
        find(x11, "XGetWindowAttributes", &l.windowAttributes);
        find(x11, "XCreateGC", &l.createGc);
        find(x11, "XFreeGC", &l.freeGc);
        find(x11, "XFlush", &l.flush);
        find(x11, "XSync", &l.sync);
        find(ext, "XShmQueryExtension", &l.shmQuery);
        find(ext, "XShmCreateImage", &l.shmCreateImage);
        find(ext, "XShmAttach", &l.shmAttach);
        find(ext, "XShmDetach", &l.shmDetach);
        find(ext, "XShmPutImage", &l.shmPutImage);
        l.ok = l.openDisplay && l.displayString && l.windowAttributes && l.createGc && l.freeGc
            && l.flush && l.sync && l.shmQuery && l.shmCreateImage && l.shmAttach && l.shmDetach
            && l.shmPutImage;
        return l;
    }();
    return x;
}

// The kit's own connection, shared by every presenter, opened with the first
// and kept to the end (its errors are dropped: see X11Guard).
struct Connection {
    std::mutex lock;
    ::Display* display = nullptr;
    // Set before the attempt, so a failed opening is remembered and not repeated for each new
    // presenter.
    bool tried = false;
};

Connection& connection()
{
    static Connection c;
    return c;
}

// Under the connection's lock.
::Display* open_connection(::Display* like)
{
    Connection& c = connection();
    if (!c.tried) {
        c.tried = true;
        const Xlib& x = xlib();
        if (x.ok) {
            // The display string of SDL's connection names the same server, so window ids taken
            // from SDL are valid on this one too. `like` matters only on the first call; later
            // calls return the stored connection.
            c.display = x.openDisplay(x.displayString(like));
            if (c.display && !x.shmQuery(c.display))
                c.display = nullptr; // left open: closing it would need Xlib's exit path
            if (c.display)
                x11_drop_errors_of(c.display);
        }
    }
    return c.display;
}

} // namespace

// Filled step by step in Lay and taken down by DropImage, which may meet it half built. A null
// `image`, a null `shm.shmaddr` and a false `attached` each mark a step not reached.
struct X11Presenter::Image {
    XImage* image = nullptr;
    XShmSegmentInfo shm {};
    bool attached = false;
};

std::unique_ptr<X11Presenter> X11Presenter::Create(SDL_Window* window)
{
    if (!window || !xlib().ok)
        return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    const Xlib& x = xlib();
    Connection& c = connection();
    std::lock_guard<std::mutex> lock(c.lock);
    ::Display* dpy = open_connection(info.info.x11.display);
    if (!dpy)
        return nullptr;
    XWindowAttributes a;
    // Errors on this connection are counted, not returned, so a request is judged by comparing the
    // counter before and after it. The connection's lock keeps other presenters' requests out of
    // the interval.
    int errors = x11_errors_of_own_connection();
    if (!x.windowAttributes(dpy, info.info.x11.window, &a) || !a.visual)
        return nullptr;
    // Frame words are 0xAARRGGBB, as a 24-bit true-colour visual takes them.
    if ((a.depth != 24 && a.depth != 32) || a.visual->red_mask != 0xff0000
        || a.visual->green_mask != 0xff00 || a.visual->blue_mask != 0xff
        || x11_errors_of_own_connection() != errors)
        return nullptr;
    auto p = std::unique_ptr<X11Presenter>(new X11Presenter);
    p->fWindow = info.info.x11.window;
    p->fVisual = a.visual;
    p->fDepth = a.depth;
    p->fGc = x.createGc(dpy, p->fWindow, 0, nullptr);
    // XCreateGC does not wait for the server. The sync brings in any error it caused before the
    // counter is compared.
    x.sync(dpy, False);
    if (!p->fGc || x11_errors_of_own_connection() != errors)
        return nullptr;
    return p;
}

X11Presenter::~X11Presenter()
{
    Connection& c = connection();
    std::lock_guard<std::mutex> lock(c.lock);
    DropImage();
    if (fGc && c.display)
        xlib().freeGc(c.display, static_cast<GC>(fGc));
    // Waits until the server has handled this presenter's last requests, so their errors are
    // counted here, under the lock, and not during a later presenter's before-and-after
    // comparison.
    if (c.display)
        xlib().sync(c.display, False);
}

// Under the connection's lock: the server is done with the image first.
void X11Presenter::DropImage()
{
    if (!fImage)
        return;
    ::Display* dpy = connection().display;
    Image& i = *fImage;
    // The detach is only queued by the call; the sync makes sure the server has carried it out
    // before the memory is unmapped below.
    if (i.attached && dpy) {
        xlib().shmDetach(dpy, &i.shm);
        xlib().sync(dpy, False);
    }
    // shmat reports failure as -1, not null; null means that no segment was ever mapped.
    if (i.shm.shmaddr && i.shm.shmaddr != reinterpret_cast<char*>(-1))
        shmdt(i.shm.shmaddr);
    if (i.image) {
        i.image->data = nullptr; // the segment, not Xlib's to free
        // A macro that calls through a pointer in the image itself, which is why the symbol table
        // has no entry for it.
        XDestroyImage(i.image);
    }
    fImage.reset();
    fSurfaceWidth = fSurfaceHeight = 0;
}

// `fPlace` outlives a dropped image, so the test for `fImage` has to come first: without it an old
// placement could match with nothing to draw into.
bool X11Presenter::LaidAs(
    const FramePlacement& place, int32 surfaceWidth, int32 surfaceHeight) const
{
    return fImage && surfaceWidth == fSurfaceWidth && surfaceHeight == fSurfaceHeight
        && place.x == fPlace.x && place.y == fPlace.y && place.width == fPlace.width
        && place.height == fPlace.height && place.frameWidth == fPlace.frameWidth
        && place.frameHeight == fPlace.frameHeight;
}

bool X11Presenter::Lay(const FramePlacement& place, int32 surfaceWidth, int32 surfaceHeight)
{
    if (LaidAs(place, surfaceWidth, surfaceHeight))
        return true;
    const Xlib& x = xlib();
    Connection& c = connection();
    std::lock_guard<std::mutex> lock(c.lock);
    ::Display* dpy = c.display;
    if (!dpy || surfaceWidth <= 0 || surfaceHeight <= 0)
        return false;
    // Only a new surface size needs a new segment. If just the placement changed, say the frame
    // moved within an 800 by 600 surface, the image is kept and only `fPlace` is replaced.
    if (!fImage || surfaceWidth != fSurfaceWidth || surfaceHeight != fSurfaceHeight) {
        DropImage();
        auto image = std::make_unique<Image>();
        image->image = x.shmCreateImage(dpy, static_cast<Visual*>(fVisual), unsigned(fDepth),
            ZPixmap, nullptr, &image->shm, unsigned(surfaceWidth), unsigned(surfaceHeight));
        if (!image->image)
            return false;
        // Owned by the presenter from here, so that each later failure can be undone by DropImage.
        fImage = std::move(image);
        Image& i = *fImage;
        // Put writes whole 32-bit words into the image, so its pixels must have that size and the
        // expected byte order.
        if (i.image->bits_per_pixel != 32 || i.image->byte_order != LSBFirst) {
            DropImage();
            return false;
        }
        // Rows take `bytes_per_line`, which Xlib chooses: 2560 bytes by 480 rows make 1228800.
        // Widening both factors first keeps the product from overflowing an int.
        i.shm.shmid = shmget(
            IPC_PRIVATE, size_t(i.image->bytes_per_line) * size_t(surfaceHeight), IPC_CREAT | 0600);
        if (i.shm.shmid < 0) {
            DropImage();
            return false;
        }
        i.shm.shmaddr = static_cast<char*>(shmat(i.shm.shmid, nullptr, 0));
        if (i.shm.shmaddr == reinterpret_cast<char*>(-1)) {
            // A System V segment outlasts the process unless it is removed, and DropImage only
            // unmaps.
            shmctl(i.shm.shmid, IPC_RMID, nullptr);
            DropImage();
            return false;
        }
        i.image->data = i.shm.shmaddr;
        i.shm.readOnly = False;
        int errors = x11_errors_of_own_connection();
        // A nonzero return says only that the request was sent. A refusal by the server arrives as
        // an error, which the sync collects and the counter shows.
        i.attached = x.shmAttach(dpy, &i.shm) != 0;
        x.sync(dpy, False);
        // Gone with the last detach, whatever happens from here.
        shmctl(i.shm.shmid, IPC_RMID, nullptr);
        if (!i.attached || x11_errors_of_own_connection() != errors) {
            // A server on another machine cannot reach the segment.
            i.attached = false;
            DropImage();
            return false;
        }
        fSurfaceWidth = surfaceWidth;
        fSurfaceHeight = surfaceHeight;
    }
    // Reached only with a usable image, so a failed Lay leaves the earlier placement in place.
    fPlace = place;
    return true;
}

// Returns false, with nothing copied or sent, when no image is laid or the frame's size differs
// from the one the placement was made for.
bool X11Presenter::Put(
    const uint32* frame, int32 width, int32 height, const std::vector<BRect>& changed)
{
    if (!fImage || width != fPlace.frameWidth || height != fPlace.frameHeight)
        return false;
    const Xlib& x = xlib();
    Connection& c = connection();
    std::lock_guard<std::mutex> lock(c.lock);
    if (!c.display)
        return false;
    XImage* image = fImage->image;
    uint32* pixels = reinterpret_cast<uint32*>(image->data);
    for (const BRect& area : changed) {
        // The returned rectangle is in surface pixels. The image covers the whole surface, so the
        // same x and y serve as source and destination of the put.
        PixelRect r = copy_scaled(
            frame, area, fPlace, pixels, image->bytes_per_line, fSurfaceWidth, fSurfaceHeight);
        // An empty result is skipped; a negative size would turn into a huge one in the unsigned
        // casts.
        if (r.w > 0 && r.h > 0)
            x.shmPutImage(c.display, fWindow, static_cast<GC>(fGc), image, r.x, r.y, r.x, r.y,
                unsigned(r.w), unsigned(r.h), False);
    }
    // Sent, not waited for: the next put into the image may overtake this
    // one only with pixels of a later frame, which the later put sends too.
    x.flush(c.display);
    return true;
}

} // namespace kit

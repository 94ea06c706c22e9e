// Add-on images over dlopen. The table maps the kit's small ids to handles;
// ids count up from 1 and are never reused, so a stale id cannot reach a
// library loaded later.
#include "platform/kernel/image.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/stat.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

struct Image {
    void* handle;
    std::string path;
};

struct ImageTable {
    std::mutex lock;
    std::map<image_id, Image> images;
    image_id next = 1;
};

ImageTable& table()
{
    static ImageTable* t = new ImageTable;
    return *t;
}

thread_local std::string tLastError;

} // namespace

image_id load_add_on(const char* path)
{
    if (!path || !*path)
        return B_BAD_VALUE;
    struct stat st;
    if (stat(path, &st) != 0) {
        tLastError = "no such file";
        return B_ENTRY_NOT_FOUND;
    }
    if (!S_ISREG(st.st_mode)) {
        tLastError = "not a regular file";
        return B_ERROR;
    }
    // A bare name would send the loader searching the library path; the
    // file meant is the one in the current folder.
    std::string file = std::strchr(path, '/') ? std::string(path) : std::string("./") + path;
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        tLastError = why ? why : "cannot load";
        return B_ERROR;
    }
    ImageTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    image_id id = t.next++;
    t.images[id] = Image {handle, path};
    return id;
}

status_t unload_add_on(image_id image)
{
    void* handle;
    {
        ImageTable& t = table();
        std::lock_guard<std::mutex> guard(t.lock);
        auto it = t.images.find(image);
        if (it == t.images.end())
            return B_BAD_IMAGE_ID;
        handle = it->second.handle;
        t.images.erase(it);
    }
    // Outside the table's lock: the library's destructors may load add-ons.
    return dlclose(handle) == 0 ? B_OK : B_ERROR;
}

status_t get_image_symbol(image_id image, const char* name, int32 type, void** location)
{
    if (!name || !location)
        return B_BAD_VALUE;
    void* handle;
    {
        ImageTable& t = table();
        std::lock_guard<std::mutex> guard(t.lock);
        auto it = t.images.find(image);
        if (it == t.images.end())
            return B_BAD_IMAGE_ID;
        handle = it->second.handle;
    }
    dlerror();
    void* symbol = dlsym(handle, name);
    if (!symbol || dlerror())
        return B_ENTRY_NOT_FOUND;

    // Only symbols the image defines itself count, of the asked-for kind.
    link_map* own = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &own) != 0 || !own)
        return B_ENTRY_NOT_FOUND;
    Dl_info info;
    void* extra = nullptr;
    if (!dladdr1(symbol, &info, &extra, RTLD_DL_LINKMAP) || extra != own)
        return B_ENTRY_NOT_FOUND;
    void* found = nullptr;
    if (dladdr1(symbol, &info, &found, RTLD_DL_SYMENT) && found) {
        const ElfW(Sym)* entry = static_cast<const ElfW(Sym)*>(found);
        int kind = ELF64_ST_TYPE(entry->st_info);
        bool isText = kind == STT_FUNC || kind == STT_GNU_IFUNC;
        bool isData = kind == STT_OBJECT || kind == STT_COMMON || kind == STT_TLS;
        if (type == B_SYMBOL_TYPE_TEXT && !isText)
            return B_ENTRY_NOT_FOUND;
        if (type == B_SYMBOL_TYPE_DATA && !isData)
            return B_ENTRY_NOT_FOUND;
    }
    *location = symbol;
    return B_OK;
}

const char* image_path(image_id image)
{
    ImageTable& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.images.find(image);
    return it == t.images.end() ? nullptr : it->second.path.c_str();
}

const char* last_add_on_error()
{
    return tLastError.c_str();
}

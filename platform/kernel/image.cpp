// SPDX-License-Identifier: MIT
// Add-on images over dlopen. The table maps the kit's small ids to handles;
// ids count up from 1 and are never reused, so a stale id cannot reach a
// library loaded later.
//
// dlopen maps a library as its program headers describe it and trusts them:
// a file cut short (an interrupted copy) is mapped past its end, and the
// first touch of the missing part ends the process with SIGBUS. So the
// header is read first, and only an ELF shared object of this machine whose
// headers and loadable segments lie inside the file is handed to the loader.
#include "platform/kernel/image.h"

#include "platform/storage/RegularFile.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

bool read_exactly(int fd, void* out, size_t size, off_t at)
{
    return pread(fd, out, size, at) == ssize_t(size);
}

// The machine this process runs as, from its own executable's header.
uint16_t own_machine()
{
    static const uint16_t machine = [] {
        ElfW(Ehdr) header {};
        int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
        bool ok = fd >= 0 && read_exactly(fd, &header, sizeof(header), 0);
        if (fd >= 0)
            close(fd);
        return ok ? header.e_machine : uint16_t(EM_NONE);
    }();
    return machine;
}

// Whether [offset, offset + length) lies inside a file of `size` bytes.
bool inside(uint64_t offset, uint64_t length, uint64_t size)
{
    return offset <= size && length <= size - offset;
}

// Null when the file may be given to dlopen, else why not.
const char* unloadable_reason(const char* path)
{
    int fd = kit::open_regular(path, O_RDONLY);
    if (fd < 0)
        return fd == -EINVAL ? "not a regular file" : "cannot open";
    struct stat st;
    ElfW(Ehdr) header;
    const char* why = nullptr;
    if (fstat(fd, &st) != 0 || !read_exactly(fd, &header, sizeof(header), 0)
        || memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        why = "not an ELF file";
    else if (header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32)
        || header.e_ident[EI_DATA]
            != (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB)
        || header.e_machine != own_machine())
        why = "built for another machine";
    else if (header.e_type != ET_DYN)
        why = "not a shared object";
    else if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0
        || !inside(
            header.e_phoff, uint64_t(header.e_phnum) * sizeof(ElfW(Phdr)), uint64_t(st.st_size)))
        why = "program headers outside the file";
    for (uint16_t i = 0; !why && i < header.e_phnum; i++) {
        ElfW(Phdr) segment;
        if (!read_exactly(
                fd, &segment, sizeof(segment), off_t(header.e_phoff + i * sizeof(segment))))
            why = "program headers outside the file";
        else if ((segment.p_type == PT_LOAD || segment.p_type == PT_DYNAMIC)
            && (!inside(segment.p_offset, segment.p_filesz, uint64_t(st.st_size))
                || segment.p_filesz > segment.p_memsz))
            why = "a segment lies outside the file";
    }
    close(fd);
    return why;
}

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
    if (const char* why = unloadable_reason(file.c_str())) {
        tLastError = why;
        return B_ERROR;
    }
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

namespace {

// The dynamic symbol table of a library file, read with bounds checks on
// every offset: the file is outside input until the loader accepts it.
class SymbolPeek {
public:
    // Never a FIFO or a device: the file is judged before anything else.
    explicit SymbolPeek(const char* path) : fd_(kit::open_regular(path, O_RDONLY)) {}
    ~SymbolPeek()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    SymbolPeek(const SymbolPeek&) = delete;
    SymbolPeek& operator=(const SymbolPeek&) = delete;

    status_t Find(const char* name, int32 type, void* out, size_t size)
    {
        struct stat st;
        if (fd_ < 0 || fstat(fd_, &st) != 0)
            return B_ERROR;
        size_ = uint64_t(st.st_size);
        ElfW(Ehdr) header;
        if (!Read(&header, sizeof(header), 0) || memcmp(header.e_ident, ELFMAG, SELFMAG) != 0
            || header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32)
            || header.e_machine != own_machine() || header.e_type != ET_DYN
            || header.e_shentsize != sizeof(ElfW(Shdr)))
            return B_ERROR;
        ElfW(Shdr) symbols;
        uint16_t index = 0;
        for (; index < header.e_shnum; index++) {
            if (!Section(header, index, &symbols))
                return B_ERROR;
            if (symbols.sh_type == SHT_DYNSYM)
                break;
        }
        if (index == header.e_shnum)
            return B_ENTRY_NOT_FOUND;
        ElfW(Shdr) strings;
        if (symbols.sh_entsize != sizeof(ElfW(Sym)) || !Inside(symbols.sh_offset, symbols.sh_size)
            || !Section(header, uint16_t(symbols.sh_link), &strings)
            || !Inside(strings.sh_offset, strings.sh_size))
            return B_ERROR;
        size_t length = strlen(name);
        uint64_t count = symbols.sh_size / sizeof(ElfW(Sym));
        for (uint64_t i = 0; i < count; i++) {
            ElfW(Sym) symbol;
            if (!Read(&symbol, sizeof(symbol), symbols.sh_offset + i * sizeof(symbol)))
                return B_ERROR;
            if (symbol.st_shndx == SHN_UNDEF || symbol.st_shndx >= header.e_shnum
                || symbol.st_name >= strings.sh_size || strings.sh_size - symbol.st_name <= length)
                continue;
            char found[256];
            size_t compare = std::min(length + 1, sizeof(found));
            if (!Read(found, compare, strings.sh_offset + symbol.st_name)
                || memcmp(found, name, compare) != 0)
                continue;
            int kind = ELF64_ST_TYPE(symbol.st_info);
            bool isText = kind == STT_FUNC || kind == STT_GNU_IFUNC;
            bool isData = kind == STT_OBJECT || kind == STT_COMMON;
            if ((type == B_SYMBOL_TYPE_TEXT && !isText) || (type == B_SYMBOL_TYPE_DATA && !isData))
                return B_ENTRY_NOT_FOUND;
            return out ? Value(header, symbol, out, size) : B_OK;
        }
        return B_ENTRY_NOT_FOUND;
    }

private:
    bool Inside(uint64_t offset, uint64_t length) const { return inside(offset, length, size_); }
    bool Read(void* out, size_t length, uint64_t at) const
    {
        return Inside(at, length) && read_exactly(fd_, out, length, off_t(at));
    }
    bool Section(const ElfW(Ehdr) & header, uint16_t index, ElfW(Shdr) * out) const
    {
        return index < header.e_shnum
            && Read(out, sizeof(*out), header.e_shoff + uint64_t(index) * sizeof(*out));
    }
    // A data symbol's bytes as the file holds them; zeros for one in .bss.
    status_t Value(const ElfW(Ehdr) & header, const ElfW(Sym) & symbol, void* out, size_t size)
    {
        ElfW(Shdr) home;
        if (symbol.st_size < size || !Section(header, symbol.st_shndx, &home))
            return B_ENTRY_NOT_FOUND;
        if (symbol.st_value < home.sh_addr || symbol.st_value - home.sh_addr > home.sh_size
            || home.sh_size - (symbol.st_value - home.sh_addr) < size)
            return B_ERROR;
        if (home.sh_type == SHT_NOBITS) {
            memset(out, 0, size);
            return B_OK;
        }
        return Read(out, size, home.sh_offset + (symbol.st_value - home.sh_addr)) ? B_OK : B_ERROR;
    }

    int fd_;
    uint64_t size_ = 0;
};

} // namespace

status_t peek_add_on_symbol(const char* path, const char* name, int32 type, void* out, size_t size)
{
    if (!path || !*path || !name || !*name || (size > 0 && !out))
        return B_BAD_VALUE;
    return SymbolPeek(path).Find(name, type, out, size);
}

// SPDX-License-Identifier: MIT
#include "game/replay/Recording.h"

#include "game/DungeonKind.h"

#include "addons/AddonLoader.h"
#include "dungeon/Dungeon.h"
#include "game/Game.h"
#include "game/MainWindowSave.h"
#include "game/SaveWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace replay {

namespace {

void put32(bytes& out, uint32 v)
{
    for (int i = 0; i < 4; i++)
        out.push_back(uint8(v >> (8 * i)));
}
void put64(bytes& out, uint64 v)
{
    put32(out, uint32(v));
    put32(out, uint32(v >> 32));
}
void put_string(bytes& out, const std::string& s)
{
    put32(out, uint32(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

// Reads little-endian fields, and remembers a read past the end.
struct cursor {
    const uint8* at;
    size_t left;
    bool bad = false;

    bool take(void* to, size_t n)
    {
        if (bad || n > left) {
            bad = true;
            return false;
        }
        memcpy(to, at, n);
        at += n;
        left -= n;
        return true;
    }
    uint32 u32()
    {
        uint8 b[4] = {};
        take(b, 4);
        return uint32(b[0]) | uint32(b[1]) << 8 | uint32(b[2]) << 16 | uint32(b[3]) << 24;
    }
    uint64 u64()
    {
        uint64 low = u32();
        return low | uint64(u32()) << 32;
    }
    std::string str(size_t limit = 4096)
    {
        uint32 n = u32();
        if (n > limit || n > left) {
            bad = true;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(at), n);
        at += n;
        left -= n;
        return s;
    }
};

// Section writes gather here; the sets and the levels print their counts on
// standard output, which a keyframe must not fill.
class QuietStdout {
public:
    QuietStdout()
    {
        fflush(stdout);
        saved = dup(1);
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved >= 0 && null >= 0)
            dup2(null, 1);
        if (null >= 0)
            close(null);
    }
    ~QuietStdout()
    {
        fflush(stdout);
        if (saved >= 0) {
            dup2(saved, 1);
            close(saved);
        }
    }

private:
    int saved = -1;
};

std::string& plugin_folder_override()
{
    static std::string folder;
    return folder;
}

} // namespace

// What a section's changes are taken against: the old bytes from the start,
// and its last `suffix` bytes at the end of the new size.
bytes base_of(const bytes& old, size_t size, size_t suffix)
{
    bytes base(size, 0);
    suffix = std::min({suffix, size, old.size()});
    std::copy(old.begin(), old.begin() + long(std::min(old.size(), size - suffix)), base.begin());
    std::copy(old.end() - long(suffix), old.end(), base.end() - long(suffix));
    return base;
}

uint64 hash64(const void* data, size_t size, uint64 hash)
{
    const uint8* p = static_cast<const uint8*>(data);
    for (size_t i = 0; i < size; i++)
        hash = (hash ^ p[i]) * 0x100000001b3ull;
    return hash;
}

uint32 hash32(const void* data, size_t size, uint32 hash)
{
    const uint8* p = static_cast<const uint8*>(data);
    for (size_t i = 0; i < size; i++)
        hash = (hash ^ p[i]) * 0x01000193u;
    return hash;
}

// glibc keeps the generator's position in the first word of its table when
// it switches tables: switching to a scratch table and back reads or writes
// the whole state without drawing.
rng_state capture_rng()
{
    static char scratch[128];
    rng_state state;
    char* running = initstate(1, scratch, sizeof scratch);
    memcpy(state.words, running, sizeof state.words);
    setstate(running);
    return state;
}

void restore_rng(const rng_state& state)
{
    static char scratch[128];
    char* running = initstate(1, scratch, sizeof scratch);
    memcpy(running, state.words, sizeof state.words);
    setstate(running);
}

bool capture_state(Game& game, sections* out, const std::vector<bool>* which)
{
    QuietStdout quiet;
    out->assign(size_t(game.level_count()) + 1, bytes());
    bool ok = true;
    for (size_t i = 0; i < out->size(); i++) {
        if (which != nullptr && i < which->size() && !(*which)[i] && i != 0)
            continue;
        bytes& to = (*out)[i];
        BufferedFile file([&to](const void* data, size_t size) -> ssize_t {
            const uint8* p = static_cast<const uint8*>(data);
            to.insert(to.end(), p, p + size);
            return ssize_t(size);
        });
        if (i == 0) {
            save_header h = make_save_header(game.level_count(), game.current_level);
            ok = ok && file.Write(&h, sizeof h) == ssize_t(sizeof h);
            ok = ok && game.creatures.Save(&file) == B_OK;
            ok = ok && game.objects.Save(&file) == B_OK;
        } else {
            ok = ok && game.levels[i - 1].Save(&file) == record_ok;
        }
        ok = file.Flush() && ok;
    }
    return ok;
}

uint64 state_hash(const sections& state)
{
    uint64 h = 0xcbf29ce484222325ull;
    for (const bytes& s : state)
        h = hash64(s.data(), s.size(), h);
    return h;
}

std::string plugin_folder()
{
    if (!plugin_folder_override().empty())
        return plugin_folder_override();
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return "add-ons";
    path[n] = '\0';
    std::string exe(path);
    return exe.substr(0, exe.rfind('/')) + "/add-ons";
}

std::vector<std::string> plugin_folders()
{
    if (!plugin_folder_override().empty())
        return {plugin_folder_override()};
    return addon_folders();
}

std::vector<plugin_stamp> loaded_plugin_stamps()
{
    std::vector<plugin_stamp> all;
    for (const std::string& folder : plugin_folders())
        for (plugin_stamp& s : plugin_stamps(folder))
            all.push_back(std::move(s));
    return all;
}

std::vector<plugin_stamp> extended_plugin_stamps()
{
    std::vector<plugin_stamp> found = plugin_stamps(extended_addon_folder());
    for (plugin_stamp& s : found)
        s.file = "extended/" + s.file;
    return found;
}

bool lists_extended(const header& h)
{
    return std::any_of(h.plugins.begin(), h.plugins.end(),
        [](const plugin_stamp& s) { return s.file.rfind("extended/", 0) == 0; });
}

void set_plugin_folder(const std::string& folder)
{
    plugin_folder_override() = folder;
}

std::vector<plugin_stamp> plugin_stamps(const std::string& folder)
{
    std::vector<plugin_stamp> found;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return found;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.size() < 4 || name.compare(name.size() - 3, 3, ".so") != 0)
            continue;
        std::string path = folder + "/" + name;
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat st;
        if (fd < 0)
            continue;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            close(fd);
            continue;
        }
        plugin_stamp stamp;
        stamp.file = name;
        stamp.stamp = int64(st.st_mtime);
        uint64 h = 0xcbf29ce484222325ull;
        uint8 buffer[1 << 16];
        ssize_t got;
        while ((got = read(fd, buffer, sizeof buffer)) > 0)
            h = hash64(buffer, size_t(got), h);
        close(fd);
        stamp.hash = h;
        found.push_back(stamp);
    }
    closedir(dir);
    std::sort(found.begin(), found.end(),
        [](const plugin_stamp& a, const plugin_stamp& b) { return a.file < b.file; });
    return found;
}

void Writer::Record(record_kind kind, const bytes& payload)
{
    out.push_back(kind);
    put32(out, uint32(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    uint32 check = hash32(&kind, 1);
    check = hash32(payload.data(), payload.size(), check);
    put32(out, check);
}

void Writer::Header(const header& h)
{
    bytes p;
    p.insert(p.end(), kMagic, kMagic + sizeof kMagic);
    put32(p, h.format);
    put_string(p, h.program);
    put32(p, uint32(h.plugins.size()));
    for (const plugin_stamp& s : h.plugins) {
        put_string(p, s.file);
        put64(p, uint64(s.stamp));
        put64(p, s.hash);
    }
    put32(p, h.seed);
    p.push_back(h.seed_known ? 1 : 0);
    put32(p, uint32(h.levels));
    put_string(p, h.player_class);
    put_string(p, h.name);
    Record(kind_header, p);
}

void Writer::Keyframe(int32 turn, int32 level, const rng_state& rng, const sections& before,
    const sections& now, const std::vector<bool>& which)
{
    bytes p;
    put32(p, uint32(level));
    p.insert(p.end(), rng.words, rng.words + sizeof rng.words);
    put32(p, uint32(now.size()));
    size_t countAt = p.size();
    put32(p, 0);
    uint32 changed = 0;
    for (size_t i = 0; i < now.size(); i++) {
        if (i != 0 && (i >= which.size() || !which[i]))
            continue;
        static const bytes none;
        const bytes& old = i < before.size() ? before[i] : none;
        const bytes& is = now[i];
        if (old == is)
            continue;
        // A creature or item gone from its set moves every record after it:
        // the common end is compared from the end.
        size_t suffix = 0;
        while (suffix < old.size() && suffix < is.size()
            && old[old.size() - 1 - suffix] == is[is.size() - 1 - suffix])
            suffix++;
        const bytes was = base_of(old, is.size(), suffix);
        changed++;
        put32(p, uint32(i));
        put32(p, uint32(is.size()));
        put32(p, uint32(suffix));
        size_t runsAt = p.size();
        put32(p, 0);
        uint32 runs = 0;
        size_t k = 0;
        const size_t common = std::min(was.size(), is.size());
        while (k < is.size()) {
            if (k < common && was[k] == is[k]) {
                k++;
                continue;
            }
            // A run goes on over short stretches of equal bytes: a run's
            // framing costs eight.
            size_t end = k + 1, same = 0;
            while (end < is.size() && same < 8) {
                same = end < common && was[end] == is[end] ? same + 1 : 0;
                end++;
            }
            end -= same;
            put32(p, uint32(k));
            put32(p, uint32(end - k));
            p.insert(p.end(), is.begin() + long(k), is.begin() + long(end));
            runs++;
            k = end;
        }
        memcpy(&p[runsAt], &runs, 4);
    }
    memcpy(&p[countAt], &changed, 4);
    // Levels are mostly rock and their changes flags: deflate takes a whole
    // level to a few kilobytes.
    uLongf packed = compressBound(uLong(p.size()));
    bytes z;
    put32(z, uint32(turn));
    put32(z, uint32(p.size()));
    const size_t at = z.size();
    z.resize(at + packed);
    if (compress2(z.data() + at, &packed, p.data(), uLong(p.size()), 1) != Z_OK)
        packed = 0;
    z.resize(at + packed);
    Record(kind_keyframe, z);
}

void Writer::Event(record_kind kind, int32 turn, const void* payload, size_t size)
{
    bytes p;
    put32(p, uint32(turn));
    const uint8* from = static_cast<const uint8*>(payload);
    p.insert(p.end(), from, from + size);
    Record(kind, p);
}

void Writer::End(int32 turn, end_reason why, uint64 hash)
{
    bytes p;
    put32(p, uint32(turn));
    p.push_back(why);
    put64(p, hash);
    Record(kind_end, p);
}

bool parse_keyframe(const record& r, keyframe* k)
{
    cursor z {r.payload.data(), r.payload.size()};
    uint32 rawSize = z.u32();
    if (z.bad || rawSize > kMaxRecord || rawSize < 8 + sizeof k->rng.words)
        return false;
    bytes raw(rawSize);
    uLongf got = rawSize;
    if (uncompress(raw.data(), &got, z.at, uLong(z.left)) != Z_OK || got != rawSize)
        return false;
    cursor c {raw.data(), raw.size()};
    k->turn = r.turn;
    k->level = int32(c.u32());
    c.take(k->rng.words, sizeof k->rng.words);
    k->count = c.u32();
    uint32 changed = c.u32();
    if (c.bad || k->count == 0 || k->count > kMaxSections || changed > k->count)
        return false;
    k->changed.clear();
    for (uint32 i = 0; i < changed && !c.bad; i++) {
        keyframe::section s;
        s.index = c.u32();
        s.size = c.u32();
        s.suffix = c.u32();
        uint32 runs = c.u32();
        if (c.bad || s.index >= k->count || s.size > kMaxRecord || s.suffix > s.size
            || runs > c.left / 8)
            return false;
        for (uint32 j = 0; j < runs; j++) {
            keyframe::run run;
            run.offset = c.u32();
            uint32 n = c.u32();
            if (c.bad || n > c.left || uint64(run.offset) + n > s.size)
                return false;
            run.data.assign(c.at, c.at + n);
            c.at += n;
            c.left -= n;
            s.runs.push_back(std::move(run));
        }
        k->changed.push_back(std::move(s));
    }
    return !c.bad && c.left == 0;
}

bool apply_keyframe(const keyframe& k, sections* state)
{
    if (state->size() != k.count)
        state->resize(k.count);
    for (const keyframe::section& s : k.changed) {
        bytes& b = (*state)[s.index];
        b = base_of(b, s.size, s.suffix);
        for (const keyframe::run& run : s.runs)
            std::copy(run.data.begin(), run.data.end(), b.begin() + long(run.offset));
    }
    return true;
}

reading read_recording(const uint8* data, size_t size)
{
    reading result;
    cursor file {data, size};
    bool first = true;
    while (file.left > 0) {
        const size_t offset = size - file.left;
        uint8 kind = 0;
        file.take(&kind, 1);
        uint32 length = file.u32();
        if (file.bad || length > kMaxRecord || length > file.left || file.left - length < 4) {
            result.damage = "it is cut short";
            result.damage_offset = offset;
            break;
        }
        const uint8* payload = file.at;
        file.at += length;
        file.left -= length;
        uint32 check = file.u32();
        uint32 expected = hash32(payload, length, hash32(&kind, 1));
        if (check != expected) {
            result.damage = "it is damaged";
            result.damage_offset = offset;
            break;
        }
        if (first) {
            first = false;
            cursor c {payload, length};
            char magic[8] = {};
            c.take(magic, 8);
            if (kind != kind_header || c.bad || memcmp(magic, kMagic, 8) != 0) {
                result.refused = "not a Drekmor recording";
                return result;
            }
            header& h = result.head;
            h.format = c.u32();
            if (!c.bad && h.format > kFormatVersion) {
                result.refused = "made by a newer version";
                return result;
            }
            h.program = c.str();
            uint32 count = c.u32();
            if (count > 64)
                c.bad = true;
            for (uint32 i = 0; i < count && !c.bad; i++) {
                plugin_stamp s;
                s.file = c.str();
                s.stamp = int64(c.u64());
                s.hash = c.u64();
                h.plugins.push_back(s);
            }
            h.seed = c.u32();
            uint8 known = 0;
            c.take(&known, 1);
            h.seed_known = known != 0;
            h.levels = int32(c.u32());
            h.player_class = c.str();
            h.name = c.str();
            if (c.bad || c.left != 0 || h.levels < 1 || h.levels > 19) {
                result.refused = "its header is damaged";
                return result;
            }
            continue;
        }
        record r;
        r.kind = record_kind(kind);
        cursor c {payload, length};
        r.turn = int32(c.u32());
        if (c.bad || r.turn < 0) {
            result.damage = "it is damaged";
            result.damage_offset = offset;
            break;
        }
        r.payload.assign(c.at, c.at + c.left);
        result.records.push_back(std::move(r));
    }
    if (first && result.refused.empty())
        result.refused = result.damage.empty() ? "the file is empty" : "not a Drekmor recording";
    return result;
}

bool read_file(const std::string& path, bytes* out, std::string* why)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *why = strerror(errno);
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        *why = "not a regular file";
        return false;
    }
    if (size_t(st.st_size) > kMaxFile) {
        close(fd);
        *why = "too large for a recording";
        return false;
    }
    out->resize(size_t(st.st_size));
    size_t got = 0;
    while (got < out->size()) {
        ssize_t n = read(fd, out->data() + got, out->size() - got);
        if (n <= 0)
            break;
        got += size_t(n);
    }
    close(fd);
    out->resize(got);
    return true;
}

std::string refusal(const header& h, const std::vector<plugin_stamp>& loaded)
{
    if (h.format > kFormatVersion)
        return "made by a newer version";
    auto plain = [](const std::string& file) {
        std::string name = file;
        if (name.rfind("lib", 0) == 0)
            name = name.substr(3);
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0)
            name.resize(name.size() - 3);
        return name;
    };
    for (const plugin_stamp& made : h.plugins) {
        auto it = std::find_if(loaded.begin(), loaded.end(),
            [&](const plugin_stamp& s) { return s.file == made.file; });
        if (it == loaded.end())
            return "made with " + plain(made.file) + ", which is not here";
        if (it->hash != made.hash)
            return "made with " + plain(made.file) + " of another build";
    }
    for (const plugin_stamp& s : loaded) {
        bool known = std::any_of(h.plugins.begin(), h.plugins.end(),
            [&](const plugin_stamp& made) { return made.file == s.file; });
        if (!known)
            return "made without " + plain(s.file);
    }
    return {};
}

} // namespace replay

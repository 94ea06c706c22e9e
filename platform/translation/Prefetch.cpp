// SPDX-License-Identifier: MIT
#include "platform/translation/Prefetch.h"

#include "platform/interface/Bitmap.h"
#include "platform/translation/TranslationUtils.h"

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace kit {

namespace {

struct Entry {
    bool done = false;
    std::unique_ptr<BBitmap> bitmap;
};

// The state shared by the starting thread, the worker, its decoders and the takers. lock guards
// entries; decoders is touched by the worker alone and needs no lock.
struct Prefetch {
    std::mutex lock;
    std::condition_variable decoded;
    std::map<std::string, Entry> entries; // by absolute path, until taken
    std::thread worker;
    // One a picture beside the worker: the largest alone takes as long as
    // the rest together.
    std::vector<std::thread> decoders;
    // Whether any entry is left: GetBitmapFile asks this before anything else.
    std::atomic<bool> pending {false};

    // An exit() during start-up must not find the thread running.
    ~Prefetch()
    {
        // Joining the worker is enough, since it joins its decoders before it ends.
        if (worker.joinable())
            worker.join();
    }

    void Decode(const std::string& path)
    {
        // Decoding runs without the lock, so pictures decode side by side and takers can look up
        // others meanwhile.
        std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmapFile(path.c_str()));
        std::lock_guard<std::mutex> hold(lock);
        auto it = entries.find(path);
        // The entry may be gone or already done, as when a path was listed twice; this bitmap is
        // then freed on return. A failed decode still sets done with a null bitmap, or its taker
        // would wait for ever.
        if (it != entries.end() && !it->second.done) {
            it->second.bitmap = std::move(bitmap);
            it->second.done = true;
        }
        decoded.notify_all();
    }
};

// Set in the worker: its own reads go to the files, never to its entries.
thread_local bool tIsWorker = false;

Prefetch& prefetch()
{
    static Prefetch p;
    return p;
}

// Joins the text without tidying it: in /home/u, "a.png" gives "/home/u/a.png" but "./a.png" gives
// "/home/u/./a.png", which is a different key.
std::string absolute(const char* path)
{
    if (path[0] == '/')
        return path;
    char* here = getcwd(nullptr, 0);
    if (!here)
        return std::string();
    std::string out = std::string(here) + "/" + path;
    free(here);
    return out;
}

} // namespace

void start_prefetch(
    std::vector<std::string> paths, std::function<void()> first, std::function<void()> after)
{
    // Ends the round before: assigning to a std::thread that is still joinable would terminate the
    // program.
    finish_prefetch();
    Prefetch& p = prefetch();
    {
        // Entries exist before the worker starts, so a take that comes early waits for the decode
        // instead of missing it.
        std::lock_guard<std::mutex> lock(p.lock);
        for (const std::string& path : paths)
            p.entries[path];
        p.pending = !p.entries.empty();
    }
    p.worker = std::thread(
        [paths = std::move(paths), first = std::move(first), after = std::move(after)] {
            tIsWorker = true;
            Prefetch& q = prefetch();
            std::vector<std::string> left;
            for (const std::string& path : paths) {
                try {
                    q.decoders.emplace_back([path] {
                        // The flag is per thread, so each decoder sets its own. Without it,
                        // GetBitmapFile in Decode could wait on the very entry this thread has to
                        // fill.
                        tIsWorker = true;
                        prefetch().Decode(path);
                    });
                } catch (const std::system_error&) {
                    left.push_back(path); // no thread for it: decoded here
                }
            }
            // Runs on the worker while the decoders are busy; paths that got no thread wait until
            // it returns.
            if (first)
                first();
            for (const std::string& path : left)
                q.Decode(path);
            for (std::thread& decoder : q.decoders)
                decoder.join();
            q.decoders.clear();
            if (after)
                after();
        });
}

// Waits for the whole round, then frees the bitmaps nobody took. It must not be called from first
// or after, which run on the thread joined here.
void finish_prefetch()
{
    Prefetch& p = prefetch();
    if (p.worker.joinable())
        p.worker.join();
    std::lock_guard<std::mutex> lock(p.lock);
    p.entries.clear();
    p.pending = false;
}

BBitmap* take_prefetched(const char* path)
{
    Prefetch& p = prefetch();
    if (!p.pending.load() || !path || !*path)
        return nullptr;
    if (tIsWorker)
        return nullptr;
    std::string key = absolute(path);
    std::unique_lock<std::mutex> lock(p.lock);
    auto it = p.entries.find(key);
    if (it == p.entries.end())
        return nullptr;
    // The wait releases the lock, which Decode needs to store its result.
    p.decoded.wait(lock, [&] { return it->second.done; });
    // The caller now owns the bitmap. The entry goes with it, so a second take of the same path
    // answers null.
    BBitmap* bitmap = it->second.bitmap.release();
    p.entries.erase(it);
    p.pending = !p.entries.empty();
    return bitmap;
}

} // namespace kit

#include "addons/AddonLoader.h"

#include "addons/CreatureAddon.h"
#include "platform/app/Application.h"
#include "platform/kernel/AppPath.h"
#include "platform/kernel/image.h"
#include "platform/storage/Directory.h"
#include "platform/storage/Entry.h"
#include "platform/storage/Path.h"

#include <cstring>

void addon_folder(char* out, size_t size)
{
    if (!out || size == 0)
        return;
    out[0] = '\0';
    char folder[4096] = {};
    bool found = false;
    if (be_app) {
        app_info info;
        BEntry entry;
        BPath path;
        BPath parent;
        if (be_app->GetAppInfo(&info) == B_OK && entry.SetTo(&info.ref) == B_OK
            && entry.GetPath(&path) == B_OK && path.GetParent(&parent) == B_OK && parent.Path()) {
            strncpy(folder, parent.Path(), sizeof(folder) - 1);
            found = true;
        }
    }
    if (!found && get_app_directory(folder, sizeof(folder)) != B_OK)
        return;
    size_t length = strlen(folder);
    const char* separator = (length > 0 && folder[length - 1] == '/') ? "" : "/";
    snprintf(out, size, "%s%sadd-ons", folder, separator);
}

void scan_addons(
    const char* folder, const char* symbol, const std::function<void(image_id, void*)>& found)
{
    if (!folder || !folder[0])
        return;
    BDirectory directory(folder);
    if (directory.InitCheck() != B_OK)
        return;
    BEntry entry;
    while (directory.GetNextEntry(&entry, true) == B_OK && entry.InitCheck() == B_OK) {
        BPath path;
        if (entry.GetPath(&path) != B_OK || !path.Path())
            continue;
        image_id image = load_add_on(path.Path());
        if (image < 0)
            continue;
        void* entryPoint = nullptr;
        if (get_image_symbol(image, symbol, B_SYMBOL_TYPE_TEXT, &entryPoint) != B_OK
            || !entryPoint) {
            unload_add_on(image);
            continue;
        }
        found(image, entryPoint);
    }
}

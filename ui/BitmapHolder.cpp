// SPDX-License-Identifier: MIT
#include "ui/BitmapHolder.h"

#include "addons/AddonLoader.h"
#include "platform/interface/Bitmap.h"
#include "platform/translation/TranslationUtils.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The pictures of the user's plug-ins lie in the user's folder under the
// same names: "add-ons/gfx/…" beside the program, else "…/drekmor/add-ons/gfx/…".
BBitmap* user_addon_bitmap(const char* name)
{
    constexpr char kPrefix[] = "add-ons/";
    if (strncmp(name, kPrefix, sizeof(kPrefix) - 1) != 0 || strstr(name, ".."))
        return nullptr;
    char folder[4096];
    user_addon_folder(folder, sizeof(folder));
    if (!folder[0])
        return nullptr;
    std::string path = std::string(folder) + "/" + (name + sizeof(kPrefix) - 1);
    return BTranslationUtils::GetBitmapFile(path.c_str(), nullptr);
}

} // namespace

BitmapHolder::~BitmapHolder()
{
    delete bitmap;
}

int BitmapHolder::Load()
{
    delete bitmap;
    bitmap = BTranslationUtils::GetBitmapFile(name.String(), nullptr);
    if (!bitmap)
        bitmap = user_addon_bitmap(name.String());
    if (!bitmap) {
        printf("load bitmap fail: %s\n", name.String());
        return -1;
    }
    printf("loaded bitmap: %s\n", name.String());
    return 0;
}

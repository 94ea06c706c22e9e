#include "ui/BitmapHolder.h"

#include "platform/interface/Bitmap.h"
#include "platform/translation/TranslationUtils.h"

#include <cstdio>

BitmapHolder::~BitmapHolder()
{
    delete bitmap;
}

int BitmapHolder::Load()
{
    delete bitmap;
    bitmap = BTranslationUtils::GetBitmapFile(name.String(), nullptr);
    if (!bitmap) {
        printf("load bitmap fail: %s\n", name.String());
        return -1;
    }
    printf("loaded bitmap: %s\n", name.String());
    return 0;
}

// Picture files as the bitmap cache hands them to the decoder.
#include "platform/interface/Bitmap.h"
#include "platform/translation/TranslationUtils.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    delete BTranslationUtils::GetBitmapFromMemory(data, size);
    return 0;
}

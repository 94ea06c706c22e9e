// SPDX-License-Identifier: MIT
// Picture files as the bitmap cache hands them to the decoder: the input as
// it is, then once more with every chunk's checksum made right, so that
// mutations get past the checksums into the chunk readers.
#include "platform/interface/Bitmap.h"
#include "platform/translation/TranslationUtils.h"

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace {

uint32_t be32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The chunks after the 8-byte signature, as far as they lie inside the input.
void fix_checksums(std::vector<uint8_t>& png)
{
    for (size_t at = 8; png.size() >= at + 12;) {
        size_t length = be32(&png[at]);
        if (length > png.size() - at - 12)
            return;
        uint32_t crc = uint32_t(crc32(0, &png[at + 4], uInt(length + 4)));
        uint8_t* out = &png[at + 8 + length];
        out[0] = uint8_t(crc >> 24);
        out[1] = uint8_t(crc >> 16);
        out[2] = uint8_t(crc >> 8);
        out[3] = uint8_t(crc);
        at += 12 + length;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    delete BTranslationUtils::GetBitmapFromMemory(data, size);
    std::vector<uint8_t> fixed(data, data + size);
    fix_checksums(fixed);
    delete BTranslationUtils::GetBitmapFromMemory(fixed.data(), fixed.size());
    return 0;
}

// Message items read back from raw bytes, as a message from a file panel or
// a drag is read: the input is a run of items, each a type selector, a name
// selector, a length and that many bytes, and every typed accessor then reads
// every item (entry_refs are unflattened from their bytes).
#include "platform/app/Message.h"
#include "platform/interface/Point.h"
#include "platform/interface/Rect.h"
#include "platform/storage/Entry.h"
#include "platform/support/String.h"

#include <cstdio>
#include <cstdlib>

namespace {

const type_code kTypes[] = {B_REF_TYPE, B_STRING_TYPE, B_INT32_TYPE, B_INT8_TYPE, B_BOOL_TYPE,
    B_FLOAT_TYPE, B_POINT_TYPE, B_RECT_TYPE, B_POINTER_TYPE, B_MESSAGE_TYPE, B_RAW_TYPE};
const char* const kNames[] = {"refs", "name", "directory", "key", "bytes", "be:data"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
    BMessage message('fuzz');
    size_t at = 0;
    while (at + 3 <= size) {
        type_code type = kTypes[data[at] % (sizeof(kTypes) / sizeof(kTypes[0]))];
        const char* name = kNames[data[at + 1] % (sizeof(kNames) / sizeof(kNames[0]))];
        size_t length = data[at + 2];
        at += 3;
        if (length > size - at)
            length = size - at;
        // Pointers are never taken from outside the process.
        if (type != B_POINTER_TYPE)
            message.AddData(name, type, data + at, ssize_t(length), false);
        at += length;
    }
    for (const char* name : kNames) {
        for (int32 i = 0; i < 4; i++) {
            entry_ref ref;
            message.FindRef(name, i, &ref);
            const char* text = nullptr;
            message.FindString(name, i, &text);
            BString string;
            message.FindString(name, i, &string);
            int32 number;
            message.FindInt32(name, i, &number);
            bool flag;
            message.FindBool(name, i, &flag);
            float real;
            message.FindFloat(name, i, &real);
            BPoint point;
            message.FindPoint(name, i, &point);
            BRect rect;
            message.FindRect(name, i, &rect);
            BMessage inner;
            message.FindMessage(name, i, &inner);
        }
        type_code type;
        int32 count;
        message.GetInfo(name, &type, &count);
    }
    message.PrintToStream();
    return 0;
}

// SPDX-License-Identifier: MIT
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

// One typed accessor on one item, into a fresh variable.
template <class T>
void find(const BMessage& message, const char* name, int32 index,
    status_t (BMessage::*accessor)(const char*, int32, T*) const)
{
    T value {};
    (message.*accessor)(name, index, &value);
}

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
            find<entry_ref>(message, name, i, &BMessage::FindRef);
            find<const char*>(message, name, i, &BMessage::FindString);
            find<BString>(message, name, i, &BMessage::FindString);
            find<int32>(message, name, i, &BMessage::FindInt32);
            find<bool>(message, name, i, &BMessage::FindBool);
            find<float>(message, name, i, &BMessage::FindFloat);
            find<BPoint>(message, name, i, &BMessage::FindPoint);
            find<BRect>(message, name, i, &BMessage::FindRect);
            find<BMessage>(message, name, i, &BMessage::FindMessage);
        }
        type_code type;
        int32 count;
        message.GetInfo(name, &type, &count);
    }
    message.PrintToStream();
    return 0;
}

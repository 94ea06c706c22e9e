// SPDX-License-Identifier: MIT
// Fields are kept in the order they were added, each item in its own heap
// block, so a pointer handed out by FindData stays put while other fields
// grow. Messages are small: look-ups walk the fields.
#include "platform/app/Message.h"

#include "platform/app/AppDefs.h"
#include "platform/app/Handler.h"
#include "platform/app/KitInternal.h"
#include "platform/app/Looper.h"
#include "platform/app/Messenger.h"
#include "platform/storage/Entry.h"
#include "platform/support/String.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace kit {

// One value of a field. It holds either bytes in `data` or a nested message, in which case `data`
// is null and `size` is 0.
struct MessageItem {
    std::unique_ptr<uint8[]> data;
    size_t size = 0;
    std::unique_ptr<BMessage> message; // for B_MESSAGE_TYPE items

    MessageItem() = default;
    // The noexcept matters: a growing vector would otherwise copy its items into new blocks, and
    // pointers handed out by FindData would dangle.
    MessageItem(MessageItem&&) noexcept = default;
    MessageItem& operator=(MessageItem&&) noexcept = default;
    MessageItem& operator=(const MessageItem& other)
    {
        if (this != &other) {
            // The copy is made in full before this item changes, so an allocation that throws
            // leaves the old value in place.
            MessageItem copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    // Copies deeply, nested messages included, so two messages never share item memory.
    MessageItem(const MessageItem& other) : size(other.size)
    {
        if (other.data) {
            data.reset(new uint8[size ? size : 1]);
            std::memcpy(data.get(), other.data.get(), size);
        }
        if (other.message)
            message.reset(new BMessage(*other.message));
    }

    // Leaves `data` null when the memory is not there.
    static MessageItem FromBytes(const void* bytes, size_t size)
    {
        MessageItem item;
        // An empty item still gets a block of one byte, so a null `data` can only mean that the
        // allocation failed.
        item.data.reset(new (std::nothrow) uint8[size ? size : 1]);
        if (!item.data)
            return item;
        item.size = size;
        // `bytes` may be null when the size is 0, and memcpy must not be given a null pointer.
        if (size)
            std::memcpy(item.data.get(), bytes, size);
        return item;
    }
};

// All values under one name. A message has at most one field per name, a field has one type and at
// least one item, and with `fixedSize` its items are equally long. The first AddData for a name
// decides `fixedSize`; later calls do not change it.
struct MessageField {
    std::string name;
    type_code type = 0;
    bool fixedSize = true;
    std::vector<MessageItem> items;
};

} // namespace kit

using kit::MessageField;
using kit::MessageItem;

namespace {

// entry_ref items: the device, then the folder and the leaf, each ended by a zero.
std::string flatten_ref(const entry_ref* ref)
{
    std::string bytes(sizeof(int64), '\0');
    std::memcpy(bytes.data(), &ref->device, sizeof(int64));
    bytes += ref->directory ? ref->directory : "";
    bytes.push_back('\0');
    bytes += ref->name ? ref->name : "";
    bytes.push_back('\0');
    return bytes;
}

// Reverses flatten_ref and checks the layout first, since AddData accepts arbitrary bytes under
// B_REF_TYPE. `ref` is written only on success.
bool unflatten_ref(const uint8* data, size_t size, entry_ref* ref)
{
    // The shortest valid form is 10 bytes: the device and two empty strings. The zero at the very
    // end also makes sure that the leaf is terminated.
    if (size < sizeof(int64) + 2 || data[size - 1] != '\0')
        return false;
    int64 device;
    std::memcpy(&device, data, sizeof(int64));
    const char* directory = reinterpret_cast<const char*>(data + sizeof(int64));
    size_t dirLength = strnlen(directory, size - sizeof(int64));
    // Fails when the folder's zero is the last byte, leaving no leaf. In the 19-byte case above, 8
    // + 4 + 1 = 13 is less than 19 and the leaf starts at offset 13.
    if (sizeof(int64) + dirLength + 1 >= size)
        return false;
    const char* name = directory + dirLength + 1;
    entry_ref result(device, directory, name);
    *ref = std::move(result);
    return true;
}

// The bytes an item of a fixed-size type must have to be shown as that type.
size_t expected_size(type_code type)
{
    // PrintToStream uses these as minimum sizes. A string needs at least its ending zero, and a
    // point and a rectangle are two and four 4-byte floats.
    switch (type) {
    case B_INT8_TYPE:
    case B_BOOL_TYPE:
        return 1;
    case B_INT16_TYPE:
        return 2;
    case B_INT32_TYPE:
    case B_UINT32_TYPE:
    case B_FLOAT_TYPE:
        return 4;
    case B_INT64_TYPE:
    case B_DOUBLE_TYPE:
    case B_POINT_TYPE:
        return 8;
    case B_POINTER_TYPE:
        return sizeof(void*);
    case B_RECT_TYPE:
        return 16;
    case B_STRING_TYPE:
        return 1;
    default:
        // Types without a minimum answer 0. Nested messages depend on this: their size is 0 and
        // they must still be printed as messages.
        return 0;
    }
}

// Writes a code as four quoted characters when each is printable ASCII, otherwise as hex. The
// longest form, 0x and eight digits, takes 11 bytes with its zero, so 16 are enough.
void print_type(type_code type, char out[16])
{
    char c[4] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type)};
    bool printable = true;
    for (char ch : c)
        printable = printable && ch >= 32 && ch < 127;
    if (printable)
        std::snprintf(out, 16, "'%c%c%c%c'", c[0], c[1], c[2], c[3]);
    else
        std::snprintf(out, 16, "0x%08" PRIx32, type);
}

} // namespace

BMessage::BMessage() = default;

BMessage::BMessage(uint32 command) : what(command)
{
}

// fReplied is not copied, so a copy may answer for itself. fReplyToken is shared, though, so among
// the copies of a synchronous message only the first reply is delivered.
BMessage::BMessage(const BMessage& other)
    : what(other.what), fFields(other.fFields), fTargetToken(other.fTargetToken),
      fReplyLooperToken(other.fReplyLooperToken), fReplyHandlerToken(other.fReplyHandlerToken),
      fIsReply(other.fIsReply), fWasDropped(other.fWasDropped), fDropPoint(other.fDropPoint),
      fDropOffset(other.fDropOffset), fReplyToken(other.fReplyToken)
{
}

// Replaces everything, including the delivery and drop fields, and clears fReplied, because the
// message now stands for a different one that this object has not answered.
BMessage& BMessage::operator=(const BMessage& other)
{
    if (this == &other)
        return *this;
    what = other.what;
    fFields = other.fFields;
    fTargetToken = other.fTargetToken;
    fReplyLooperToken = other.fReplyLooperToken;
    fReplyHandlerToken = other.fReplyHandlerToken;
    fIsReply = other.fIsReply;
    fReplied = false;
    fWasDropped = other.fWasDropped;
    fDropPoint = other.fDropPoint;
    fDropOffset = other.fDropOffset;
    fReplyToken = other.fReplyToken;
    return *this;
}

// Defined here because destroying fFields needs the complete MessageField, which only this source
// file has.
BMessage::~BMessage() = default;

// Adding ---------------------------------------------------------------------

status_t BMessage::AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
    bool isFixedSize, int32 count)
{
    (void)count;
    // A nested message is only added whole (AddMessage): messages have no
    // flattened form here, and a message item without its message is not one.
    if (!name || !*name || numBytes < 0 || (!data && numBytes > 0) || type == B_ANY_TYPE
        || type == B_MESSAGE_TYPE)
        return B_BAD_VALUE;
    // Names are unique, so the first match settles the call: the item is appended there or the
    // call fails.
    for (MessageField& field : fFields) {
        if (field.name != name)
            continue;
        if (field.type != type)
            return B_BAD_TYPE;
        // An 8-byte item is refused in a fixed-size field whose first item has 4 bytes. The first
        // item can speak for the rest, as they were held to the same rule.
        if (field.fixedSize && !field.items.empty()
            && field.items.front().size != static_cast<size_t>(numBytes))
            return B_BAD_VALUE;
        MessageItem item = MessageItem::FromBytes(data, static_cast<size_t>(numBytes));
        // Checked before the field is touched, so running out of memory here leaves the message as
        // it was.
        if (!item.data)
            return B_NO_MEMORY;
        field.items.push_back(std::move(item));
        return B_OK;
    }
    MessageItem item = MessageItem::FromBytes(data, static_cast<size_t>(numBytes));
    if (!item.data)
        return B_NO_MEMORY;
    MessageField field;
    field.name = name;
    field.type = type;
    field.fixedSize = isFixedSize;
    field.items.push_back(std::move(item));
    // Input messages carry up to eight fields: room for them at once, not
    // four moves of the fields as the list doubles.
    if (fFields.empty())
        fFields.reserve(8);
    fFields.push_back(std::move(field));
    return B_OK;
}

// The typed adders store the value's raw bytes, 4 for an int32, for example. The matching Find
// method accepts exactly that size.
status_t BMessage::AddInt8(const char* n, int8 v)
{
    return AddData(n, B_INT8_TYPE, &v, sizeof v);
}
status_t BMessage::AddInt16(const char* n, int16 v)
{
    return AddData(n, B_INT16_TYPE, &v, sizeof v);
}
status_t BMessage::AddInt32(const char* n, int32 v)
{
    return AddData(n, B_INT32_TYPE, &v, sizeof v);
}
status_t BMessage::AddUInt32(const char* n, uint32 v)
{
    return AddData(n, B_UINT32_TYPE, &v, sizeof v);
}
status_t BMessage::AddInt64(const char* n, int64 v)
{
    return AddData(n, B_INT64_TYPE, &v, sizeof v);
}
status_t BMessage::AddFloat(const char* n, float v)
{
    return AddData(n, B_FLOAT_TYPE, &v, sizeof v);
}
status_t BMessage::AddDouble(const char* n, double v)
{
    return AddData(n, B_DOUBLE_TYPE, &v, sizeof v);
}
// Points and rectangles are stored as the bytes of the struct, so a change to their layout has to
// be matched in expected_size.
status_t BMessage::AddPoint(const char* n, BPoint v)
{
    return AddData(n, B_POINT_TYPE, &v, sizeof v);
}
status_t BMessage::AddRect(const char* n, BRect v)
{
    return AddData(n, B_RECT_TYPE, &v, sizeof v);
}

status_t BMessage::AddBool(const char* name, bool value)
{
    // Stored as one byte of 0 or 1 whatever the size of bool, which is how FindBool reads it.
    uint8 byte = value ? 1 : 0;
    return AddData(name, B_BOOL_TYPE, &byte, 1);
}

status_t BMessage::AddString(const char* name, const char* string)
{
    if (!string)
        return B_BAD_VALUE;
    // The ending zero is part of the item, so "abc" takes 4 bytes, and FindString insists on
    // finding it. The field is not fixed in size, so strings of different lengths can share a
    // name.
    return AddData(
        name, B_STRING_TYPE, string, static_cast<ssize_t>(std::strlen(string) + 1), false);
}

// Goes through the C string, so the text ends at the first zero byte.
status_t BMessage::AddString(const char* name, const BString& string)
{
    return AddString(name, string.String());
}

// Stores the address itself, not what it points to. The message neither owns the object nor keeps
// it alive.
status_t BMessage::AddPointer(const char* name, const void* pointer)
{
    return AddData(name, B_POINTER_TYPE, &pointer, sizeof pointer);
}

status_t BMessage::AddRef(const char* name, const entry_ref* ref)
{
    if (!ref)
        return B_BAD_VALUE;
    std::string bytes = flatten_ref(ref);
    return AddData(name, B_REF_TYPE, bytes.data(), static_cast<ssize_t>(bytes.size()), false);
}

// Stores a deep copy, taken before the list changes, so a message can even be added to itself.
status_t BMessage::AddMessage(const char* name, const BMessage* message)
{
    if (!name || !*name || !message)
        return B_BAD_VALUE;
    MessageItem item;
    item.message.reset(new BMessage(*message));
    // A nested copy that kept the token would count as one more copy of a synchronous message and
    // hold back the sender's B_NO_REPLY for as long as it exists.
    item.message->fReplyToken.reset();
    for (MessageField& field : fFields) {
        if (field.name != name)
            continue;
        if (field.type != B_MESSAGE_TYPE)
            return B_BAD_TYPE;
        field.items.push_back(std::move(item));
        return B_OK;
    }
    MessageField field;
    field.name = name;
    field.type = B_MESSAGE_TYPE;
    field.fixedSize = false;
    field.items.push_back(std::move(item));
    fFields.push_back(std::move(field));
    return B_OK;
}

// Stores the two tokens, 8 bytes in all, not pointers, so the item stays harmless data when the
// looper it names has gone.
status_t BMessage::AddMessenger(const char* name, const BMessenger& messenger)
{
    int32 tokens[2] = {messenger.LooperToken(), messenger.HandlerToken()};
    return AddData(name, B_MESSENGER_TYPE, tokens, sizeof tokens);
}

// Finding --------------------------------------------------------------------

MessageField* BMessage::FindField(const char* name, type_code type, status_t* error) const
{
    if (!name) {
        *error = B_BAD_VALUE;
        return nullptr;
    }
    for (const MessageField& field : fFields) {
        if (field.name != name)
            continue;
        // There is no second field of that name to try, so a wrong type ends the search.
        if (type != B_ANY_TYPE && field.type != type) {
            *error = B_BAD_TYPE;
            return nullptr;
        }
        *error = B_OK;
        return const_cast<MessageField*>(&field);
    }
    *error = B_NAME_NOT_FOUND;
    return nullptr;
}

// Answers a pointer into the message's own memory, which stays valid until that item is replaced
// or removed or the message goes. On failure `size` is left alone.
const void* BMessage::FindItem(
    const char* name, type_code type, int32 index, size_t* size, status_t* error) const
{
    MessageField* field = FindField(name, type, error);
    if (!field)
        return nullptr;
    if (index < 0 || static_cast<size_t>(index) >= field->items.size()) {
        *error = B_BAD_INDEX;
        return nullptr;
    }
    const MessageItem& item = field->items[index];
    // A nested message has no bytes to show, so it is refused even when the caller asks for
    // B_ANY_TYPE. FindMessage is the way to reach it.
    if (item.message) {
        *error = B_BAD_TYPE;
        return nullptr;
    }
    *size = item.size;
    return item.data.get();
}

// Copies out one item of an exactly known size and writes nothing to `out` unless it succeeds; the
// Get methods rely on that.
status_t BMessage::FindFixed(
    const char* name, type_code type, int32 index, void* out, size_t size) const
{
    status_t error;
    size_t found = 0;
    const void* data = FindItem(name, type, index, &found, &error);
    if (!data)
        return error;
    // Data added raw under a typed code can have another length: 2 bytes stored as B_INT32_TYPE
    // give B_BAD_DATA here rather than a read past the block.
    if (found != size)
        return B_BAD_DATA;
    // Tested after the look-up, so a missing field is reported as such even when `out` is null.
    if (!out)
        return B_BAD_VALUE;
    std::memcpy(out, data, size);
    return B_OK;
}

status_t BMessage::FindData(
    const char* name, type_code type, const void** data, ssize_t* numBytes) const
{
    return FindData(name, type, 0, data, numBytes);
}

// Lends the message's memory instead of copying it; the caller must not free it. `numBytes` may be
// null.
status_t BMessage::FindData(
    const char* name, type_code type, int32 index, const void** data, ssize_t* numBytes) const
{
    if (!data)
        return B_BAD_VALUE;
    status_t error;
    size_t size = 0;
    const void* found = FindItem(name, type, index, &size, &error);
    if (!found)
        return error;
    *data = found;
    if (numBytes)
        *numBytes = static_cast<ssize_t>(size);
    return B_OK;
}

// Defines two overloads per type, one for the first item and one for a given index. sizeof(Type)
// is the size FindFixed demands, so it has to equal what the matching Add method stores.
#define KIT_FIND(Name, Type, Code)                                                                 \
    status_t BMessage::Find##Name(const char* name, Type* value) const                             \
    {                                                                                              \
        return FindFixed(name, Code, 0, value, sizeof(Type));                                      \
    }                                                                                              \
    status_t BMessage::Find##Name(const char* name, int32 index, Type* value) const                \
    {                                                                                              \
        return FindFixed(name, Code, index, value, sizeof(Type));                                  \
    }

KIT_FIND(Int8, int8, B_INT8_TYPE)
KIT_FIND(Int16, int16, B_INT16_TYPE)
KIT_FIND(Int32, int32, B_INT32_TYPE)
KIT_FIND(UInt32, uint32, B_UINT32_TYPE)
KIT_FIND(Int64, int64, B_INT64_TYPE)
KIT_FIND(Float, float, B_FLOAT_TYPE)
KIT_FIND(Double, double, B_DOUBLE_TYPE)
KIT_FIND(Point, BPoint, B_POINT_TYPE)
KIT_FIND(Rect, BRect, B_RECT_TYPE)
#undef KIT_FIND

status_t BMessage::FindBool(const char* name, bool* value) const
{
    return FindBool(name, 0, value);
}

// Reads a byte rather than a bool, since raw data may hold values other than 0 and 1; anything but
// 0 counts as true. A null `value` still answers the status, so the call can serve as a test.
status_t BMessage::FindBool(const char* name, int32 index, bool* value) const
{
    uint8 byte;
    status_t status = FindFixed(name, B_BOOL_TYPE, index, &byte, 1);
    if (status == B_OK && value)
        *value = byte != 0;
    return status;
}

status_t BMessage::FindString(const char* name, const char** string) const
{
    return FindString(name, 0, string);
}

// Lends a pointer into the message, valid as long as the item is.
status_t BMessage::FindString(const char* name, int32 index, const char** string) const
{
    if (!string)
        return B_BAD_VALUE;
    status_t error;
    size_t size = 0;
    const void* data = FindItem(name, B_STRING_TYPE, index, &size, &error);
    if (!data)
        return error;
    const char* text = static_cast<const char*>(data);
    // Raw data under B_STRING_TYPE need not end in a zero. Without this test the caller could read
    // past the block.
    if (size == 0 || text[size - 1] != '\0')
        return B_BAD_DATA;
    *string = text;
    return B_OK;
}

status_t BMessage::FindString(const char* name, BString* string) const
{
    return FindString(name, 0, string);
}

// `string` keeps its old text when the look-up fails.
status_t BMessage::FindString(const char* name, int32 index, BString* string) const
{
    if (!string)
        return B_BAD_VALUE;
    const char* text = nullptr;
    status_t status = FindString(name, index, &text);
    if (status == B_OK)
        string->SetTo(text);
    return status;
}

// Gives back the stored address as it was added, with no check that the object still exists.
status_t BMessage::FindPointer(const char* name, void** pointer) const
{
    return FindFixed(name, B_POINTER_TYPE, 0, pointer, sizeof(void*));
}

status_t BMessage::FindPointer(const char* name, int32 index, void** pointer) const
{
    return FindFixed(name, B_POINTER_TYPE, index, pointer, sizeof(void*));
}

status_t BMessage::FindRef(const char* name, entry_ref* ref) const
{
    return FindRef(name, 0, ref);
}

status_t BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const
{
    if (!ref)
        return B_BAD_VALUE;
    status_t error;
    size_t size = 0;
    const void* data = FindItem(name, B_REF_TYPE, index, &size, &error);
    if (!data)
        return error;
    // Bytes that do not follow flatten_ref's layout answer B_BAD_DATA and leave `ref` unchanged.
    return unflatten_ref(static_cast<const uint8*>(data), size, ref) ? B_OK : B_BAD_DATA;
}

status_t BMessage::FindMessage(const char* name, BMessage* message) const
{
    return FindMessage(name, 0, message);
}

status_t BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
    if (!message)
        return B_BAD_VALUE;
    status_t error;
    // Asking for B_MESSAGE_TYPE is what allows the dereference below: AddData and ReplaceData
    // refuse that type, so each item in such a field holds a message.
    MessageField* field = FindField(name, B_MESSAGE_TYPE, &error);
    if (!field)
        return error;
    if (index < 0 || static_cast<size_t>(index) >= field->items.size())
        return B_BAD_INDEX;
    // Copied aside first: `message` may be the one holding the field.
    BMessage found(*field->items[index].message);
    *message = found;
    return B_OK;
}

// Reads only the first item. The tokens are turned back into a messenger even if the looper they
// name has ended since.
status_t BMessage::FindMessenger(const char* name, BMessenger* messenger) const
{
    if (!messenger)
        return B_BAD_VALUE;
    int32 tokens[2];
    status_t status = FindFixed(name, B_MESSENGER_TYPE, 0, tokens, sizeof tokens);
    if (status == B_OK)
        *messenger = BMessenger::FromTokens(tokens[0], tokens[1]);
    return status;
}

// The parameter doubles as the output: the Find method leaves it alone on failure, so the default
// also comes back for a wrong type or size. The other Get methods work the same way.
int32 BMessage::GetInt32(const char* name, int32 defaultValue) const
{
    FindInt32(name, &defaultValue);
    return defaultValue;
}

bool BMessage::GetBool(const char* name, bool defaultValue) const
{
    FindBool(name, &defaultValue);
    return defaultValue;
}

float BMessage::GetFloat(const char* name, float defaultValue) const
{
    FindFloat(name, &defaultValue);
    return defaultValue;
}

// A found string points into the message and lasts no longer than its item, while the default is
// the caller's own pointer.
const char* BMessage::GetString(const char* name, const char* defaultValue) const
{
    FindString(name, &defaultValue);
    return defaultValue;
}

void* BMessage::GetPointer(const char* name, void* defaultValue) const
{
    FindPointer(name, &defaultValue);
    return defaultValue;
}

// Replacing and removing -----------------------------------------------------

status_t BMessage::ReplaceItem(const char* name, type_code type, int32 index, const void* data,
    size_t size, const BMessage* message)
{
    status_t error;
    MessageField* field = FindField(name, type, &error);
    if (!field)
        return error;
    if (index < 0 || static_cast<size_t>(index) >= field->items.size())
        return B_BAD_INDEX;
    MessageItem& item = field->items[index];
    if (message) {
        // The new copy is complete before reset frees the old one, so `message` may lie inside the
        // item being replaced.
        item.message.reset(new BMessage(*message));
        item.message->fReplyToken.reset();
        return B_OK;
    }
    // Keeps the items of a fixed-size field equally long, the rule AddData checks against the
    // first item.
    if (field->fixedSize && item.size != size)
        return B_BAD_VALUE;
    // Built before the old block is freed, so `data` may point into the item itself and a failed
    // allocation keeps the old value. After the move, earlier FindData pointers to this item
    // dangle.
    MessageItem replacement = MessageItem::FromBytes(data, size);
    if (!replacement.data)
        return B_NO_MEMORY;
    item = std::move(replacement);
    return B_OK;
}

status_t BMessage::ReplaceData(const char* name, type_code type, const void* data, ssize_t numBytes)
{
    return ReplaceData(name, type, 0, data, numBytes);
}

status_t BMessage::ReplaceData(
    const char* name, type_code type, int32 index, const void* data, ssize_t numBytes)
{
    // B_ANY_TYPE would match a field of whatever type and put foreign bytes in it. B_MESSAGE_TYPE
    // would leave an item without its message, which FindMessage dereferences.
    if (numBytes < 0 || (!data && numBytes > 0) || type == B_ANY_TYPE || type == B_MESSAGE_TYPE)
        return B_BAD_VALUE;
    return ReplaceItem(name, type, index, data, static_cast<size_t>(numBytes), nullptr);
}

// The typed Replace methods mirror the Add methods byte for byte. The forms without an index
// change the first item only.
status_t BMessage::ReplaceInt32(const char* n, int32 v)
{
    return ReplaceData(n, B_INT32_TYPE, &v, sizeof v);
}
status_t BMessage::ReplaceInt32(const char* n, int32 i, int32 v)
{
    return ReplaceData(n, B_INT32_TYPE, i, &v, sizeof v);
}
status_t BMessage::ReplaceInt64(const char* n, int64 v)
{
    return ReplaceData(n, B_INT64_TYPE, &v, sizeof v);
}
status_t BMessage::ReplaceFloat(const char* n, float v)
{
    return ReplaceData(n, B_FLOAT_TYPE, &v, sizeof v);
}
status_t BMessage::ReplacePoint(const char* n, BPoint v)
{
    return ReplaceData(n, B_POINT_TYPE, &v, sizeof v);
}
status_t BMessage::ReplaceRect(const char* n, BRect v)
{
    return ReplaceData(n, B_RECT_TYPE, &v, sizeof v);
}

status_t BMessage::ReplaceBool(const char* name, bool value)
{
    uint8 byte = value ? 1 : 0;
    return ReplaceData(name, B_BOOL_TYPE, &byte, 1);
}

status_t BMessage::ReplacePointer(const char* name, const void* pointer)
{
    return ReplaceData(name, B_POINTER_TYPE, &pointer, sizeof pointer);
}

status_t BMessage::ReplaceString(const char* name, const char* string)
{
    return ReplaceString(name, 0, string);
}

// The new text may be longer or shorter, because AddString makes fields that are not fixed in
// size. The ending zero is stored again.
status_t BMessage::ReplaceString(const char* name, int32 index, const char* string)
{
    if (!string)
        return B_BAD_VALUE;
    return ReplaceData(
        name, B_STRING_TYPE, index, string, static_cast<ssize_t>(std::strlen(string) + 1));
}

status_t BMessage::ReplaceRef(const char* name, const entry_ref* ref)
{
    if (!ref)
        return B_BAD_VALUE;
    std::string bytes = flatten_ref(ref);
    return ReplaceData(name, B_REF_TYPE, bytes.data(), static_cast<ssize_t>(bytes.size()));
}

// Replaces the first nested message with a deep copy that has no reply token.
status_t BMessage::ReplaceMessage(const char* name, const BMessage* message)
{
    if (!message)
        return B_BAD_VALUE;
    return ReplaceItem(name, B_MESSAGE_TYPE, 0, nullptr, 0, message);
}

status_t BMessage::RemoveName(const char* name)
{
    if (!name)
        return B_BAD_VALUE;
    for (auto it = fFields.begin(); it != fFields.end(); ++it) {
        if (it->name == name) {
            // Names are unique, so one erase removes everything under the name. Returning at once
            // also avoids using the iterator that erase has invalidated.
            fFields.erase(it);
            return B_OK;
        }
    }
    return B_NAME_NOT_FOUND;
}

// Later items move down by one: after removing index 1 from 10, 20, 30, the value 30 is at index
// 1. A loop that removes several items should therefore run backwards.
status_t BMessage::RemoveData(const char* name, int32 index)
{
    if (!name)
        return B_BAD_VALUE;
    for (auto it = fFields.begin(); it != fFields.end(); ++it) {
        if (it->name != name)
            continue;
        if (index < 0 || static_cast<size_t>(index) >= it->items.size())
            return B_BAD_INDEX;
        it->items.erase(it->items.begin() + index);
        // A field must not stay behind without items, or IsEmpty and CountNames would still count
        // it.
        if (it->items.empty())
            fFields.erase(it);
        return B_OK;
    }
    return B_NAME_NOT_FOUND;
}

// Drops the fields only; the command, the return address, the reply state and the drop information
// stay.
status_t BMessage::MakeEmpty()
{
    fFields.clear();
    return B_OK;
}

bool BMessage::IsEmpty() const
{
    return fFields.empty();
}

// Queries --------------------------------------------------------------------

bool BMessage::HasData(const char* name, type_code type, int32 index) const
{
    status_t error;
    MessageField* field = FindField(name, type, &error);
    return field && index >= 0 && static_cast<size_t>(index) < field->items.size();
}

bool BMessage::HasInt32(const char* n, int32 i) const
{
    return HasData(n, B_INT32_TYPE, i);
}
bool BMessage::HasInt64(const char* n, int32 i) const
{
    return HasData(n, B_INT64_TYPE, i);
}
bool BMessage::HasBool(const char* n, int32 i) const
{
    return HasData(n, B_BOOL_TYPE, i);
}
bool BMessage::HasFloat(const char* n, int32 i) const
{
    return HasData(n, B_FLOAT_TYPE, i);
}
bool BMessage::HasString(const char* n, int32 i) const
{
    return HasData(n, B_STRING_TYPE, i);
}
bool BMessage::HasPointer(const char* n, int32 i) const
{
    return HasData(n, B_POINTER_TYPE, i);
}
bool BMessage::HasRef(const char* n, int32 i) const
{
    return HasData(n, B_REF_TYPE, i);
}
bool BMessage::HasPoint(const char* n, int32 i) const
{
    return HasData(n, B_POINT_TYPE, i);
}
bool BMessage::HasRect(const char* n, int32 i) const
{
    return HasData(n, B_RECT_TYPE, i);
}
bool BMessage::HasMessage(const char* n, int32 i) const
{
    return HasData(n, B_MESSAGE_TYPE, i);
}

// Counts fields, not items: a name with three int32 values adds 1.
int32 BMessage::CountNames(type_code type) const
{
    int32 count = 0;
    for (const MessageField& field : fFields)
        if (type == B_ANY_TYPE || field.type == type)
            count++;
    return count;
}

// Any of the outputs may be null. The type is answered without having to be known, as the look-up
// uses B_ANY_TYPE.
status_t BMessage::GetInfo(const char* name, type_code* type, int32* count) const
{
    status_t error;
    MessageField* field = FindField(name, B_ANY_TYPE, &error);
    if (!field)
        return error;
    if (type)
        *type = field->type;
    if (count)
        *count = static_cast<int32>(field->items.size());
    return B_OK;
}

status_t BMessage::GetInfo(const char* name, type_code* type, bool* fixedSize) const
{
    status_t error;
    MessageField* field = FindField(name, B_ANY_TYPE, &error);
    if (!field)
        return error;
    if (type)
        *type = field->type;
    if (fixedSize)
        *fixedSize = field->fixedSize;
    return B_OK;
}

// `index` counts only the fields of the wanted type. With a and c as int32 and b a string between
// them, index 1 for B_INT32_TYPE answers c. When no field matches, the error is B_BAD_TYPE rather
// than B_BAD_INDEX.
status_t BMessage::GetInfo(type_code type, int32 index, const char** nameFound,
    type_code* typeFound, int32* countFound) const
{
    if (index < 0)
        return B_BAD_INDEX;
    int32 seen = 0;
    for (const MessageField& field : fFields) {
        if (type != B_ANY_TYPE && field.type != type)
            continue;
        if (seen++ != index)
            continue;
        // This points into the field's std::string, which may keep short names inside itself, so
        // unlike a FindData pointer it can dangle as soon as another field is added.
        if (nameFound)
            *nameFound = field.name.c_str();
        if (typeFound)
            *typeFound = field.type;
        if (countFound)
            *countFound = static_cast<int32>(field.items.size());
        return B_OK;
    }
    return seen == 0 ? B_BAD_TYPE : B_BAD_INDEX;
}

void BMessage::PrintToStream() const
{
    char code[16];
    print_type(what, code);
    std::printf("BMessage(%s) {\n", code);
    for (const MessageField& field : fFields) {
        char type[16];
        print_type(field.type, type);
        for (size_t i = 0; i < field.items.size(); i++) {
            const MessageItem& item = field.items[i];
            std::printf("        %s[%zu], type = %s: ", field.name.c_str(), i, type);
            // Null for a nested message, whose case below uses item.message instead.
            const void* d = item.data.get();
            // Raw data added under a typed code may be shorter than the type.
            type_code shown = item.size >= expected_size(field.type) ? field.type : B_RAW_TYPE;
            // The casts below depend on the size test above, and on new uint8[] giving blocks
            // aligned for the basic types that fit in them.
            switch (shown) {
            case B_INT8_TYPE:
                std::printf("int8(%d)\n", *static_cast<const int8*>(d));
                break;
            case B_INT16_TYPE:
                std::printf("int16(%d)\n", *static_cast<const int16*>(d));
                break;
            case B_INT32_TYPE:
                std::printf("int32(%" PRId32 " or 0x%" PRIx32 ")\n", *static_cast<const int32*>(d),
                    *static_cast<const uint32*>(d));
                break;
            case B_UINT32_TYPE:
                std::printf("uint32(%" PRIu32 ")\n", *static_cast<const uint32*>(d));
                break;
            case B_INT64_TYPE:
                std::printf("int64(%" PRId64 ")\n", *static_cast<const int64*>(d));
                break;
            case B_BOOL_TYPE:
                std::printf("bool(%s)\n", *static_cast<const uint8*>(d) ? "true" : "false");
                break;
            case B_FLOAT_TYPE:
                std::printf("float(%.4f)\n", *static_cast<const float*>(d));
                break;
            case B_DOUBLE_TYPE:
                std::printf("double(%.8f)\n", *static_cast<const double*>(d));
                break;
            case B_STRING_TYPE:
                // The precision leaves out the last byte and bounds the read, so text without an
                // ending zero cannot run past the block.
                std::printf("string(\"%.*s\", %zu bytes)\n", int(item.size ? item.size - 1 : 0),
                    static_cast<const char*>(d), item.size);
                break;
            case B_POINTER_TYPE:
                std::printf("pointer(%p)\n", *static_cast<void* const*>(d));
                break;
            case B_POINT_TYPE: {
                const BPoint* p = static_cast<const BPoint*>(d);
                std::printf("BPoint(x:%.1f, y:%.1f)\n", p->x, p->y);
                break;
            }
            case B_RECT_TYPE: {
                const BRect* r = static_cast<const BRect*>(d);
                std::printf("BRect(l:%.1f, t:%.1f, r:%.1f, b:%.1f)\n", r->left, r->top, r->right,
                    r->bottom);
                break;
            }
            case B_REF_TYPE: {
                entry_ref ref;
                if (unflatten_ref(static_cast<const uint8*>(d), item.size, &ref))
                    std::printf("entry_ref(\"%s\", \"%s\")\n", ref.directory, ref.name);
                else
                    std::printf("entry_ref(damaged)\n");
                break;
            }
            case B_MESSAGE_TYPE:
                std::printf("message:\n");
                // Recursive; the inner message prints its own braces, without further indentation.
                item.message->PrintToStream();
                break;
            default:
                std::printf("%zu bytes\n", item.size);
                break;
            }
        }
    }
    std::printf("}\n");
}

// Replies --------------------------------------------------------------------

bool BMessage::IsSourceWaiting() const
{
    return fReplyToken && !fReplyToken->replied;
}

BMessenger BMessage::ReturnAddress() const
{
    // A negative token means there is no return address, so the caller gets an empty messenger.
    if (fReplyLooperToken < 0)
        return BMessenger();
    return BMessenger::FromTokens(fReplyLooperToken, fReplyHandlerToken);
}

status_t BMessage::SendReply(uint32 command, BHandler* replyTo)
{
    BMessage reply(command);
    return SendReply(&reply, replyTo);
}

status_t BMessage::SendReply(BMessage* reply, BHandler* replyTo, bigtime_t timeout)
{
    BMessenger address;
    if (replyTo)
        address = BMessenger(replyTo);
    return SendReply(reply, address, timeout);
}

// Sends a copy of `reply` by one of two ways: straight into the mailbox of a sender that waits, or
// as a queued message to the return address. `replyTo` becomes the reply's own return address. The
// timeout goes unused because posting to an unbounded queue does not wait for room.
status_t BMessage::SendReply(BMessage* reply, const BMessenger& replyTo, bigtime_t timeout)
{
    (void)timeout;
    if (!reply)
        return B_BAD_VALUE;
    if (fReplied)
        return B_DUPLICATE_REPLY;
    // The caller keeps `reply` unchanged; the delivery fields are set on this copy. Its token is
    // dropped because `reply` may itself be a copy of a synchronous message, whose sender must not
    // be kept waiting by it.
    BMessage answer(*reply);
    answer.fReplyToken.reset();
    answer.fIsReply = true;
    answer.fWasDropped = false;
    answer.fReplyLooperToken = replyTo.LooperToken();
    answer.fReplyHandlerToken = replyTo.HandlerToken();

    if (fReplyToken) {
        // fReplied covers only this object. Another copy of the same message may have answered
        // first, and the shared token is what notices that.
        if (!fReplyToken->Deliver(answer))
            return B_DUPLICATE_REPLY;
        fReplied = true;
        return B_OK;
    }
    if (fReplyLooperToken < 0)
        return B_BAD_REPLY;
    // On the heap because post_to takes it over and deletes it when the looper is gone.
    BMessage* copy = new BMessage(answer);
    copy->fTargetToken = fReplyHandlerToken;
    status_t status = kit::post_to(fReplyLooperToken, copy);
    // Set on success only, so a reply that could not be posted may be tried again.
    if (status == B_OK)
        fReplied = true;
    return status;
}

// Sends a reply and waits for the answer to it, which is possible only when the original sender is
// not itself blocked in a synchronous send.
status_t BMessage::SendReply(
    BMessage* reply, BMessage* replyToReply, bigtime_t sendTimeout, bigtime_t replyTimeout)
{
    if (!reply || !replyToReply)
        return B_BAD_VALUE;
    if (fReplied)
        return B_DUPLICATE_REPLY;
    if (fReplyToken) {
        // The sender waits for this reply and cannot answer it in turn.
        status_t status = SendReply(reply, BMessenger(), sendTimeout);
        // The reply did go out, so the status is B_OK, and B_NO_REPLY as the command tells the
        // caller that no answer will follow.
        if (status == B_OK)
            *replyToReply = BMessage(B_NO_REPLY);
        return status;
    }
    if (fReplyLooperToken < 0)
        return B_BAD_REPLY;
    BMessage answer(*reply);
    answer.fReplyToken.reset();
    answer.fIsReply = true;
    answer.fWasDropped = false;
    BMessenger target = BMessenger::FromTokens(fReplyLooperToken, fReplyHandlerToken);
    // The synchronous SendMessage makes its own arrangements for the answer, so no return address
    // is filled in here.
    status_t status = target.SendMessage(&answer, replyToReply, sendTimeout, replyTimeout);
    if (status == B_OK)
        fReplied = true;
    return status;
}

// Drag and drop --------------------------------------------------------------

BPoint BMessage::DropPoint(BPoint* offset) const
{
    if (offset)
        *offset = fDropOffset;
    return fDropPoint;
}

void BMessage::SetDropInfo(BPoint dropPoint, BPoint offset)
{
    fWasDropped = true;
    fDropPoint = dropPoint;
    fDropOffset = offset;
}

// Resets the points along with the flag, so that DropPoint does not answer the place of an earlier
// drop.
void BMessage::ClearDropInfo()
{
    fWasDropped = false;
    fDropPoint = BPoint();
    fDropOffset = BPoint();
}

// SPDX-License-Identifier: MIT
// BMessage: a 32-bit code and any number of named, typed fields.
//
// Terms. A field has a name, a type code and one or more items (an array).
// Add… appends an item, creating the field on first use; adding an item of
// another type to an existing field fails with B_BAD_TYPE. Find… copies item
// `index` (default 0) into the caller's variable and answers B_OK; on a missing
// field, another type or an index past the end it answers B_NAME_NOT_FOUND,
// B_BAD_TYPE or B_BAD_INDEX and leaves the variable exactly as it was, which is
// what every receiver relies on when it sets its default before the look-up.
// Pointers handed out by FindString/FindData stay valid until that item is
// replaced or removed, or the message is emptied or destroyed.
//
// Delivery. A message posted or sent is copied into the target's queue; the
// sender keeps its own. The copy carries a return address (the reply_to of the
// send) that SendReply answers. A message sent synchronously (BMessenger's
// SendMessage with a reply message) makes its sender wait: the first SendReply
// reaches it, and if every copy is deleted unanswered it gets B_NO_REPLY.
// Drop information (WasDropped, DropPoint) is set by the interface kit when it
// delivers a drag.
#pragma once

#include "platform/interface/Point.h"
#include "platform/interface/Rect.h"
#include "platform/support/SupportDefs.h"

#include <sys/types.h>

#include <memory>
#include <vector>

class BHandler;
class BMessenger;
class BString;
struct entry_ref;

namespace kit {
struct MessageField;
struct ReplyToken;
struct ReplyChannel;
class MessageAccess;
} // namespace kit

class BMessage {
public:
    uint32 what = 0;

    BMessage();
    explicit BMessage(uint32 what);
    BMessage(const BMessage& other);
    BMessage& operator=(const BMessage& other);
    virtual ~BMessage();

    // Fields --------------------------------------------------------------
    status_t AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
        bool isFixedSize = true, int32 count = 1);
    status_t AddInt8(const char* name, int8 value);
    status_t AddInt16(const char* name, int16 value);
    status_t AddInt32(const char* name, int32 value);
    status_t AddUInt32(const char* name, uint32 value);
    status_t AddInt64(const char* name, int64 value);
    status_t AddBool(const char* name, bool value);
    status_t AddFloat(const char* name, float value);
    status_t AddDouble(const char* name, double value);
    status_t AddString(const char* name, const char* string);
    status_t AddString(const char* name, const BString& string);
    status_t AddPointer(const char* name, const void* pointer);
    status_t AddRef(const char* name, const entry_ref* ref);
    status_t AddPoint(const char* name, BPoint point);
    status_t AddRect(const char* name, BRect rect);
    status_t AddMessage(const char* name, const BMessage* message);
    status_t AddMessenger(const char* name, const BMessenger& messenger);

    status_t FindData(const char* name, type_code type, const void** data, ssize_t* numBytes) const;
    status_t FindData(
        const char* name, type_code type, int32 index, const void** data, ssize_t* numBytes) const;
    status_t FindInt8(const char* name, int8* value) const;
    status_t FindInt8(const char* name, int32 index, int8* value) const;
    status_t FindInt16(const char* name, int16* value) const;
    status_t FindInt16(const char* name, int32 index, int16* value) const;
    status_t FindInt32(const char* name, int32* value) const;
    status_t FindInt32(const char* name, int32 index, int32* value) const;
    status_t FindUInt32(const char* name, uint32* value) const;
    status_t FindUInt32(const char* name, int32 index, uint32* value) const;
    status_t FindInt64(const char* name, int64* value) const;
    status_t FindInt64(const char* name, int32 index, int64* value) const;
    status_t FindBool(const char* name, bool* value) const;
    status_t FindBool(const char* name, int32 index, bool* value) const;
    status_t FindFloat(const char* name, float* value) const;
    status_t FindFloat(const char* name, int32 index, float* value) const;
    status_t FindDouble(const char* name, double* value) const;
    status_t FindDouble(const char* name, int32 index, double* value) const;
    status_t FindString(const char* name, const char** string) const;
    status_t FindString(const char* name, int32 index, const char** string) const;
    status_t FindString(const char* name, BString* string) const;
    status_t FindString(const char* name, int32 index, BString* string) const;
    status_t FindPointer(const char* name, void** pointer) const;
    status_t FindPointer(const char* name, int32 index, void** pointer) const;
    status_t FindRef(const char* name, entry_ref* ref) const;
    status_t FindRef(const char* name, int32 index, entry_ref* ref) const;
    status_t FindPoint(const char* name, BPoint* point) const;
    status_t FindPoint(const char* name, int32 index, BPoint* point) const;
    status_t FindRect(const char* name, BRect* rect) const;
    status_t FindRect(const char* name, int32 index, BRect* rect) const;
    status_t FindMessage(const char* name, BMessage* message) const;
    status_t FindMessage(const char* name, int32 index, BMessage* message) const;
    status_t FindMessenger(const char* name, BMessenger* messenger) const;

    // Value-or-default look-ups.
    int32 GetInt32(const char* name, int32 defaultValue) const;
    bool GetBool(const char* name, bool defaultValue) const;
    float GetFloat(const char* name, float defaultValue) const;
    const char* GetString(const char* name, const char* defaultValue) const;
    void* GetPointer(const char* name, void* defaultValue = nullptr) const;

    // Replace item `index` (0 by default) of an existing field of that type.
    status_t ReplaceData(const char* name, type_code type, const void* data, ssize_t numBytes);
    status_t ReplaceData(
        const char* name, type_code type, int32 index, const void* data, ssize_t numBytes);
    status_t ReplaceInt32(const char* name, int32 value);
    status_t ReplaceInt32(const char* name, int32 index, int32 value);
    status_t ReplaceInt64(const char* name, int64 value);
    status_t ReplaceBool(const char* name, bool value);
    status_t ReplaceFloat(const char* name, float value);
    status_t ReplaceString(const char* name, const char* string);
    status_t ReplaceString(const char* name, int32 index, const char* string);
    status_t ReplacePointer(const char* name, const void* pointer);
    status_t ReplacePoint(const char* name, BPoint point);
    status_t ReplaceRect(const char* name, BRect rect);
    status_t ReplaceRef(const char* name, const entry_ref* ref);
    status_t ReplaceMessage(const char* name, const BMessage* message);

    status_t RemoveName(const char* name);
    status_t RemoveData(const char* name, int32 index = 0);
    status_t MakeEmpty();
    bool IsEmpty() const;

    // Queries -------------------------------------------------------------
    bool HasData(const char* name, type_code type = B_ANY_TYPE, int32 index = 0) const;
    bool HasInt32(const char* name, int32 index = 0) const;
    bool HasInt64(const char* name, int32 index = 0) const;
    bool HasBool(const char* name, int32 index = 0) const;
    bool HasFloat(const char* name, int32 index = 0) const;
    bool HasString(const char* name, int32 index = 0) const;
    bool HasPointer(const char* name, int32 index = 0) const;
    bool HasRef(const char* name, int32 index = 0) const;
    bool HasPoint(const char* name, int32 index = 0) const;
    bool HasRect(const char* name, int32 index = 0) const;
    bool HasMessage(const char* name, int32 index = 0) const;
    // Fields of that type (all fields for B_ANY_TYPE).
    int32 CountNames(type_code type = B_ANY_TYPE) const;
    // Type and item count of a field; B_NAME_NOT_FOUND when missing.
    status_t GetInfo(const char* name, type_code* type, int32* count = nullptr) const;
    status_t GetInfo(const char* name, type_code* type, bool* fixedSize) const;
    // The `index`-th field of that type, in the order fields were added.
    status_t GetInfo(type_code type, int32 index, const char** nameFound, type_code* typeFound,
        int32* countFound = nullptr) const;

    void PrintToStream() const;

    // Replies -------------------------------------------------------------
    // Answers this message: the reply goes to the return address (or to the
    // waiting sender) as a reply whose own return address is `replyTo`. Only
    // one reply per delivered message: a second one answers B_DUPLICATE_REPLY;
    // a message without a return address B_BAD_REPLY.
    status_t SendReply(
        BMessage* reply, BHandler* replyTo = nullptr, bigtime_t timeout = B_INFINITE_TIMEOUT);
    status_t SendReply(uint32 command, BHandler* replyTo = nullptr);
    status_t SendReply(
        BMessage* reply, const BMessenger& replyTo, bigtime_t timeout = B_INFINITE_TIMEOUT);
    // Sends the reply and waits up to `replyTimeout` for an answer to it.
    status_t SendReply(BMessage* reply, BMessage* replyToReply,
        bigtime_t sendTimeout = B_INFINITE_TIMEOUT, bigtime_t replyTimeout = B_INFINITE_TIMEOUT);

    bool IsReply() const { return fIsReply; }
    // Whether the sender waits for the reply (a synchronous send).
    bool IsSourceWaiting() const;
    bool IsSourceRemote() const { return false; }
    // A messenger to the sender's reply target; empty when it gave none.
    BMessenger ReturnAddress() const;

    // Drag and drop -------------------------------------------------------
    bool WasDropped() const { return fWasDropped; }
    // Where the drop happened, in screen coordinates; `offset` (if given) gets
    // the point of the dragged picture that was under the pointer.
    BPoint DropPoint(BPoint* offset = nullptr) const;
    // Kit-internal: the interface kit marks a message it delivers as a drop.
    void SetDropInfo(BPoint dropPoint, BPoint offset);
    void ClearDropInfo();

private:
    friend class kit::MessageAccess;

    kit::MessageField* FindField(const char* name, type_code type, status_t* error) const;
    const void* FindItem(
        const char* name, type_code type, int32 index, size_t* size, status_t* error) const;
    status_t FindFixed(const char* name, type_code type, int32 index, void* out, size_t size) const;
    status_t ReplaceItem(const char* name, type_code type, int32 index, const void* data,
        size_t size, const BMessage* message);

    std::vector<kit::MessageField> fFields;

    // Delivery: where the queued copy goes and where its replies go.
    int32 fTargetToken = -1; // the handler it was sent to (-1: preferred)
    int32 fReplyLooperToken = -1; // -1: no return address
    int32 fReplyHandlerToken = -1; // -1: that looper's preferred handler
    bool fIsReply = false;
    bool fReplied = false;
    bool fWasDropped = false;
    BPoint fDropPoint;
    BPoint fDropOffset;
    std::shared_ptr<kit::ReplyToken> fReplyToken; // shared by copies; set while a sender waits
};

// SPDX-License-Identifier: MIT
// BMessage: typed fields, lookups that leave the variable alone, copies.
#include "platform/app/Message.h"
#include "platform/app/Messenger.h"
#include "platform/storage/Entry.h"
#include "platform/support/String.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// Checks messages as containers of named, typed arrays, without any looper running. A table pairs
// an adding function with a finding function for each kind of value, and one test drives all rows
// through adding, finding, type queries and copying. The other tests build small messages by hand
// to pin down failures: which error comes back, and that the caller's variable and the existing
// fields are unchanged. The last ones cover printing, pointers into a message, drop data and
// replying to a message that was never sent.
struct FieldCase {
    const char* kind;
    std::function<status_t(BMessage&)> add; // adds one item named "f"
    std::function<bool(const BMessage&)> roundTrip; // finds it and compares
    type_code type;
};

// To cover another kind, add a row: its functions must agree on the name "f", and the finder must
// return true only for the exact value added.
const FieldCase kFieldCases[] = {
    {"int8", [](BMessage& m) { return m.AddInt8("f", -7); },
        [](const BMessage& m) {
            // Starts at a value other than the expected one, so a Find that reports success
            // without writing still fails. The other finders do the same.
            int8 v = 0;
            return m.FindInt8("f", &v) == B_OK && v == -7;
        },
        B_INT8_TYPE},
    {"int32", [](BMessage& m) { return m.AddInt32("f", -123456); },
        [](const BMessage& m) {
            int32 v = 0;
            return m.FindInt32("f", &v) == B_OK && v == -123456;
        },
        B_INT32_TYPE},
    {"int64", [](BMessage& m) { return m.AddInt64("f", INT64_C(1) << 40); },
        [](const BMessage& m) {
            // Bit 40 lies beyond 32 bits; a value squeezed through an int32 would come back as 0.
            int64 v = 0;
            return m.FindInt64("f", &v) == B_OK && v == INT64_C(1) << 40;
        },
        B_INT64_TYPE},
    {"bool", [](BMessage& m) { return m.AddBool("f", true); },
        [](const BMessage& m) {
            bool v = false;
            return m.FindBool("f", &v) == B_OK && v;
        },
        B_BOOL_TYPE},
    {"float", [](BMessage& m) { return m.AddFloat("f", 2.5f); },
        [](const BMessage& m) {
            // 2.5 is exact in binary, so comparing with == is sound.
            float v = 0;
            return m.FindFloat("f", &v) == B_OK && v == 2.5f;
        },
        B_FLOAT_TYPE},
    {"double", [](BMessage& m) { return m.AddDouble("f", 1e300); },
        [](const BMessage& m) {
            // Far above the range of float, so storing it in less than double precision would
            // show.
            double v = 0;
            return m.FindDouble("f", &v) == B_OK && v == 1e300;
        },
        B_DOUBLE_TYPE},
    {"string", [](BMessage& m) { return m.AddString("f", "hello"); },
        [](const BMessage& m) {
            const char* v = nullptr;
            // The status is tested first, so strcmp does not see the null pointer after a failed
            // find.
            return m.FindString("f", &v) == B_OK && std::strcmp(v, "hello") == 0;
        },
        B_STRING_TYPE},
    {"pointer", [](BMessage& m) { return m.AddPointer("f", &kFieldCases); },
        [](const BMessage& m) {
            void* v = nullptr;
            // Only the address is compared; nothing is read through it.
            return m.FindPointer("f", &v) == B_OK && v == static_cast<const void*>(&kFieldCases);
        },
        B_POINTER_TYPE},
    {"data",
        [](BMessage& m) {
            // A local array that is gone when this function returns, so the later find works only
            // if the message copied the bytes.
            uint8 c[4] = {255, 128, 0, 255};
            return m.AddData("f", 'RAWT', c, 4);
        },
        [](const BMessage& m) {
            const void* d = nullptr;
            ssize_t n = 0;
            // The size is checked before the second byte is read, so a short item fails instead of
            // being overrun.
            return m.FindData("f", 'RAWT', &d, &n) == B_OK && n == 4
                && static_cast<const uint8*>(d)[1] == 128;
        },
        'RAWT'},
    {"ref",
        [](BMessage& m) {
            entry_ref r(5, "/tmp/saves", "game 1");
            return m.AddRef("f", &r);
        },
        [](const BMessage& m) {
            entry_ref r;
            return m.FindRef("f", &r) == B_OK && std::strcmp(r.directory, "/tmp/saves") == 0
                && std::strcmp(r.name, "game 1") == 0 && r.device == 5;
        },
        B_REF_TYPE},
    {"point", [](BMessage& m) { return m.AddPoint("f", BPoint(3, 4)); },
        [](const BMessage& m) {
            BPoint p;
            return m.FindPoint("f", &p) == B_OK && p == BPoint(3, 4);
        },
        B_POINT_TYPE},
    {"rect", [](BMessage& m) { return m.AddRect("f", BRect(1, 2, 3, 4)); },
        [](const BMessage& m) {
            BRect r;
            return m.FindRect("f", &r) == B_OK && r == BRect(1, 2, 3, 4);
        },
        B_RECT_TYPE},
    {"message",
        [](BMessage& m) {
            // Also a local, so the holder must keep its own copy of the nested message, fields
            // included.
            BMessage inner('innr');
            inner.AddInt32("x", 9);
            return m.AddMessage("f", &inner);
        },
        [](const BMessage& m) {
            BMessage inner;
            return m.FindMessage("f", &inner) == B_OK && inner.what == 'innr'
                && inner.GetInt32("x", 0) == 9;
        },
        B_MESSAGE_TYPE},
};

TEST(MessageTest, EveryKindRoundTripsAndReportsItsType)
{
    for (const FieldCase& c : kFieldCases) {
        // Names the row in failure output, since all rows share the same checks.
        SCOPED_TRACE(c.kind);
        BMessage m('test');
        ASSERT_EQ(c.add(m), B_OK);
        EXPECT_TRUE(c.roundTrip(m));
        type_code type = 0;
        int32 count = 0;
        ASSERT_EQ(m.GetInfo("f", &type, &count), B_OK);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(count, 1);
        EXPECT_TRUE(m.HasData("f", c.type));
        EXPECT_EQ(m.CountNames(c.type), 1);
        // A copy holds its own items.
        BMessage copy(m);
        // Emptying the original separates the two: the copy must still find its value while the
        // original finds nothing. Items merely shared by reference and cleared in place would fail
        // here.
        m.MakeEmpty();
        EXPECT_TRUE(c.roundTrip(copy));
        EXPECT_FALSE(c.roundTrip(m));
    }
}

// Receivers set their default first and rely on a failed Find leaving it.
TEST(MessageTest, FailedFindLeavesTheVariableAlone)
{
    BMessage m;
    m.AddString("name", "x");
    m.AddInt32("count", 1);

    int32 i = 77;
    EXPECT_EQ(m.FindInt32("missing", &i), B_NAME_NOT_FOUND);
    // The field exists but holds a string, which is reported differently from a missing name.
    EXPECT_EQ(m.FindInt32("name", &i), B_BAD_TYPE);
    // The field holds one item, so index 1 is just past its end.
    EXPECT_EQ(m.FindInt32("count", 1, &i), B_BAD_INDEX);
    // One check covers the three failures above, as any of them could have overwritten the 77.
    EXPECT_EQ(i, 77);

    const char* s = "default";
    EXPECT_NE(m.FindString("count", &s), B_OK);
    EXPECT_NE(m.FindString("missing", &s), B_OK);
    EXPECT_STREQ(s, "default");

    BString b("keep");
    EXPECT_NE(m.FindString("missing", &b), B_OK);
    EXPECT_STREQ(b.String(), "keep");

    // Any recognisable non-null address will do; it is compared and not dereferenced.
    void* p = &i;
    EXPECT_NE(m.FindPointer("missing", &p), B_OK);
    EXPECT_EQ(p, &i);

    entry_ref ref(1, "/a", "b");
    EXPECT_NE(m.FindRef("missing", &ref), B_OK);
    EXPECT_STREQ(ref.name, "b");

    const void* data = &i;
    ssize_t size = 12;
    EXPECT_NE(m.FindData("color", 'RAWT', &data, &size), B_OK);
    // Both outputs are checked, because clearing just the size would also break a caller's
    // default.
    EXPECT_EQ(data, &i);
    EXPECT_EQ(size, 12);

    bool flag = true;
    EXPECT_NE(m.FindBool("missing", &flag), B_OK);
    EXPECT_TRUE(flag);
    EXPECT_EQ(m.GetInt32("missing", 5), 5);
    EXPECT_STREQ(m.GetString("missing", "d"), "d");
}

TEST(MessageTest, FieldsAreArraysOfOneType)
{
    BMessage m;
    ASSERT_EQ(m.AddInt32("v", 1), B_OK);
    ASSERT_EQ(m.AddInt32("v", 2), B_OK);
    // The first item fixes the type for the whole name, so a string cannot join two int32 values.
    EXPECT_EQ(m.AddString("v", "no"), B_BAD_TYPE);
    int32 x = 0;
    EXPECT_EQ(m.FindInt32("v", 1, &x), B_OK);
    EXPECT_EQ(x, 2);
    // A fixed-size field keeps its item size.
    ASSERT_EQ(m.AddData("raw", 'RAWT', "abcd", 4), B_OK);
    // The first item fixed the size at 4 bytes, so one of 2 is rejected.
    EXPECT_EQ(m.AddData("raw", 'RAWT', "ab", 2), B_BAD_VALUE);
    EXPECT_EQ(m.AddData("", 'RAWT', "ab", 2), B_BAD_VALUE);
    EXPECT_EQ(m.AddString("s", static_cast<const char*>(nullptr)), B_BAD_VALUE);
    // Bytes are no message: nothing to find, print or copy as one.
    EXPECT_EQ(m.AddData("m", B_MESSAGE_TYPE, "ab", 2), B_BAD_VALUE);
    BMessage inner;
    EXPECT_EQ(m.FindMessage("m", &inner), B_NAME_NOT_FOUND);

    EXPECT_EQ(m.ReplaceInt32("v", 1, 20), B_OK);
    EXPECT_EQ(m.FindInt32("v", 1, &x), B_OK);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(m.ReplaceInt32("v", 5, 1), B_BAD_INDEX);
    EXPECT_EQ(m.ReplaceString("v", "s"), B_BAD_TYPE);

    // Removing index 0 of {1, 20} moves 20 down to index 0; later indices shift, which matters
    // when removing in a loop.
    EXPECT_EQ(m.RemoveData("v", 0), B_OK);
    EXPECT_EQ(m.FindInt32("v", 0, &x), B_OK);
    EXPECT_EQ(x, 20);
    // Only "v" and "raw" are left: the rejected adds for "", "s" and "m" must not leave empty
    // names behind.
    EXPECT_EQ(m.CountNames(), 2);
    EXPECT_EQ(m.RemoveName("v"), B_OK);
    // Removing the last name twice shows that the first call took away the entry itself and not
    // just its items.
    EXPECT_EQ(m.RemoveName("v"), B_NAME_NOT_FOUND);
    EXPECT_FALSE(m.HasInt32("v"));

    const char* name = nullptr;
    type_code type = 0;
    EXPECT_EQ(m.GetInfo(B_ANY_TYPE, 0, &name, &type), B_OK);
    EXPECT_STREQ(name, "raw");
    EXPECT_EQ(type, static_cast<type_code>('RAWT'));
    // With "v" gone, "raw" is the only name, so index 1 is out of range.
    EXPECT_EQ(m.GetInfo(B_ANY_TYPE, 1, &name, &type), B_BAD_INDEX);
}

// Finding a nested message into the very message that holds it.
TEST(MessageTest, FindMessageIntoItsOwnHolder)
{
    BMessage inner('innr');
    inner.AddInt32("x", 3);
    BMessage outer('outr');
    outer.AddMessage("child", &inner);
    // Source and destination are the same object, so the child must be taken out before the
    // holder's fields are replaced; clearing first would destroy what is being copied.
    ASSERT_EQ(outer.FindMessage("child", &outer), B_OK);
    EXPECT_EQ(outer.what, static_cast<uint32>('innr'));
    EXPECT_EQ(outer.GetInt32("x", 0), 3);
}

// Raw bytes added under a typed code are shown as bytes, never read past.
TEST(MessageTest, PrintToStreamShowsFieldsAndSurvivesShortItems)
{
    BMessage m('rgMS');
    m.AddString("msg", "hello");
    m.AddInt32("mode", 1);
    // An int64 takes 8 bytes but this item has 2, so printing it as a number would read beyond its
    // end.
    m.AddData("odd", B_INT64_TYPE, "ab", 2);
    // Printing goes to standard output, so it is captured to be searched as text.
    testing::internal::CaptureStdout();
    m.PrintToStream();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("'rgMS'"), std::string::npos) << out;
    EXPECT_NE(out.find("\"hello\""), std::string::npos) << out;
    // Left open after the 1 so that the rest of the number's format may change.
    EXPECT_NE(out.find("int32(1"), std::string::npos) << out;
    EXPECT_NE(out.find("odd[0]"), std::string::npos) << out;
    EXPECT_NE(out.find("2 bytes"), std::string::npos) << out;
}

// A string found earlier must survive other fields being added.
TEST(MessageTest, FoundPointersSurviveOtherFieldsGrowing)
{
    BMessage m;
    m.AddString("msg", "a line for the log");
    const char* text = nullptr;
    ASSERT_EQ(m.FindString("msg", &text), B_OK);
    // Adding f0 to f99 makes the set of fields grow repeatedly; if that moved the string's bytes,
    // text would dangle.
    for (int i = 0; i < 100; i++)
        m.AddInt32(("f" + std::to_string(i)).c_str(), i);
    EXPECT_STREQ(text, "a line for the log");
}

TEST(MessageTest, CopyKeepsDropInformation)
{
    BMessage m('doMG');
    EXPECT_FALSE(m.WasDropped());
    // The first point is the drop position and the second the offset, as the reads from the copy
    // below show.
    m.SetDropInfo(BPoint(100, 50), BPoint(15, 15));
    BMessage copy = m;
    ASSERT_TRUE(copy.WasDropped());
    BPoint offset;
    EXPECT_EQ(copy.DropPoint(&offset), BPoint(100, 50));
    EXPECT_EQ(offset, BPoint(15, 15));
    // Clears the drop state without emptying the message or needing a new one.
    copy.ClearDropInfo();
    EXPECT_FALSE(copy.WasDropped());
}

TEST(MessageTest, ReplyWithoutReturnAddressFails)
{
    BMessage m('ping');
    BMessage reply('pong');
    EXPECT_FALSE(m.IsReply());
    EXPECT_FALSE(m.IsSourceWaiting());
    EXPECT_FALSE(m.ReturnAddress().IsValid());
    // The message was not delivered by anyone, so there is no sender to answer and the call fails
    // at once.
    EXPECT_EQ(m.SendReply(&reply), B_BAD_REPLY);
}

} // namespace

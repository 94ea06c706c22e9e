// SPDX-License-Identifier: MIT
// Fixed-width types and status codes of the kit.
//
// Linux on x86-64 is LP64: `long` is 64 bits. Every stored or exchanged integer
// uses these aliases so that records keep their 32-bit widths.
#pragma once

#include <cstddef>
#include <cstdint>

// Gives the kit its shared vocabulary of fixed-width integers, status codes and field type codes.
// A status is a signed 32-bit number: success is zero and each error is negative, so a caller can
// test for less than B_OK without knowing the exact code. Errors are offsets from INT32_MIN,
// grouped in blocks such as 0x2000 and 0x6000, and a new code must take an offset that is still
// free in its block. Type codes are four characters packed into an unsigned 32-bit number.
typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;

typedef int32 status_t;
typedef int64 bigtime_t;
typedef uint32 type_code;
typedef int32 thread_id;
typedef int32 image_id;

// Status codes.
enum : status_t {
    B_OK = 0,
    // A second name for the same value, so one switch can't have both as case labels.
    B_NO_ERROR = 0,
    B_ERROR = -1,
    // The lowest 32-bit value; adding the small offsets below can't overflow and leaves the sum
    // negative. B_BAD_VALUE, for example, is -2147483648 + 5 = -2147483643.
    B_GENERAL_ERROR_BASE = INT32_MIN,
    // Offset 0, so this equals the base itself.
    B_NO_MEMORY = B_GENERAL_ERROR_BASE + 0,
    B_IO_ERROR = B_GENERAL_ERROR_BASE + 1,
    B_BAD_VALUE = B_GENERAL_ERROR_BASE + 5,
    B_TIMED_OUT = B_GENERAL_ERROR_BASE + 9,
    B_NAME_NOT_FOUND = B_GENERAL_ERROR_BASE + 11,
    // Block and offset add up: 0x2000 + 6 is 8198, which gives -2147475450.
    B_BAD_INDEX = B_GENERAL_ERROR_BASE + 0x2000 + 6,
    B_BAD_TYPE = B_GENERAL_ERROR_BASE + 0x2000 + 7,
    B_NO_INIT = B_GENERAL_ERROR_BASE + 0x2000 + 8,
    B_BAD_THREAD_ID = B_GENERAL_ERROR_BASE + 0x1000 + 0x100,
    B_BAD_PORT_ID = B_GENERAL_ERROR_BASE + 0x1000 + 0x200,
    B_BAD_IMAGE_ID = B_GENERAL_ERROR_BASE + 0x1000 + 0x300,
    B_ENTRY_NOT_FOUND = B_GENERAL_ERROR_BASE + 0x6000 + 3,
    B_NOT_ALLOWED = B_GENERAL_ERROR_BASE + 0x1000 + 15,
    // The offset is decimal 16, that is 0x10, and so lies just past B_BUSY at 14.
    B_BAD_DATA = B_GENERAL_ERROR_BASE + 16,

    // General errors beyond the first set.
    B_PERMISSION_DENIED = B_GENERAL_ERROR_BASE + 2,
    B_MISMATCHED_VALUES = B_GENERAL_ERROR_BASE + 6,
    B_NAME_IN_USE = B_GENERAL_ERROR_BASE + 8,
    B_INTERRUPTED = B_GENERAL_ERROR_BASE + 10,
    B_WOULD_BLOCK = B_GENERAL_ERROR_BASE + 12,
    B_BUSY = B_GENERAL_ERROR_BASE + 14,
    B_NOT_SUPPORTED = B_GENERAL_ERROR_BASE + 0x7000 + 1,
    B_BUFFER_OVERFLOW = B_GENERAL_ERROR_BASE + 0x7000 + 2,

    // Application kit.
    B_BAD_REPLY = B_GENERAL_ERROR_BASE + 0x2000 + 0,
    B_DUPLICATE_REPLY = B_GENERAL_ERROR_BASE + 0x2000 + 1,
    B_MESSAGE_TO_SELF = B_GENERAL_ERROR_BASE + 0x2000 + 2,
    B_BAD_HANDLER = B_GENERAL_ERROR_BASE + 0x2000 + 3,
    B_ALREADY_RUNNING = B_GENERAL_ERROR_BASE + 0x2000 + 4,

    // Storage kit.
    B_FILE_ERROR = B_GENERAL_ERROR_BASE + 0x6000 + 0,
    B_FILE_EXISTS = B_GENERAL_ERROR_BASE + 0x6000 + 2,
    B_NAME_TOO_LONG = B_GENERAL_ERROR_BASE + 0x6000 + 4,
    B_NOT_A_DIRECTORY = B_GENERAL_ERROR_BASE + 0x6000 + 5,
    B_DIRECTORY_NOT_EMPTY = B_GENERAL_ERROR_BASE + 0x6000 + 6,
    B_DEVICE_FULL = B_GENERAL_ERROR_BASE + 0x6000 + 7,
    B_READ_ONLY_DEVICE = B_GENERAL_ERROR_BASE + 0x6000 + 8,
    B_IS_A_DIRECTORY = B_GENERAL_ERROR_BASE + 0x6000 + 9,
    B_NO_MORE_FDS = B_GENERAL_ERROR_BASE + 0x6000 + 10,
    B_CROSS_DEVICE_LINK = B_GENERAL_ERROR_BASE + 0x6000 + 11,
    B_LINK_LIMIT = B_GENERAL_ERROR_BASE + 0x6000 + 12,
};

// The largest value of the type: adding a positive time to it overflows, so test for it before
// computing a deadline.
constexpr bigtime_t B_INFINITE_TIMEOUT = INT64_MAX;

// Field type codes of messages and attributes.
enum : type_code {
    // A multi-character constant has an implementation-defined value; GCC and Clang put the first
    // character in the highest byte, so 'CSTR' is 0x43535452.
    B_ANY_TYPE = 'ANYT',
    B_RAW_TYPE = 'RAWT',
    B_STRING_TYPE = 'CSTR',
    B_INT8_TYPE = 'BYTE',
    B_INT16_TYPE = 'SHRT',
    B_INT32_TYPE = 'LONG',
    B_INT64_TYPE = 'LLNG',
    B_BOOL_TYPE = 'BOOL',
    B_FLOAT_TYPE = 'FLOT',
    B_DOUBLE_TYPE = 'DBLE',
    B_POINTER_TYPE = 'PNTR',
    B_REF_TYPE = 'RREF',
    B_POINT_TYPE = 'BPNT',
    B_RECT_TYPE = 'RECT',
    B_RGB_COLOR_TYPE = 'RGBC',
    B_MESSAGE_TYPE = 'MSGG',
    B_MIME_STRING_TYPE = 'MIMS',
    B_MESSENGER_TYPE = 'MSNG',
    B_UINT32_TYPE = 'ULNG',
};

#ifndef B_UNUSED
// Guarded so that a definition made before this header stays in force.
#define B_UNUSED [[maybe_unused]]
#endif

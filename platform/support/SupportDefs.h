// Fixed-width types and status codes of the kit.
//
// Linux on x86-64 is LP64: `long` is 64 bits. Every stored or exchanged integer
// uses these aliases so that records keep their 32-bit widths.
#pragma once

#include <cstddef>
#include <cstdint>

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
    B_NO_ERROR = 0,
    B_ERROR = -1,
    B_GENERAL_ERROR_BASE = INT32_MIN,
    B_NO_MEMORY = B_GENERAL_ERROR_BASE + 0,
    B_IO_ERROR = B_GENERAL_ERROR_BASE + 1,
    B_BAD_VALUE = B_GENERAL_ERROR_BASE + 5,
    B_TIMED_OUT = B_GENERAL_ERROR_BASE + 9,
    B_NAME_NOT_FOUND = B_GENERAL_ERROR_BASE + 11,
    B_BAD_INDEX = B_GENERAL_ERROR_BASE + 0x2000 + 6,
    B_BAD_TYPE = B_GENERAL_ERROR_BASE + 0x2000 + 7,
    B_NO_INIT = B_GENERAL_ERROR_BASE + 0x2000 + 8,
    B_BAD_THREAD_ID = B_GENERAL_ERROR_BASE + 0x1000 + 0x100,
    B_BAD_PORT_ID = B_GENERAL_ERROR_BASE + 0x1000 + 0x200,
    B_BAD_IMAGE_ID = B_GENERAL_ERROR_BASE + 0x1000 + 0x300,
    B_ENTRY_NOT_FOUND = B_GENERAL_ERROR_BASE + 0x6000 + 3,
    B_NOT_ALLOWED = B_GENERAL_ERROR_BASE + 0x1000 + 15,
    B_BAD_DATA = B_GENERAL_ERROR_BASE + 16,
};

constexpr bigtime_t B_INFINITE_TIMEOUT = INT64_MAX;

// Field type codes of messages and attributes.
enum : type_code {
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
};

#ifndef B_UNUSED
#define B_UNUSED [[maybe_unused]]
#endif

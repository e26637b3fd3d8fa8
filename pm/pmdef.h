// Our platform layer's base types: handles, points, rectangles and message parameters.
// Names follow the platform API the components were written against; the declarations
// are our own.
#pragma once

#include <cstdint>

typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef uint8_t UCHAR;
typedef uint8_t BYTE;
typedef char CHAR;
typedef uint32_t BOOL;
typedef char* PSZ;
typedef const char* PCSZ;
typedef int32_t FIXED;  // 16.16 fixed point, 1.0 = 65536
typedef ULONG APIRET;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define MAKEFIXED(intpart, fractpart) ((FIXED)(((LONG)(intpart) << 16) + (fractpart)))
#define FIXEDINT(fx) ((SHORT)((FIXED)(fx) >> 16))
#define FIXEDFRAC(fx) ((USHORT)((fx) & 0xFFFF))

// Handles are opaque numbers; 0 is "none".
typedef uintptr_t LHANDLE;
typedef LHANDLE HWND;
typedef LHANDLE HPS;
typedef LHANDLE HAB;
typedef LHANDLE HMQ;
typedef LHANDLE HBITMAP;
typedef LHANDLE HPOINTER;
typedef LHANDLE HMODULE;
typedef LHANDLE HAPP;

typedef void* MPARAM;
typedef void* MRESULT;
typedef MRESULT (*PFNWP)(HWND, ULONG, MPARAM, MPARAM);

struct POINTL {
  LONG x;
  LONG y;
};
typedef POINTL* PPOINTL;

// Right and top are exclusive, as the platform's rectangles are.
struct RECTL {
  LONG xLeft;
  LONG yBottom;
  LONG xRight;
  LONG yTop;
};
typedef RECTL* PRECTL;

struct SIZEL {
  LONG cx;
  LONG cy;
};

struct SIZEF {
  FIXED cx;
  FIXED cy;
};

// Message parameter packing.
#define MPVOID ((MPARAM)0)
#define MPFROMP(p) ((MPARAM)(p))
#define MPFROMHWND(h) ((MPARAM)(uintptr_t)(h))
#define MPFROMLONG(l) ((MPARAM)(uintptr_t)(ULONG)(l))
#define MPFROMSHORT(s) ((MPARAM)(uintptr_t)(USHORT)(s))
#define MPFROM2SHORT(s1, s2) ((MPARAM)(uintptr_t)(((ULONG)(USHORT)(s1)) | ((ULONG)(USHORT)(s2) << 16)))
#define PVOIDFROMMP(mp) ((void*)(mp))
#define HWNDFROMMP(mp) ((HWND)(uintptr_t)(mp))
#define LONGFROMMP(mp) ((ULONG)(uintptr_t)(mp))
#define SHORT1FROMMP(mp) ((USHORT)(uintptr_t)(mp))
#define SHORT2FROMMP(mp) ((USHORT)((uintptr_t)(mp) >> 16))
#define MRFROMP(p) ((MRESULT)(p))
#define MRFROMLONG(l) ((MRESULT)(uintptr_t)(ULONG)(l))
#define MRFROMSHORT(s) ((MRESULT)(uintptr_t)(USHORT)(s))
#define LONGFROMMR(mr) ((ULONG)(uintptr_t)(mr))
#define SHORT1FROMMR(mr) ((USHORT)(uintptr_t)(mr))

typedef char* PCH;

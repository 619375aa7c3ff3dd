#pragma once
// Basic Win32 types and constants, sized as the system's code expects them.

#include <cstddef>
#include <cstdint>

typedef int BOOL;
typedef unsigned int UINT;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint16_t WORD;
typedef uint8_t BYTE;
typedef BYTE* LPBYTE;
typedef const BYTE* LPCBYTE;
typedef DWORD* LPDWORD;
// A colour as 0x00BBGGRR: red in the low byte.
typedef DWORD COLORREF;
typedef std::size_t SIZE_T;
typedef intptr_t INT_PTR;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef wchar_t WCHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef char CHAR;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef void* HANDLE;
typedef void* LPVOID;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// A rectangle in pixels: left and top edges inside, right and bottom just outside.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

class WindowObject;
// A window handle: the window object itself.
typedef WindowObject* HWND;

struct ResourceModule;
// A module handle: the module's resources (its string table).
typedef const ResourceModule* HINSTANCE;
// A module handle names the same thing as an instance handle.
typedef HINSTANCE HMODULE;

#pragma once
// Basic Win32 types and constants, sized as the system's code expects them.

#include <cstddef>
#include <cstdint>

typedef int BOOL;
typedef unsigned int UINT;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint16_t WORD;
typedef std::size_t SIZE_T;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef wchar_t WCHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef void* HANDLE;
typedef void* LPVOID;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

class WindowObject;
// A window handle: the window object itself.
typedef WindowObject* HWND;

struct ResourceModule;
// A module handle: the module's resources (its string table).
typedef const ResourceModule* HINSTANCE;

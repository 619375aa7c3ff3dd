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
typedef int* LPINT;
typedef BOOL* LPBOOL;
// A colour as 0x00BBGGRR: red in the low byte.
typedef DWORD COLORREF;
typedef std::size_t SIZE_T;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef ULONG_PTR DWORD_PTR;
typedef int16_t SHORT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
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
typedef LONG HRESULT;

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
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

// A point in pixels.
struct POINT {
    LONG x;
    LONG y;
};
typedef POINT* LPPOINT;

// An extent in pixels.
struct SIZE {
    LONG cx;
    LONG cy;
};
typedef SIZE* LPSIZE;

// Handles: opaque values that name an entry of a process-wide table, never
// the object itself. A handle value is never reused, so a stale handle names
// nothing rather than somebody else's object.
struct HWND__;
typedef HWND__* HWND; // a window
struct HMENU__;
typedef HMENU__* HMENU; // a menu, or a child window's id in creation calls
struct HICON__;
typedef HICON__* HICON; // an icon
typedef HICON HCURSOR;  // a cursor
struct HBRUSH__;
typedef HBRUSH__* HBRUSH; // a brush
struct HFONT__;
typedef HFONT__* HFONT; // a font
struct HHOOK__;
typedef HHOOK__* HHOOK; // an installed hook

struct ResourceModule;
// A module handle: the module's resources (its string table and dialog templates).
typedef const ResourceModule* HINSTANCE;
// A module handle names the same thing as an instance handle.
typedef HINSTANCE HMODULE;

// ---- Packing of words ----
constexpr WORD LOWORD(DWORD_PTR value) { return static_cast<WORD>(value & 0xFFFF); }
constexpr WORD HIWORD(DWORD_PTR value) { return static_cast<WORD>((value >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(DWORD_PTR value) { return static_cast<BYTE>(value & 0xFF); }
constexpr DWORD MAKELONG(DWORD low, DWORD high) { return (low & 0xFFFF) | ((high & 0xFFFF) << 16); }
// Packs two 16-bit values into a WPARAM, LPARAM or LRESULT, low word first.
constexpr WPARAM MAKEWPARAM(DWORD low, DWORD high) { return static_cast<WPARAM>(MAKELONG(low, high)); }
constexpr LPARAM MAKELPARAM(DWORD low, DWORD high) { return static_cast<LPARAM>(MAKELONG(low, high)); }
constexpr LRESULT MAKELRESULT(DWORD low, DWORD high) { return static_cast<LRESULT>(MAKELONG(low, high)); }
// The signed x and y packed in a mouse message's lParam.
constexpr int GET_X_LPARAM(LPARAM value) { return static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(value))); }
constexpr int GET_Y_LPARAM(LPARAM value) { return static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(value))); }

// ---- Colours ----
constexpr COLORREF RGB(int red, int green, int blue)
{
    return static_cast<COLORREF>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
constexpr BYTE GetRValue(COLORREF colour) { return static_cast<BYTE>(colour & 0xFF); }
constexpr BYTE GetGValue(COLORREF colour) { return static_cast<BYTE>((colour >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF colour) { return static_cast<BYTE>((colour >> 16) & 0xFF); }

/*
 * Cuts a path at three offsets found by scanning: the end of the drive, the start of the name and
 * the last dot of the name. Arguments are checked first, then the four parts are measured, and
 * copying starts only once each part is known to fit, so a failure leaves no partial result.
 */
#include "platform/win32/split_path.h"

#include <cerrno>
#include <cwchar>

namespace {

struct Part {
    LPWSTR buffer;
    size_t size;
    LPCWSTR from;
    size_t length;
};

} // namespace

errno_t _wsplitpath_s(LPCWSTR path, LPWSTR drive, size_t driveSize, LPWSTR directory, size_t directorySize, LPWSTR name,
                      size_t nameSize, LPWSTR extension, size_t extensionSize)
{
    Part parts[] = {{drive, driveSize, path, 0},
                    {directory, directorySize, path, 0},
                    {name, nameSize, path, 0},
                    {extension, extensionSize, path, 0}};
    const auto clear = [&parts] {
        for (Part& part : parts)
            if (part.buffer != nullptr && part.size > 0) part.buffer[0] = L'\0';
    };
    bool usable = path != nullptr;
    for (const Part& part : parts)
        if ((part.buffer == nullptr) != (part.size == 0)) usable = false;
    if (!usable) {
        clear();
        return EINVAL;
    }
    const size_t length = std::wcslen(path);
    size_t start = 0;
    if (length >= 2 && path[1] == L':' &&
        ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')))
        start = 2;
    size_t nameStart = start;
    for (size_t i = start; i < length; ++i)
        if (path[i] == L'/' || path[i] == L'\\') nameStart = i + 1;
    // Searching from nameStart keeps a folder's dot out of the extension. For "C:\dir\a.b.txt"
    // start is 2, nameStart 7 and dot 10, giving "C:", "\dir\", "a.b" and ".txt"; without a dot
    // the extension is empty.
    size_t dot = length;
    for (size_t i = nameStart; i < length; ++i)
        if (path[i] == L'.') dot = i;
    parts[0].length = start;
    parts[1] = Part{directory, directorySize, path + start, nameStart - start};
    parts[2] = Part{name, nameSize, path + nameStart, dot - nameStart};
    parts[3] = Part{extension, extensionSize, path + dot, length - dot};
    for (const Part& part : parts) {
        // Equality fails too, since the terminator needs a place: "C:" takes a size of 3.
        if (part.buffer != nullptr && part.length >= part.size) {
            clear();
            return ERANGE;
        }
    }
    for (const Part& part : parts) {
        if (part.buffer == nullptr) continue;
        std::wmemcpy(part.buffer, part.from, part.length);
        part.buffer[part.length] = L'\0';
    }
    return 0;
}

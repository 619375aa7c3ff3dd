// Linked into every program of the sanitized tree: a library the process closes stays mapped until the process ends.
//
// The OpenGL driver is loaded, set up and closed again while the display is probed. Its set-up allocates blocks it
// keeps in its own globals (on some processors, the driver's record of which cores share a cache); once the library
// is unmapped, nothing the leak checker scans points at them any more, so they are reported at exit as leaks of
// whatever code now lies at the unloaded addresses, often one of ours. Keeping the library mapped keeps its globals
// in the scan: those blocks are then reachable, as they are while the driver is loaded, and a leak the checker does
// report has a whole stack. Nothing is hidden: a block no live memory points at is reported as before.

#include <dlfcn.h>
#include <link.h>

namespace {

using CloseFunction = int (*)(void*);

// The next definition of dlclose after ours: the sanitizer's, which then calls the C library's.
CloseFunction nextClose()
{
    static const CloseFunction next = reinterpret_cast<CloseFunction>(dlsym(RTLD_NEXT, "dlclose"));
    return next;
}

// Marks the library behind the handle as never to be unloaded; the reference the call takes is never given back.
void keepMapped(void* handle)
{
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return;
    if (map->l_name == nullptr || map->l_name[0] == '\0') return; // the program itself
    dlopen(map->l_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

} // namespace

extern "C" __attribute__((visibility("default"))) int dlclose(void* handle)
{
    if (handle != nullptr) keepMapped(handle);
    const CloseFunction next = nextClose();
    return next != nullptr ? next(handle) : -1;
}

// Leaks of the system's libraries, each named exactly: a pattern matches a report any of whose frames lies in that
// library, and none of these calls back into our code, so none can hide a leak of ours.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return
        // The software OpenGL driver keeps blocks of drawing state (496 bytes holding a 512 KB buffer) after the
        // context that drew is destroyed.
        "leak:swrast_dri.so\n";
}

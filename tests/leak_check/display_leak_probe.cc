// A program that draws as the test programs and the host do (the X display opened and GLUT set up through the
// platform's one connection, a GLX context made current and cleared) and then, by its argument:
//   display           ends there: the leak checker must find nothing;
//   leak              loses a block of its own and an array whose storage our string library allocated: both must
//                     be reported, with their stacks;
//   unloaded LIBRARY  loads a library that keeps a block in its globals, closes it, and says whether it is still
//                     mapped: the leak checker must find nothing.
// Exit 0 when it did what was asked (the leak checker may then end the process with its own status), 2 otherwise.

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/mfc/CStringArray.h"
#include "platform/win32/x_display.h"

namespace {

bool drawOnce()
{
    Display* display = GetXDisplay();
    if (display == nullptr) {
        std::fputs("probe: no X display\n", stderr);
        return false;
    }
    const int attributes[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
    if (configs == nullptr || count == 0) {
        std::fputs("probe: no GLX pbuffer configuration\n", stderr);
        return false;
    }
    const int size[] = {GLX_PBUFFER_WIDTH, 16, GLX_PBUFFER_HEIGHT, 16, None};
    const GLXPbuffer pbuffer = glXCreatePbuffer(display, configs[0], size);
    const GLXContext context = glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, nullptr, True);
    XFree(configs);
    if (!glXMakeContextCurrent(display, pbuffer, pbuffer, context)) {
        std::fputs("probe: cannot make a GLX context current\n", stderr);
        return false;
    }
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    glXMakeContextCurrent(display, None, None, nullptr);
    glXDestroyContext(display, context);
    glXDestroyPbuffer(display, pbuffer);
    return true;
}

// Written and then cleared, so that no register or stack slot of ours still holds the lost blocks at exit.
void* volatile lastBlock = nullptr;

__attribute__((noinline)) void loseBlocks()
{
    lastBlock = std::malloc(16);
    lastBlock = std::realloc(lastBlock, 77); // grown, as the driver grows its blocks
    auto* names = new CStringArray;
    names->Add(L"held by nobody");
    lastBlock = names;
    lastBlock = nullptr;
}

bool isMapped(const std::string& path)
{
    struct Search {
        const std::string* path;
        bool found;
    } search{&path, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            if (info->dlpi_name != nullptr && *s->path == info->dlpi_name) s->found = true;
            return 0;
        },
        &search);
    return search.found;
}

bool loadSetUpAndClose(const char* library)
{
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "probe: %s\n", dlerror());
        return false;
    }
    auto setUp = reinterpret_cast<bool (*)()>(dlsym(handle, "DriverSetUp"));
    if (setUp == nullptr || !setUp()) {
        std::fputs("probe: the library's set-up failed\n", stderr);
        return false;
    }
    link_map* map = nullptr;
    dlinfo(handle, RTLD_DI_LINKMAP, &map);
    const std::string path = map->l_name;
    dlclose(handle);
    std::printf("probe: %s is %s\n", library, isMapped(path) ? "still mapped" : "unmapped");
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!drawOnce()) return 2;
    if (mode == "display") {
        std::puts("probe: drew");
        return 0;
    }
    if (mode == "leak") {
        loseBlocks();
        std::puts("probe: lost two blocks");
        return 0;
    }
    if (mode == "unloaded" && argc > 2) return loadSetUpAndClose(argv[2]) ? 0 : 2;
    std::fputs("usage: display_leak_probe display | leak | unloaded LIBRARY\n", stderr);
    return 2;
}

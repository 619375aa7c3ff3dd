// A library that does what the OpenGL driver does while the display is probed: its one-time set-up grows a block
// with realloc and keeps it in a global of its own, and the program then closes the library.

#include <pthread.h>

#include <cstdlib>

namespace {

pthread_once_t setUpOnce = PTHREAD_ONCE_INIT;
void* cacheMasks = nullptr; // kept for the library's lifetime, never freed, as the driver keeps its record

void setUp()
{
    cacheMasks = std::realloc(cacheMasks, 128);
}

} // namespace

extern "C" __attribute__((visibility("default"))) bool DriverSetUp()
{
    pthread_once(&setUpOnce, setUp);
    return cacheMasks != nullptr;
}

/*
 * Blocks the calling thread for the given milliseconds, or merely yields when zero.
 */
#include "platform/win32/sleep.h"

#include <chrono>
#include <thread>

void Sleep(DWORD milliseconds)
{
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

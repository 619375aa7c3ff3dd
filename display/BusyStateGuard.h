#pragma once
// Marks the application busy for the life of a scope, around long work that
// goes through the host bridge. Each change of the flag is followed by one
// idle pass of the application (count -1) so that what shows the busy state
// is brought up to date. Guards are not counted: when a nested guard ends it
// clears the flag while an outer one still lives. Without an application main
// window a guard does nothing.

class CBusyStateGuard {
public:
    // The argument is not used; callers pass 0.
    explicit CBusyStateGuard(int unused);
    ~CBusyStateGuard();
    CBusyStateGuard(const CBusyStateGuard&) = delete;
    CBusyStateGuard& operator=(const CBusyStateGuard&) = delete;

    // 1 while a guard holds the application busy, else 0.
    static int IsBusy();
};

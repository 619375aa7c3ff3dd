#pragma once
// The registration tool: writes or removes the host's registry key through
// which the host finds and loads the plug-in file beside this program.
//
//   KestrovaRegister /i   register: HKEY_LOCAL_MACHINE\<host key>\<MostRecent>\Plug-ins\<plug-in id>
//                         gets "FileName" = <this program's folder>/Kestrova.rhp
//   KestrovaRegister /u   unregister: that key and everything below it is removed
//
// One line on standard error says what was done or why it could not be (the
// host's key missing, the registry unwritable), naming the registry's folder.
// Any other command line prints the usage and ends at once with exit code 0
// and no registry access. Each registry step is tried five times, 500 ms
// apart; a step that still fails ends the program with exit code 1, as does a
// "MostRecent" that is not a plain installation name, a plug-in folder that
// every user may write to (others could swap the file the host loads), and
// for "/u" a key that exists but cannot be removed.

#include "register/HostRegistration.h"

// The plug-in file, beside this program.
constexpr char kPlugInFile[] = "Kestrova.rhp";

// The program: `argc` and `argv` as main gets them; returns the exit code.
int KestrovaRegisterMain(int argc, char** argv);

/*
 * Starts the registration tool and returns its exit code.
 */
#include "register/KestrovaRegister.h"

int main(int argc, char** argv) { return KestrovaRegisterMain(argc, argv); }

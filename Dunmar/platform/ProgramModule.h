#pragma once

#include <string>

// Opens a module that is installed beside the executable (`fileName`, "libdunmar-network.so") and
// returns its entry point `entryName`; nullptr when either cannot be had (said once on stderr).
// Parts of the program that only some runs use live in such modules, with the libraries they
// bring: linked to the executable, those would all be mapped and relocated at every start.
void* openProgramModule(const char* fileName, const char* entryName);

// The folder of the running executable, where its modules and helper programs are installed.
std::string programFolder();

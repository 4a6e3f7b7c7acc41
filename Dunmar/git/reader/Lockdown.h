#pragma once

// Shuts the reader in before it looks at a repository. From then on the kernel lets it make only
// the calls a read needs: open without writing, read, look at files and folders, map memory that
// is neither executable nor a shared writable view of a file, and write its answer to standard
// output. Everything else fails: starting a program, the network, removing, renaming, truncating,
// linking or changing the mode of a file, making a folder, signals to other processes, another
// process's memory. No core file is written, and its memory and processor time are bounded. False when the filter
// could not be installed: the reader then reads nothing.
bool lockDown();

#pragma once

// Shuts the reader in before it looks at a repository: from then on the kernel refuses it every
// way of starting a program (execve, execveat), of reaching the network (socket, connect) and of
// changing a file (an open for writing or creating, io_uring), whatever a repository's files make
// the library attempt; no core file is written and its memory is bounded. False when the filter
// could not be installed: the reader then reads nothing.
bool lockDown();

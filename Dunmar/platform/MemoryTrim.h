#pragma once

// Freed memory handed back to the system. glibc keeps what a program frees in its heaps for later
// use and returns little of it by itself; after a large document goes (tens of MB of text, its
// layout and its colours, much of it made on worker threads, which have heaps of their own) that is
// a hundred MB and more held for nothing until the program ends.
namespace memorytrim {

// Hands freed memory back once the work under way in the global thread pool, which may still hold
// copies of what went, has finished: looked at on the following turns of the event loop, for a few
// seconds at most. Asked again before it has happened, it happens once. Main thread only.
void soon();

// How many times it has happened in this process (for tests).
int count();

} // namespace memorytrim

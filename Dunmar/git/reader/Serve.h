#pragma once

#include "Records.h"

#include <functional>
#include <string>

// The reader kept by the program: requests arrive on standard input, one after another, each as
// three fields in the record form (command, folder, path); each answer leaves on standard output
// as one field holding the whole record stream that `answer` writes for it, so that the program
// knows where an answer ends without reading its records. Returns when standard input ends (the
// program closed its side or is gone), or at a request that is not well formed.
struct Request {
    std::string command;
    std::string folder;
    std::string path;
};
int serve(const std::function<void(readerrecords::Writer&, const Request&)>& answer);

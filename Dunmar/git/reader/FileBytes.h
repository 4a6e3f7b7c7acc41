#pragma once

#include <cstddef>
#include <string>

// The whole of a regular file, read through the reader's open() (RegularOpen.cpp): false, with
// `error` an errno value, when it cannot be opened or read, is not a regular file, or is larger than
// `maxBytes` (EFBIG).
bool readFileBytes(const std::string& path, size_t maxBytes, std::string& bytes, int& error);

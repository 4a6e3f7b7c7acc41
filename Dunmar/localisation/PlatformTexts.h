#pragma once

#include <QString>
#include <string>

struct FetchError;
struct ModuleFault;

// The platform layer's reasons in the interface's language of the moment: the layer reports what
// went wrong as data, and the interface words it here.

// Why a module cannot be had.
std::string moduleFaultText(const ModuleFault& fault);

// Why a request got no answer: the program's own reasons (an answer cut off at its limits, a
// refused redirect or header, no network module) worded, else the network library's own words.
QString fetchErrorText(const FetchError& error);

// Libraries opened on first use: a forwarder reaches the library's own function, and one whose
// library is missing answers with its failure value instead of ending the program.
#include "platform/LazyLibrary.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

LazyLibrary zlib("libz.so.1");
LazyLibrary missing("libdunmar-no-such-library.so.0");

// Forwarders declared here with the signatures of their libraries' functions.
extern "C" const char* zlibVersion(void);
DUNMAR_LAZY_FUNCTION(zlib, const char*, zlibVersion, (void), (), nullptr)
int dunmarMissingFunction(int value);
DUNMAR_LAZY_FUNCTION(missing, int, dunmarMissingFunction, (int value), (value), -1)
int dunmarAbsentFromZlib(int value);
DUNMAR_LAZY_FUNCTION(zlib, int, dunmarAbsentFromZlib, (int value), (value), -2)

} // namespace

TEST(LazyLibrary, ForwardsToTheLibraryAndFallsBackWhenItOrItsFunctionIsMissing) {
    const char* version = zlibVersion();
    ASSERT_NE(version, nullptr) << "zlib is opened on the first call";
    EXPECT_EQ(version[0], '1');
    EXPECT_EQ(std::strcmp(version, zlibVersion()), 0);

    EXPECT_EQ(dunmarMissingFunction(5), -1) << "a missing library gives the failure value";
    EXPECT_EQ(dunmarMissingFunction(6), -1) << "and keeps giving it";
    EXPECT_EQ(missing.symbol("anything"), nullptr);
    EXPECT_EQ(dunmarAbsentFromZlib(5), -2) << "a function the library lacks gives the failure value";
}

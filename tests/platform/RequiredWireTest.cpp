// The closures an owner cannot work without: listed when unset, loud when called unset.
#include "platform/RequiredWire.h"

#include "support/QtWarnings.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

// wires is declared first, so it is built before the two Required members that are handed it, and
// unset() below lists them in their declaration order.
struct Owner {
    RequiredWires wires;
    Required<int(int)> twice{wires, "twice"};
    Required<void(QString)> onName{wires, "onName"};
};

} // namespace

TEST(RequiredWire, TheUnsetOnesAreNamedAndCalledUnsetTheyLogAndAnswerNothing) {
    Owner owner;
    EXPECT_EQ(owner.wires.unset(), (std::vector<std::string>{"twice", "onName"}));
    {
        const qtwarnings::Expected logged("Owner: the required wire onName is not set");
        const qtwarnings::Expected loggedToo("Owner: the required wire twice is not set");
        owner.wires.expectAllSet("Owner");
    }
    {
        const qtwarnings::Expected logged("the required wire twice was called unset");
        // An unset wire logs the call and returns a value-initialized result, so this int(int)
        // wire gives 0 rather than 42.
        EXPECT_EQ(owner.twice(21), 0);
    }

    owner.twice = [](int n) { return 2 * n; };
    QString heard;
    owner.onName = [&](QString name) { heard = name; };
    // Assigning a closure is what marks a wire set; once both are assigned, expectAllSet logs
    // nothing.
    EXPECT_TRUE(owner.wires.unset().empty());
    owner.wires.expectAllSet("Owner");
    EXPECT_EQ(owner.twice(21), 42);
    owner.onName(QStringLiteral("tab"));
    EXPECT_EQ(heard, "tab");
}

/*
 * Checks how a text/uri-list, the form in which X programs hand over dropped files, turns into
 * local paths. Each case gives a whole list and the paths expected from it, in order.
 */
#include "kit/x11/FileUriList.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace kit {
namespace {

struct UriCase {
    const char* list;
    std::vector<std::string> paths;
};

TEST(FileUriList, LocalFileUrisBecomePathsAndEverythingElseIsLeftOut)
{
    const std::vector<UriCase> cases = {
        {"file:///tmp/a.fxp\r\n", {"/tmp/a.fxp"}},
        {"file:///tmp/a.fxp", {"/tmp/a.fxp"}},
        {"file:///tmp/a.fxp\nfile:///tmp/b.fxb\n", {"/tmp/a.fxp", "/tmp/b.fxb"}},
        {"file://localhost/home/u/x.fxb\r\n", {"/home/u/x.fxb"}},
        {"FILE://LocalHost/x\r\n", {"/x"}},
        {"file:/home/u/kde%20style.fxp\r\n", {"/home/u/kde style.fxp"}},
        {"file:///with%20space/100%25/%C3%A9t%C3%A9.fxp\r\n", {"/with space/100%/\xc3\xa9t\xc3\xa9.fxp"}},
        {"# comment\r\n\r\nfile:///a\r\n#file:///b\r\n", {"/a"}},
        {"file://otherhost/a\r\nhttps://example.org/b.fxp\r\nfile:relative\r\n", {}},
        {"file:///bad%2\r\nfile:///bad%zz\r\nfile:///nul%00x\r\nfile:///ok\r\n", {"/ok"}},
        {"", {}},
    };
    for (const UriCase& test : cases)
        EXPECT_EQ(filePathsFromUriList(test.list), test.paths) << test.list;
}

TEST(FileUriList, ThisMachinesOwnNameIsLocal)
{
    char name[256] = {};
    // One byte less than the array is offered, so the name ends in a zero even if it fills the
    // space.
    ASSERT_EQ(gethostname(name, sizeof name - 1), 0);
    EXPECT_EQ(filePathsFromUriList(std::string("file://") + name + "/a.fxp"), std::vector<std::string>{"/a.fxp"});
}

} // namespace
} // namespace kit

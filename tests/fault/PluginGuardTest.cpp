// The plug-in object survives faults in its guarded operations.

#include "FaultTestSupport.h"
#include "fault/Guard.h"
#include "vst2/kestu.h"
#include "support/FakeHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace faulttest;

namespace {

// Shared by the hook and the checks, so the address expected in the log is the one that was
// written to.
ProtectedPage& page()
{
    static ProtectedPage instance;
    return instance;
}

std::vector<std::string> injectedLabels;

void writeToProtectedPage(const char* label)
{
    // The label must be stored first, because nothing after the faulting write is run.
    injectedLabels.push_back(label);
    writeTo(reinterpret_cast<volatile int*>(page().address() + 0x20));
}

class PluginGuardTest : public FaultReportingTest {
protected:
    FakeHost host;

    void SetUp() override
    {
        FaultReportingTest::SetUp();
        // The labels are global and would carry over from the previous test. The inherited
        // TearDown removes the hook.
        injectedLabels.clear();
    }

    void render(kestu& plugin, int frames)
    {
        std::vector<float> left(static_cast<std::size_t>(frames)), right(static_cast<std::size_t>(frames));
        float* outputs[2] = {left.data(), right.data()};
        plugin.processReplacing(nullptr, outputs, frames);
    }
};

TEST_F(PluginGuardTest, FaultsInInitprocessAndTheDestructorAreReportedAndSurvived)
{
    auto plugin = std::make_unique<kestu>(&FakeHost::callback);
    fault::setFaultInjection(&writeToProtectedPage);

    // A block-size change runs initprocess; it returns normally, and the voice
    // still renders the host's blocks with whatever buffers are left.
    plugin->setBlockSize(512);
    render(*plugin, 512);
    EXPECT_LE(plugin->synth().engineBlockSize(), plugin->synth().blockBuffers().length());

    plugin.reset();

    EXPECT_EQ(injectedLabels, (std::vector<std::string>{"kestu::initprocess", "kestu::~kestu"}));
    ASSERT_EQ(shownMessages().size(), 2u);
    const auto log = entries();
    ASSERT_EQ(log.size(), 2u);
    char accessed[40];
    std::snprintf(accessed, sizeof accessed, " wr %0*zx", int(2 * sizeof(void*)),
                  reinterpret_cast<std::size_t>(page().address() + 0x20));
    const char* labels[] = {"kestu::initprocess", "kestu::~kestu"};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(log[i][1], std::string("Access violation in ") + labels[i]);
        EXPECT_NE(log[i][2].find(accessed), std::string::npos) << log[i][2];
        EXPECT_EQ(log[i][3], "Registers.");
    }
}

TEST_F(PluginGuardTest, WithoutFaultsNothingIsReported)
{
    auto plugin = std::make_unique<kestu>(&FakeHost::callback);
    plugin->setBlockSize(512);
    EXPECT_EQ(plugin->synth().blockBuffers().length(), 512);
    plugin.reset();
    EXPECT_TRUE(shownMessages().empty());
    EXPECT_TRUE(entries().empty());
}

TEST_F(PluginGuardTest, FaultWhileLoadingAProgramIsReportedAndTheLoadFails)
{
    auto plugin = std::make_unique<kestu>(&FakeHost::callback);
    const std::string file = logFolder.file("saved.fxb");
    plugin->synth().saveProgram(file, false);
    char before[32] = {};
    plugin->getProgramName(before);
    const float volume = plugin->getParameter(parameters::kOsc1Pulsewidth);

    fault::setFaultInjection(&writeToProtectedPage);
    EXPECT_FALSE(plugin->synth().loadProgram(file, false));
    fault::setFaultInjection(nullptr);

    EXPECT_EQ(injectedLabels, std::vector<std::string>{"kestu::loadProgram"});
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_NE(shownMessages()[0].text.find("Access violation in kestu::loadProgram"), std::string::npos);
    const auto log = entries();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0][1], "Access violation in kestu::loadProgram");

    // The host goes on: nothing was loaded, the voice renders, and the next load works.
    char after[32] = {};
    plugin->getProgramName(after);
    EXPECT_STREQ(after, before);
    EXPECT_EQ(plugin->getParameter(parameters::kOsc1Pulsewidth), volume);
    render(*plugin, 256);
    EXPECT_TRUE(plugin->synth().loadProgram(file, false));
    EXPECT_EQ(entries().size(), 1u);
}

} // namespace

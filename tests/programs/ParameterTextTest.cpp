#include "vst2/kestu.h"
#include "programs/ParameterDisplay.h"
#include "programs/ParameterTable.h"
#include "programs/ParameterText.h"
#include "support/FakeHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Values across the whole range, the menu entries and the switch points.
std::vector<float> probeValues()
{
    std::vector<float> values;
    for (int i = 0; i <= 20000; ++i)
        values.push_back(static_cast<float>(i) / 20000.0f);
    for (int entry = 0; entry < 5; ++entry)
        values.push_back(static_cast<float>(entry) / 100.0f);
    values.insert(values.end(), {0.4999999f, 0.5000001f, 1e-7f, 0.9999999f, -0.5f, 1.5f});
    return values;
}

class ParameterTextTest : public ::testing::Test {
protected:
    FakeHost host;
    std::unique_ptr<kestu> plugin = std::make_unique<kestu>(&FakeHost::callback);

    std::string shownByPlugin(int index, float value)
    {
        char text[64] = {};
        plugin->setParameter(index, value);
        plugin->getParameterDisplay(index, text);
        return text;
    }

    static std::string displayOf(int index, float value)
    {
        char text[parameters::displaySize] = {};
        parameters::displayOfValue(index, value, text);
        return text;
    }
};

} // namespace

// The display a value would get is the one the plug-in shows once it is set.
TEST_F(ParameterTextTest, DisplayOfValueIsWhatThePluginShows)
{
    for (int index = 0; index < parameters::count; ++index)
        for (float value : probeValues())
            ASSERT_EQ(displayOf(index, value), shownByPlugin(index, value)) << "parameter " << index << " at " << value;
}

// Every display text reads back, bare, with its label and in other cases,
// into a value the plug-in shows with the same text.
TEST_F(ParameterTextTest, EveryDisplayReadsBackToTheSameDisplay)
{
    for (int index = 0; index < parameters::count; ++index) {
        const std::string label = parameters::labelOf(index);
        for (float value : probeValues()) {
            const std::string shown = displayOf(index, value);
            if (shown.empty())
                continue;
            std::vector<std::string> typed{shown, shown + " " + label, " " + shown + label + " "};
            std::string upper = shown;
            for (char& c : upper)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            typed.push_back(upper);
            for (const std::string& text : typed) {
                float read = -1.0f;
                ASSERT_TRUE(parameters::valueFromDisplay(index, text.c_str(), read))
                    << "parameter " << index << " text \"" << text << "\"";
                ASSERT_GE(read, 0.0f);
                ASSERT_LE(read, 1.0f);
                ASSERT_EQ(shownByPlugin(index, read), shown) << "parameter " << index << " text \"" << text << "\"";
            }
        }
    }
}

TEST(ParameterText, ValuesBeyondTheRangeTakeItsNearestEnd)
{
    struct Case {
        int index;
        const char* text;
        float expected;
    };
    const Case cases[] = {
        {parameters::kOsc1Pulsewidth, "200.0 %", 1.0f},     {parameters::kOsc1Pulsewidth, "-3", 0.0f},         {parameters::kOsc1Level, "-90 dB", 0.0f}, {parameters::kOsc1Level, "+12", 1.0f},
        {2, "99", 0.5f + 24.0f / 48.0f}, {2, "-99", 0.0f}, {20, "0 Hz", 0.0f},  {20, "1000", 1.0f},
        {parameters::kDcfAttack, "1e9 ms", 1.0f},     {parameters::kVelocityDepth, "-1", 0.0f},
    };
    for (const Case& c : cases) {
        float read = -1.0f;
        ASSERT_TRUE(parameters::valueFromDisplay(c.index, c.text, read)) << c.text;
        EXPECT_FLOAT_EQ(read, c.expected) << "parameter " << c.index << " text \"" << c.text << "\"";
    }
}

TEST(ParameterText, TextThatIsNoDisplayIsRefusedWithTheValueKept)
{
    struct Case {
        int index;
        const char* text;
    };
    const Case cases[] = {
        {0, ""},         {0, "Sawtooth"}, {0, "Pulse Hz"}, {19, "Square"}, {5, "1"},      {18, "yes"},
        {1, "abc"},      {1, "50 Hz"},    {1, "50%%"},     {4, "nan"},     {4, "inf dB"}, {30, "1e400"},
        {parameters::kDcfAttack, "12 ms x"}, {parameters::kTriggerMode, "1"},       {parameters::kFormatMarker, "0.5"},     {-1, "1"},      {62, "1"},     {parameters::kOsc1FineTune, "  "},
    };
    for (const Case& c : cases) {
        float read = 0.25f;
        EXPECT_FALSE(parameters::valueFromDisplay(c.index, c.text, read)) << "parameter " << c.index << " \"" << c.text << "\"";
        EXPECT_EQ(read, 0.25f);
    }
    float read = 0.25f;
    EXPECT_FALSE(parameters::valueFromDisplay(parameters::kOsc1Pulsewidth, nullptr, read));
}

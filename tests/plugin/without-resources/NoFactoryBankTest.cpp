// A library that carries no factory bank still starts with 64 usable programs.

#include "plugin/PluginFixture.h"

#include "platform/Resources.h"

using namespace vst;

TEST_F(PluginTest, WithoutTheFactoryBankEveryProgramIsDefault)
{
    EXPECT_FALSE(platform::findResource("PRESET_RESOURCE", "PRESETS"));
    const ProgramRecord fresh;
    for (VstInt32 i = 0; i < 64; ++i) {
        char name[64] = "";
        ASSERT_EQ(hostDispatch(effGetProgramNameIndexed, i, 0, name), 1);
        EXPECT_STREQ(name, "Default") << "slot " << i;
    }
    EXPECT_EQ(plugin->getProgram(), 0);
    for (int p = 0; p < parameters::count; ++p) {
        if (p == parameters::kFormatMarker)
            continue;
        EXPECT_EQ(plugin->getParameter(p), fresh.values[p]) << "parameter " << p;
    }
    EXPECT_EQ(plugin->programs[0].values[parameters::kFormatMarker], 1.0f); // selected, so marked current
}

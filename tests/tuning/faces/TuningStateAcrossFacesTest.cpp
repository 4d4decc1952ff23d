// A tuned session as each face's host keeps it: the state the face saves
// carries the tuning, a fresh instance given those bytes saves the very
// same bytes again, a session from before tunings (version 1) still loads
// and sets the tuning back to equal temperament, and a state whose tuning is
// damaged is refused whole.

#include "PluginHost.h"
#include "PluginHost.h"
#include "TuningFiles.h"
#include "programs/StateChunk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kFxID = 0x566F6B31; // "Vok1"

std::string file(const char* name) { return std::string(TUNING_FILES) + "/" + name; }

std::unique_ptr<render::PluginHost> open(const char* face) { return render::openPlugin(face, 44100.0, 512); }

TuningState tuningIn(const Bytes& state)
{
    ProgramBank bank;
    int current = 0;
    TuningState tuning;
    EXPECT_TRUE(statechunk::readState(state.data(), state.size(), kFxID, bank, current, tuning));
    return tuning;
}

class TuningStateAcrossFaces : public testing::TestWithParam<const char*> {};

} // namespace

TEST_P(TuningStateAcrossFaces, ATunedSessionComesBackByteForByte)
{
    const Bytes plain = open(GetParam())->saveStateBytes();
    EXPECT_TRUE(tuningIn(plain).isEqual());

    Bytes tuned;
    {
        auto plugin = open(GetParam());
        render::applyTuningFiles(*plugin, file("just5.scl"), file("just5-432.kbm"));
        tuned = plugin->saveStateBytes();
    }
    const TuningState tuning = tuningIn(tuned);
    EXPECT_EQ(tuning.source, TuningState::Source::kScala);
    EXPECT_NE(tuning.scaleText.find("5-limit just intonation"), std::string::npos);
    EXPECT_NE(tuning.mapText.find("432.0"), std::string::npos);

    auto restored = open(GetParam());
    restored->loadStateBytes(tuned);
    EXPECT_EQ(restored->saveStateBytes(), tuned);

    // A session saved before tunings: equal temperament again, and saved as it was.
    restored->loadStateBytes(plain);
    EXPECT_EQ(restored->saveStateBytes(), plain);
}

TEST_P(TuningStateAcrossFaces, AStateWithADamagedTuningIsRefusedWhole)
{
    auto plugin = open(GetParam());
    render::applyTuningFiles(*plugin, file("edo19.scl"), "");
    const Bytes before = plugin->saveStateBytes();

    TuningState broken;
    broken.source = TuningState::Source::kScala;
    broken.scaleText = "cut short\n5\n100.0\n";
    const Bytes damaged = statechunk::withTuning(open(GetParam())->saveStateBytes(), broken);
    ASSERT_FALSE(damaged.empty());
    EXPECT_THROW(plugin->loadStateBytes(damaged), render::HostError);
    EXPECT_EQ(plugin->saveStateBytes(), before);
}

INSTANTIATE_TEST_SUITE_P(Faces, TuningStateAcrossFaces,
                         testing::Values(KESTU_VST2_PATH, KESTU_CLAP_PATH, KESTU_VST3_PATH, KESTU_LV2_PATH),
                         [](const testing::TestParamInfo<const char*>& info) {
                             const std::string path = info.param;
                             return path.substr(path.rfind('.') + 1);
                         });

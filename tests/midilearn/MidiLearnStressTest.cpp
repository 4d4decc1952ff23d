// Audio threads binding and dispatching while the user-interface thread
// edits, clears and loads the same map. Run under ThreadSanitizer
// (scripts/test.sh --tsan) this proves the exchange race-free; everywhere it
// checks that no binding is lost and that a binding message always moves
// its parameter in its own block.

#include "midilearn/MidiLearnMap.h"
#include "support/ConfigHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <thread>

namespace {

constexpr std::int32_t vok1 = 'V' << 24 | 'o' << 16 | 'k' << 8 | '1';

// Records without allocating, as an audio-thread plug-in would.
struct CountingPlugin {
    int calls = 0;
    int lastParameter = -1;
    bool sawParameter[64] = {};
    bool sawNonParameter = false;
    void setParameterAutomated(int index, float)
    {
        ++calls;
        lastParameter = index;
        if (index >= 0 && index < MidiLearnMap::parameterCount)
            sawParameter[index] = true;
        else
            sawNonParameter = true;
    }
};

} // namespace

TEST(MidiLearnStress, BindingsMadeDuringEditsMoveTheirParameterInTheSameBlock)
{
    auto map = std::make_unique<MidiLearnMap>("Software\\Vok\\Kestu");
    map->startLearning();
    std::atomic<bool> done{false};

    // The editor unbinds parameters the binder never learns, and reads.
    std::thread editor([&] {
        for (int k = 0; !done.load(); ++k) {
            map->forgetParameter(40 + k % 22);
            if (k % 8 == 0)
                (void)map->mapBytes();
        }
    });
    // A second instance's audio thread applies whatever is bound.
    std::atomic<bool> otherSawNonParameter{false};
    std::thread otherInstance([&] {
        CountingPlugin plugin;
        for (int k = 0; !done.load(); ++k)
            map->dispatchController(plugin, k % 120, 0.5f);
        otherSawNonParameter = plugin.sawNonParameter;
    });

    constexpr int blocks = 20000;
    int missed = 0;
    for (int i = 0; i < blocks; ++i) {
        const int parameter = i % 40;
        const int controller = (i * 7) % 120;
        map->selectParameter(parameter);
        map->learnController(controller);
        CountingPlugin plugin;
        map->dispatchController(plugin, controller, 1.0f);
        missed += plugin.sawParameter[parameter] ? 0 : 1;
        EXPECT_FALSE(plugin.sawNonParameter);
    }
    done = true;
    editor.join();
    otherInstance.join();

    EXPECT_EQ(missed, 0) << "binding messages that did not reach their parameter";
    EXPECT_FALSE(otherSawNonParameter.load());
    // Learned bindings stay unique: each parameter in exactly one list, the
    // one its last control change chose.
    for (int parameter = 0; parameter < 40; ++parameter) {
        int lastBlock = blocks - 1;
        while (lastBlock % 40 != parameter)
            --lastBlock;
        int occurrences = 0;
        for (int c = 0; c < 128; ++c)
            for (const int p : map->parameters(c))
                occurrences += p == parameter ? 1 : 0;
        EXPECT_EQ(occurrences, 1) << parameter;
        const auto list = map->parameters((lastBlock * 7) % 120);
        EXPECT_NE(std::find(list.begin(), list.end(), parameter), list.end()) << parameter;
    }
}

TEST(MidiLearnStress, ClearsAndImportsRaceWithBindingAndDispatchSafely)
{
    ScopedConfigHome home;
    auto map = std::make_unique<MidiLearnMap>("Software\\Vok\\Kestu");
    map->setPluginId(vok1);
    const std::string file = home.path("layout.ccm");
    {
        std::ofstream out(file, std::ios::binary);
        out << "MCCMVok1";
        for (int c = 0; c < 120; ++c)
            out << static_cast<char>(c) << static_cast<char>(c % 62) << static_cast<char>((c + 1) % 62) << '\xff';
    }
    map->startLearning();
    std::atomic<bool> done{false};

    std::thread editor([&] {
        for (int k = 0; k < 400; ++k) {
            if (k % 2 == 0)
                map->clearAll();
            else
                EXPECT_TRUE(map->importFile(file));
            map->startLearning();
        }
        done = true;
    });
    const auto audio = [&](int seed) {
        CountingPlugin plugin;
        for (int k = seed; !done.load(); ++k) {
            map->selectParameter(k % 62);
            map->learnController(k % 120);
            map->dispatchController(plugin, (k * 13) % 120, 0.25f);
        }
        EXPECT_FALSE(plugin.sawNonParameter);
    };
    std::thread first(audio, 0), second(audio, 1);
    editor.join();
    first.join();
    second.join();

    EXPECT_TRUE(map->importFile(file));
    EXPECT_EQ(map->parameters(5), (std::vector<int>{5, 6}));
}

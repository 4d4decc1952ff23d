#include "tuning/KeyboardMap.h"
#include "tuning/ScalaScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct Refusal {
    const char* text;
    int line;
    const char* fault; // a part of the message
};

} // namespace

TEST(ScalaScale, ReadsCentsRatiosCommentsAndTheDescription)
{
    const std::string text = "! meantone.scl\r\n"
                             "!\r\n"
                             "  Quarter-comma meantone, a few notes  \r\n"
                             " 4\r\n"
                             "!\r\n"
                             " 193.15686 the second\r\n"
                             " 5/4\r\n"
                             " 3/2 fifth\r\n"
                             " 2\r\n";
    ScalaScale scale;
    ReadError error;
    ASSERT_TRUE(readScalaScale(text, scale, error)) << error.message();
    EXPECT_EQ(scale.description, "Quarter-comma meantone, a few notes");
    ASSERT_EQ(scale.size(), 4);
    EXPECT_DOUBLE_EQ(scale.degrees[0], 193.15686);
    EXPECT_NEAR(scale.degrees[1], 386.3137, 1e-4);
    EXPECT_NEAR(scale.degrees[2], 701.955, 1e-3);
    EXPECT_DOUBLE_EQ(scale.period(), 1200.0);
    // Degrees beyond one period, and below the unison.
    EXPECT_DOUBLE_EQ(scale.centsOf(0), 0.0);
    EXPECT_NEAR(scale.centsOf(6), 1200.0 + 386.3137, 1e-4);
    EXPECT_NEAR(scale.centsOf(-1), -1200.0 + 701.955, 1e-3);
}

TEST(ScalaScale, AnEmptyDescriptionAndBareLineEndsAreFine)
{
    ScalaScale scale;
    ReadError error;
    ASSERT_TRUE(readScalaScale("\n1\n1200.0", scale, error)) << error.message();
    EXPECT_EQ(scale.description, "");
    EXPECT_EQ(scale.degrees, std::vector<double>{1200.0});
    ASSERT_TRUE(readScalaScale("two\r2\r700.\r2/1\r", scale, error)) << error.message();
    EXPECT_EQ(scale.degrees, (std::vector<double>{700.0, 1200.0}));
}

TEST(ScalaScale, RefusesWithTheLineAndTheFault)
{
    const Refusal cases[] = {
        {"", 0, "no description"},
        {"! only a comment\n", 0, "no description"},
        {"name\n", 2, "number of notes is missing"},
        {"name\nmany\n100.0\n", 2, "not a number of notes"},
        {"name\n0\n", 2, "0 notes"},
        {"name\n-3\n", 2, "-3 notes"},
        {"name\n5000\n", 2, "5000 notes"},
        {"name\n2\n100.0\n", 2, "1 of its 2 notes"},
        {"name\n2\n!c\n100.0\nabc\n", 5, "neither cents nor a ratio"},
        {"name\n1\n1e3\n", 3, "neither cents nor a ratio"},
        {"name\n1\n12.5.1\n", 3, "not a value in cents"},
        {"name\n1\n0/1\n", 3, "not positive"},
        {"name\n1\n3/0\n", 3, "not positive"},
        {"name\n1\n-3/2\n", 3, "neither cents nor a ratio"},
        {"name\n2\n100.0\n\n", 4, "a note is missing"},
        {"name\n1\ninf\n", 3, "neither cents nor a ratio"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.text);
        ScalaScale scale = ScalaScale::equalTemperament();
        ReadError error;
        EXPECT_FALSE(readScalaScale(c.text, scale, error));
        EXPECT_EQ(error.line, c.line);
        EXPECT_NE(error.fault.find(c.fault), std::string::npos) << error.fault;
        EXPECT_EQ(scale.size(), 12) << "a refused file changes nothing";
    }
}

TEST(KeyboardMap, ReadsEveryFieldAndUnmappedKeys)
{
    const std::string text = "! a map\n"
                             "7\n"
                             "10\n"
                             "100\n"
                             "62\n"
                             "64\n"
                             "432.0\n"
                             "12\n"
                             "! the map\n"
                             "0\n"
                             "x\n"
                             "2\n"
                             "X\n"
                             "4\n";
    KeyboardMap map;
    ReadError error;
    ASSERT_TRUE(readKeyboardMap(text, map, error)) << error.message();
    EXPECT_EQ(map.size, 7);
    EXPECT_EQ(map.firstKey, 10);
    EXPECT_EQ(map.lastKey, 100);
    EXPECT_EQ(map.middleKey, 62);
    EXPECT_EQ(map.referenceKey, 64);
    EXPECT_NEAR(map.referenceCents, 1200.0 * std::log2(432.0 / 8.175), 1e-9);
    EXPECT_EQ(map.octaveDegree, 12);
    // A map that ends early leaves its last steps unmapped.
    EXPECT_EQ(map.degrees, (std::vector<int>{0, -1, 2, -1, 4, -1, -1}));
}

TEST(KeyboardMap, RefusesWithTheLineAndTheFault)
{
    const Refusal cases[] = {
        {"", 1, "map size is missing"},
        {"12\n0\n127\n60\n69\n440.0\n", 7, "octave degree is missing"},
        {"-1\n", 1, "outside 0 to 4096"},
        {"12\n0\n128\n", 3, "the last key 128"},
        {"12\n90\n20\n60\n69\n440.0\n12\n", 5, "below the first"},
        {"12\n0\n127\nmiddle\n", 4, "not the middle key"},
        {"0\n0\n127\n60\n69\nloud\n12\n", 6, "not a frequency"},
        {"0\n0\n127\n60\n69\n-440.0\n12\n", 6, "not a frequency"},
        {"0\n0\n127\n60\n69\n0.0\n12\n", 6, "not a frequency"},
        {"0\n0\n127\n60\n69\n900000.0\n12\n", 6, "outside 0.01 to 100000"},
        {"0\n0\n127\n60\n69\n440.0\n-1\n", 7, "not a scale degree"},
        {"2\n0\n127\n60\n69\n440.0\n12\n0\ny\n", 9, "neither a scale degree nor x"},
        {"2\n0\n127\n60\n69\n440.0\n12\n-4\n", 8, "neither a scale degree nor x"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.text);
        KeyboardMap map;
        ReadError error;
        EXPECT_FALSE(readKeyboardMap(c.text, map, error));
        EXPECT_EQ(error.line, c.line);
        EXPECT_NE(error.fault.find(c.fault), std::string::npos) << error.fault;
        EXPECT_EQ(map.middleKey, 60) << "a refused file changes nothing";
    }
}

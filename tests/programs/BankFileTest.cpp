// Bank file images read from memory: the layout, per-program parameter
// counts, names, and damaged data that must be refused without reading past it.

#include "programs/BankFormat.h"
#include "programs/ChunkLayout.h"
#include "programs/ParameterTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Builds bank images in memory with labelledBank, then damages, cuts or resizes them and checks
// what BankFile makes of them. The labels let a test tell from a value alone which program and
// parameter it came from. Images go through readExact, which hands BankFile a block without spare
// bytes behind the data. The offsets used throughout follow from one layout: a 156-byte bank
// header, then one record per program made of a 56-byte header and four bytes per parameter, so 62
// parameters take 304 bytes.
constexpr std::int32_t vok1 = fourCharacters("Vok1");

// Stores the value big-endian, highest byte first: 64 becomes 00 00 00 40. It overwrites in place,
// so the image must already hold four bytes from the offset.
void putInteger(std::vector<unsigned char>& image, std::size_t offset, std::uint32_t value)
{
    for (int b = 0; b < 4; ++b)
        image[offset + static_cast<std::size_t>(b)] = static_cast<unsigned char>(value >> (24 - 8 * b));
}

std::uint32_t integerAt(const std::vector<unsigned char>& image, std::size_t offset)
{
    // Each byte is widened to unsigned before the shift; left as a promoted int, a byte of 0x80 or
    // more would be shifted into the sign bit.
    return (std::uint32_t{image[offset]} << 24) | (std::uint32_t{image[offset + 1]} << 16) |
           (std::uint32_t{image[offset + 2]} << 8) | std::uint32_t{image[offset + 3]};
}

// A bank whose values say where they came from: program i, parameter p holds i + p/100.
std::vector<unsigned char> labelledBank(int programs = 64, int parameters = 62)
{
    BankFile bank(vok1, programs, parameters, "");
    for (int i = 0; i < programs; ++i) {
        bank.program(i).setName("P" + std::to_string(i));
        for (int p = 0; p < parameters; ++p)
            bank.program(i).value(p) = static_cast<float>(i) + static_cast<float>(p) / 100.0f;
    }
    return bankFormat.writeToMemory(bank);
}

// Reads an image from a heap block of exactly its size, so any read past the
// end is caught by the address sanitizer in CI.
bool readExact(BankFile& bank, const std::vector<unsigned char>& image)
{
    // An empty image still gets a one-byte block, while the size passed on stays 0.
    auto copy = std::make_unique<unsigned char[]>(image.size() + (image.empty() ? 1 : 0));
    std::memcpy(copy.get(), image.data(), image.size());
    return bank.loadFromMemory(copy.get(), image.size());
}

} // namespace

TEST(BankFile, WrittenLayout)
{
    const auto image = labelledBank();
    // 156 + 64 * 304 = 19612. The size fields checked below leave out the first eight bytes of
    // their chunk, giving 19604 for the bank and 296 for a program.
    ASSERT_EQ(image.size(), 19612u);
    struct Field {
        std::size_t offset;
        std::uint32_t value;
    } fields[] = {
        {0, 0x43636E4B},  {4, 19604},     {8, 0x4678426B},   {12, 1},          {16, 0x566F6B31},
        {20, 1},          {24, 64},       {28, 0},           {152, 0},         {156, 0x43636E4B},
        {160, 296},       {164, 0x4678436B}, {168, 1},       {172, 0x566F6B31}, {176, 1},
        {180, 62},
    };
    for (const auto& field : fields)
        EXPECT_EQ(integerAt(image, field.offset), field.value) << "offset " << field.offset;
    // The first program starts at 156, its name at 184 and its values at 212. Comparing four bytes
    // also checks that zeros follow the name.
    EXPECT_EQ(std::memcmp(&image[184], "P0\0\0", 4), 0);
    EXPECT_EQ(integerAt(image, 212 + 4), 0x3C23D70Au); // 0.01f, program 0 parameter 1
}

TEST(BankFile, ReadsBackWhatWasWritten)
{
    BankFile bank(vok1, 64, 62, "");
    ASSERT_TRUE(readExact(bank, labelledBank()));
    for (int i : {0, 1, 37, 63}) {
        EXPECT_EQ(bank.program(i).getName(), "P" + std::to_string(i));
        for (int p : {parameters::kOsc1Waveform, parameters::kCutoff, parameters::kVelocityDepth})
            EXPECT_EQ(bank.program(i).value(p), static_cast<float>(i) + static_cast<float>(p) / 100.0f);
    }
}

TEST(BankFile, ProgramsWithOtherParameterCounts)
{
    // Shorter lists leave the rest of the image's values at 0; longer ones grow it.
    for (int count : {40, 70, 0}) {
        BankFile bank(vok1, 64, 62, "");
        for (int i = 0; i < 64; ++i)
            for (int p = 0; p < parameters::count; ++p)
                bank.program(i).value(p) = 9.0f;
        ASSERT_TRUE(readExact(bank, labelledBank(64, count))) << count;
        ProgramFile& program = bank.program(5);
        EXPECT_EQ(program.getParameterCount(), std::max(count, 62)) << count;
        for (int p = 0; p < program.getParameterCount(); ++p)
            ASSERT_EQ(program.value(p), p < count ? 5.0f + static_cast<float>(p) / 100.0f : 0.0f) << count << "/" << p;
    }
}

TEST(BankFile, NameFieldWithoutTerminator)
{
    auto image = labelledBank();
    // Fills bytes 184 to 211, the whole name field, so the name's length can come only from the
    // field's size. The first value, at 212, must stay untouched.
    std::memset(&image[184], 'N', 28);
    BankFile bank(vok1, 64, 62, "");
    ASSERT_TRUE(readExact(bank, image));
    EXPECT_EQ(bank.program(0).getName(), std::string(28, 'N'));
    EXPECT_EQ(bank.program(0).value(0), 0.0f);
}

TEST(BankFile, DamagedImagesAreRefused)
{
    const auto good = labelledBank();
    // Offset 19308. The parameter count sits 24 bytes into a program record, and a cut at +55
    // leaves its header one byte short. A count of 63 there asks for four bytes more than the
    // image has.
    const std::size_t lastProgram = 156 + 63 * 304;
    struct Case {
        const char* what;
        std::size_t cutTo; // 0: keep the full size
        std::size_t offset;
        std::uint32_t value;
    } cases[] = {
        {"no data", 1, 0, 0x43636E4B},
        {"header cut", 155, 0, 0x43636E4B},
        {"header only", 156, 0, 0x43636E4B},
        {"last program's header cut", lastProgram + 55, 0, 0x43636E4B},
        {"last value cut", good.size() - 1, 0, 0x43636E4B},
        {"chunk magic", 0, 0, 0x636E4B43},
        {"format magic", 0, 8, 0x4678436B},
        {"fxID", 0, 16, 0x566F6B32},
        {"program count 32", 0, 24, 32},
        {"program count -1", 0, 24, 0xFFFFFFFF},
        {"negative parameter count", 0, lastProgram + 24, 0xFFFFFFFE},
        {"absurd parameter count", 0, lastProgram + 24, 10001},
        {"parameter count past the data", 0, lastProgram + 24, 63},
        {"parameter count wrapping the offset", 0, 156 + 24, 0x7FFFFFFF},
    };
    // Cases that only cut rewrite the magic already at offset 0, so the cut is their sole damage.
    // For 0x7FFFFFFF, four bytes per value comes to -4 in 32 bits, which a plain end-of-data
    // comparison could let through.
    for (const auto& c : cases) {
        auto image = good;
        putInteger(image, c.offset, c.value);
        // The integer is written before the cut, while its offset is still inside the image. As 0
        // means full size, a cutTo of 1 stands for an empty image.
        if (c.cutTo != 0)
            image.resize(c.cutTo - (c.cutTo == 1 ? 1 : 0));
        BankFile bank(vok1, 64, 62, "");
        EXPECT_FALSE(readExact(bank, image)) << c.what;
    }
    BankFile bank(vok1, 64, 62, "");
    EXPECT_FALSE(bank.loadFromMemory(nullptr, 19612)) << "no data pointer";
}

TEST(BankFile, IndicesAreLimited)
{
    BankFile bank(vok1, 2, 3, "bank");
    bank.program(1).value(2) = 0.5f;
    // Indices outside the range land on the nearest end instead of failing, for programs and
    // parameters alike.
    EXPECT_EQ(&bank.program(5), &bank.program(1));
    EXPECT_EQ(&bank.program(-3), &bank.program(0));
    EXPECT_EQ(bank.program(1).value(99), 0.5f);
    EXPECT_EQ(bank.getName(), "bank");

    bank.setParameterCount(5);
    EXPECT_EQ(bank.program(0).getParameterCount(), 5);
    EXPECT_EQ(bank.program(1).value(2), 0.5f);
    // Unlike a change of parameter count, which keeps the values, a change of program count clears
    // the programs, including those that existed before.
    bank.setProgramCount(4);
    EXPECT_EQ(bank.getProgramCount(), 4);
    EXPECT_EQ(bank.program(1).value(2), 0.0f);
}

// The store's text format: what it writes it reads back, and anything
// damaged reads as nothing at all.

#include "platform/SettingsFile.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

// The length is passed along, so text with NUL bytes in it reaches the parser whole.
ParseResult parse(const std::string& text, SettingsDocument& document)
{
    return parseSettingsFile(reinterpret_cast<const unsigned char*>(text.data()), text.size(), document);
}

std::vector<unsigned char> bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

} // namespace

TEST(SettingsFile, AwkwardNamesAndDataSurviveARoundTrip)
{
    SettingsDocument document;
    // The reference is not used after the next findOrAdd, so it need not survive the list of keys
    // growing.
    StoredKey& key = document.findOrAdd("Software\\Vok\\Kestu");
    // Space, line feed and percent sign all have a meaning in the format, as separator, line end
    // and escape, so they must be escaped when written.
    key.set({"programpath", ValueType::string, bytes("/home/a user/100% sure\n.fxb")});
    key.set({"with space=and%", ValueType::string, bytes("")});
    key.set({"MidiAutomation", ValueType::binary, {7, 45, 0xFF, 0, 74}});
    // An empty binary value must come back as binary, distinct from the empty string above.
    key.set({"empty", ValueType::binary, {}});
    document.findOrAdd("Other\\Key").set({"x", ValueType::string, {'a', 0, 'b'}});

    const std::string text = formatSettingsFile(document);
    SettingsDocument back;
    ASSERT_EQ(parse(text, back), ParseResult::ok) << text;
    ASSERT_EQ(back.keys.size(), 2u);
    const StoredKey* read = back.find("SOFTWARE\\vok\\KESTU"); // registry names ignore case
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->values.size(), 4u);
    // Values are looked up by name, so the order in which they are read back is left open.
    for (const auto& value : document.keys[0].values) {
        const StoredValue* got = read->find(value.name);
        ASSERT_NE(got, nullptr) << value.name;
        EXPECT_EQ(got->type, value.type) << value.name;
        EXPECT_EQ(got->data, value.data) << value.name;
    }
    EXPECT_EQ(back.find("other\\key")->find("X")->data, (std::vector<unsigned char>{'a', 0, 'b'}));
}

TEST(SettingsFile, DamagedTextIsCorruptAndYieldsNothing)
{
    const std::string good = "kestu-settings 1\nkey K\nsz a b\nbin c 0AFF\nend\n";
    SettingsDocument document;
    // The undamaged text must parse first, otherwise the cases below could be failing for some
    // other reason.
    ASSERT_EQ(parse(good, document), ParseResult::ok);

    // Two cases sit just past a limit: a name of 256 characters, and a value of maximumValueSize +
    // 1 bytes written as twice as many hex digits. In "sz  b" the two spaces enclose an empty
    // name. The 64 zeros need an explicit count, as a literal would end at the first one.
    const std::pair<const char*, std::string> cases[] = {
        {"empty file", ""},
        {"truncated before the end line", good.substr(0, good.size() - 4)},
        {"truncated inside a line", good.substr(0, 30)},
        {"end line without newline", good.substr(0, good.size() - 1)},
        {"text after the end line", good + "sz x y\n"},
        {"wrong header", "kestu-setting 1\nend\n"},
        {"version not a number", "kestu-settings one\nend\n"},
        {"value before any key", "kestu-settings 1\nsz a b\nend\n"},
        {"unknown value type", "kestu-settings 1\nkey K\ndword a 1\nend\n"},
        {"odd hex digits", "kestu-settings 1\nkey K\nbin a ABC\nend\n"},
        {"non-hex digits", "kestu-settings 1\nkey K\nbin a GG\nend\n"},
        {"cut escape", "kestu-settings 1\nkey K\nsz a b%4\nend\n"},
        {"bad escape", "kestu-settings 1\nkey K\nsz a %ZZ\nend\n"},
        {"raw control byte", "kestu-settings 1\nkey K\nsz a b\tc\nend\n"},
        {"extra field", "kestu-settings 1\nkey K\nsz a b c\nend\n"},
        {"empty name", "kestu-settings 1\nkey K\nsz  b\nend\n"},
        {"NUL in a name", "kestu-settings 1\nkey K\nsz a%00b c\nend\n"},
        {"empty key path", "kestu-settings 1\nkey \nend\n"},
        {"name too long", "kestu-settings 1\nkey K\nsz " + std::string(256, 'n') + " v\nend\n"},
        {"value too large", "kestu-settings 1\nkey K\nbin a " + std::string(2 * (maximumValueSize + 1), '0') + "\nend\n"},
        {"binary zeros", std::string(64, '\0')},
    };
    for (const auto& [label, text] : cases) {
        // Puts a key in the document before each parse, so an empty result proves that the parser
        // cleared it and did not merely add nothing.
        document.findOrAdd("left over");
        EXPECT_EQ(parse(text, document), ParseResult::corrupt) << label;
        EXPECT_TRUE(document.keys.empty()) << label;
    }
}

TEST(SettingsFile, ALaterVersionIsRecognisedAsSuch)
{
    SettingsDocument document;
    // The second line would be corrupt in version 1. The version in the header has to decide
    // before the rest is judged, so that a newer store is not mistaken for a damaged one.
    EXPECT_EQ(parse("kestu-settings 2\nwhatever a later version writes\nend\n", document), ParseResult::newerVersion);
    EXPECT_TRUE(document.keys.empty());
}

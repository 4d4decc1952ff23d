// The tuning's place on the panel as a user meets it: its name along the top
// of the speaker grille, the menu it opens (a scale or a map through the
// file dialog where the last one was, equal temperament, MTS-ESP), Scala
// files dropped on the panel, and a refused file's reason shown in its place.

#include "EditorFixture.h"

#include "editor/CaptionMenu.h"
#include "kit/MenuPopup.h"
#include "platform/FileChooser.h"
#include "support/TempFolder.h"

#include <deque>
#include <fstream>

using namespace editortest;
using platform::FileChooserRequest;

namespace {

enum TuningEntry { loadScale, loadMap, equal, mts, mtsWhileHeld };

class AnsweringChooser : public platform::FileChooser {
public:
    std::vector<FileChooserRequest> requests;
    std::deque<std::string> answers;

    bool choose(const FileChooserRequest& request, std::string& path) override
    {
        requests.push_back(request);
        path = answers.empty() ? std::string() : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return !path.empty();
    }
};

class EditorTuningTest : public EditorTest {
protected:
    AnsweringChooser chooser;
    testsupport::TempFolder folder;

    void SetUp() override
    {
        platform::setFileChooser(&chooser);
        ASSERT_TRUE(openEditor());
        idle();
    }
    void TearDown() override { platform::setFileChooser(nullptr); }

    std::string write(const char* name, const std::string& text)
    {
        const std::string path = folder.file(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    const std::string& shown() { return control<CaptionMenu>(layout::program::tuningMenuTag).caption(); }

    void choose(int entry)
    {
        const kit::Point at = centreOf(layout::program::tuningMenu);
        window().click(at.x, at.y);
        idle();
        auto* popup = dynamic_cast<kit::MenuPopup*>(editor->getFrame()->popup());
        ASSERT_NE(popup, nullptr);
        const kit::Rect rect = popup->entryRect(entry);
        window().lastPopup()->click(rect.left + 3, (rect.top + rect.bottom) / 2);
        idle();
        idle();
    }
};

} // namespace

TEST_F(EditorTuningTest, TheMenuLoadsAScaleAndAMapWhereTheLastWasAndGoesBackToEqual)
{
    EXPECT_EQ(shown(), "tuning: 12-TET");
    const auto before = pixelsIn(layout::program::tuningMenu);

    const std::string scale = write("fifths.scl", "! fifths\nA chain of fifths\n2\n3/2\n2/1\n");
    chooser.answers.push_back(scale);
    choose(loadScale);
    ASSERT_EQ(chooser.requests.size(), 1u);
    EXPECT_EQ(chooser.requests[0].filters[0].pattern, "*.scl");
    EXPECT_EQ(shown(), "tuning: A chain of fifths");
    EXPECT_NE(pixelsIn(layout::program::tuningMenu), before) << "the new name is drawn";
    EXPECT_EQ(plugin->synth().tuningChoice(), EditablePlugin::TuningChoice::kScala);

    chooser.answers.push_back(write("a432.kbm", "0\n0\n127\n60\n69\n432.0\n0\n"));
    choose(loadMap);
    ASSERT_EQ(chooser.requests.size(), 2u);
    EXPECT_EQ(chooser.requests[1].filters[0].pattern, "*.kbm");
    EXPECT_EQ(chooser.requests[1].startLocation, scale) << "where the last tuning file was";
    EXPECT_EQ(shown(), "tuning: A chain of fifths");

    // A cancelled dialog changes nothing.
    choose(loadScale);
    EXPECT_EQ(shown(), "tuning: A chain of fifths");

    choose(equal);
    EXPECT_EQ(shown(), "tuning: 12-TET");
    EXPECT_EQ(pixelsIn(layout::program::tuningMenu), before);
    EXPECT_EQ(plugin->synth().tuningChoice(), EditablePlugin::TuningChoice::kEqual);

    choose(mtsWhileHeld);
    EXPECT_EQ(plugin->synth().tuningChoice(), EditablePlugin::TuningChoice::kMtsEspWhileHeld);
    EXPECT_EQ(shown().rfind("tuning: MTS-ESP: ", 0), 0u) << shown();
}

// The tuning is part of the session: the host hears of each change, so it
// counts the session as changed (a refused or cancelled file changes nothing).
TEST_F(EditorTuningTest, EveryTuningChosenTellsTheHostTheSessionChanged)
{
    const auto told = [this] { return host.count(vst::audioMasterUpdateDisplay); };
    int before = told();
    chooser.answers.push_back(write("fifths.scl", "! fifths\nA chain of fifths\n2\n3/2\n2/1\n"));
    choose(loadScale);
    EXPECT_EQ(told(), before + 1) << "a scale loaded";
    before = told();
    choose(loadScale); // cancelled
    chooser.answers.push_back(write("broken.scl", "! broken\nbroken\n1\nnot a pitch\n"));
    choose(loadScale);
    EXPECT_EQ(told(), before) << "nothing changed";
    for (const int entry : {equal, mts}) {
        before = told();
        choose(entry);
        EXPECT_EQ(told(), before + 1) << "entry " << entry;
    }
}

TEST_F(EditorTuningTest, DroppedScalaFilesLoadAndARefusedOneSaysWhyInTheTuningsPlace)
{
    const kit::Point at{300, 300};
    window().drop(at.x, at.y, {write("19.scl", "19 equal\n1\n63.1578947\n")});
    idle();
    EXPECT_EQ(shown(), "tuning: 19 equal");

    window().drop(at.x, at.y, {write("broken.kbm", "12\n0\n127\n60\nsixty-nine\n")});
    idle();
    EXPECT_EQ(shown(), "line 5: \"sixty-nine\" is not the reference key");
    EXPECT_EQ(plugin->synth().tuningName(), "19 equal") << "nothing changed";

    // The reason gives way to the next change.
    window().drop(at.x, at.y, {write("pair.scl", "Pair\n2\n700.0\n2/1\n")});
    idle();
    EXPECT_EQ(shown(), "tuning: Pair");
}

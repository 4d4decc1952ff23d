// Hardware faults inside the editor's open, close and destructor are
// reported and survived; the host keeps running and the editor stays usable.

#include "support/AttachedEditor.h"
#include "EditorFixture.h"
#include "fault/FaultTestSupport.h"
#include "fault/Guard.h"

using namespace editortest;
using namespace faulttest;

namespace {

// Built on first use and then shared by the tests, because faultIn() is a plain function and has
// no fixture to take it from.
ProtectedPage& page()
{
    static ProtectedPage instance;
    return instance;
}

const char* faultingLabel = "";

// Called with the label of a guarded section. A match writes into the protected page, so the guard
// meets a real hardware fault rather than a thrown exception; other labels pass through.
void faultIn(const char* label)
{
    if (std::string(label) == faultingLabel)
        writeTo(reinterpret_cast<volatile int*>(page().address() + 0x40));
}

class EditorFaultTest : public FaultReportingTest {
protected:
    FakeHost host;
    std::unique_ptr<kestu> plugin;
    Editor* editor = nullptr;

    void SetUp() override
    {
        FaultReportingTest::SetUp();
        kit::headless::install();
        plugin = std::make_unique<kestu>(&FakeHost::callback);
        editor = attachTestEditor(*plugin);
    }
    void TearDown() override
    {
        fault::setFaultInjection(nullptr);
        plugin.reset();
        FaultReportingTest::TearDown();
    }

    void faultDuring(const char* label)
    {
        faultingLabel = label;
        fault::setFaultInjection(&faultIn);
    }
    void noMoreFaults() { fault::setFaultInjection(nullptr); }

    vst::VstIntPtr dispatch(vst::VstInt32 opcode, void* ptr = nullptr)
    {
        vst::AEffect* effect = plugin->getAeffect();
        return effect->dispatcher(effect, opcode, 0, 0, ptr, 0.0f);
    }

    // The label has to appear once on screen and once in the log. The message only has to contain
    // the text, while the log field must equal it.
    void expectOneReport(const char* label)
    {
        ASSERT_EQ(shownMessages().size(), 1u);
        EXPECT_NE(shownMessages()[0].text.find(std::string("Access violation in ") + label), std::string::npos);
        const auto log = entries();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0][1], std::string("Access violation in ") + label);
    }
};

} // namespace

TEST_F(EditorFaultTest, AFaultWhileOpeningLeavesTheWindowAsFarAsItGot)
{
    faultDuring("Editor::open");
    EXPECT_EQ(dispatch(vst::effEditOpen, parentWindow()), 1);
    expectOneReport("Editor::open");
    // The window with its background is there, its controls are not.
    EXPECT_TRUE(editor->isOpen());
    EXPECT_EQ(editor->control(parameters::kCutoff), nullptr);
    plugin->setParameter(parameters::kCutoff, 0.4f);
    dispatch(vst::effEditIdle);
    dispatch(vst::effEditClose);
    EXPECT_FALSE(editor->isOpen());

    noMoreFaults();
    EXPECT_EQ(dispatch(vst::effEditOpen, parentWindow()), 1);
    ASSERT_NE(editor->control(parameters::kCutoff), nullptr);
    EXPECT_FLOAT_EQ(editor->control(parameters::kCutoff)->value(), 0.4f);
    EXPECT_EQ(entries().size(), 1u);
}

TEST_F(EditorFaultTest, AFaultWhileClosingStillForgetsTheWindow)
{
    ASSERT_EQ(dispatch(vst::effEditOpen, parentWindow()), 1);
    faultDuring("Editor::close");
    dispatch(vst::effEditClose);
    expectOneReport("Editor::close");
    EXPECT_FALSE(editor->isOpen());
    plugin->setParameter(parameters::kResonance, 0.6f);
    dispatch(vst::effEditIdle);

    noMoreFaults();
    EXPECT_EQ(dispatch(vst::effEditOpen, parentWindow()), 1);
    ASSERT_NE(editor->control(parameters::kResonance), nullptr);
    EXPECT_FLOAT_EQ(editor->control(parameters::kResonance)->value(), 0.6f);
}

TEST_F(EditorFaultTest, AFaultInTheDestructorIsReportedAndThePluginStillGoes)
{
    ASSERT_EQ(dispatch(vst::effEditOpen, parentWindow()), 1);
    faultDuring("Editor::~Editor");
    // Destroying the plugin destroys the editor too, which is where the fault strikes. The reset()
    // in TearDown then has nothing left to destroy.
    plugin.reset();
    expectOneReport("Editor::~Editor");
}

#include "editor/LearnClick.h"

#include "kit/NativeWindow.h"

bool LearnClick::handle(int tag, unsigned buttons) const
{
    if (listener == nullptr || !listener->isLearning())
        return false;
    if ((buttons & kit::kLeftButton) != 0)
        listener->learnClicked(tag, false);
    else if ((buttons & kit::kRightButton) != 0)
        listener->learnClicked(tag, true);
    return true;
}

#include "editor/LearnClick.h"

#include "kit/NativeWindow.h"
#include "plugin/kestu.h"

LearnClick::LearnClick(kestu* plugIn, int learnSelectIndex)
    : plugIn(plugIn), learnSelectIndex(learnSelectIndex), learnForgetIndex(learnSelectIndex + 1)
{
}

bool LearnClick::handle(int tag, unsigned buttons) const
{
    // The mode is read at every click: learning may have been switched in
    // another instance's editor, the map being the process's.
    if (!(plugIn->getParameter(learnSelectIndex - 1) > 0.5f))
        return false;
    if ((buttons & kit::kLeftButton) != 0)
        plugIn->setParameter(learnSelectIndex, static_cast<float>(tag));
    else if ((buttons & kit::kRightButton) != 0)
        plugIn->setParameter(learnForgetIndex, static_cast<float>(tag));
    return true;
}

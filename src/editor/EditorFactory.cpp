#include "plugin/EditorFactory.h"

#include "editor/Editor.h"
#include "plugin/kestu.h"

void attachEditor(kestu& plugin)
{
    // The editor registers itself with the plug-in, which owns it from here.
    new Editor(plugin, plugin);
}

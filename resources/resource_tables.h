// The program's menus, accelerators, toolbar and strings as data; the main frame builds its
// actions, menus and toolbar from them once.
#pragma once

#include "resource.h"

#include <QKeySequence>
#include <QList>
#include <QString>

#include <vector>

struct CommandResource {
    UINT id;
    const char* prompt; // "status-bar prompt\ntooltip"; empty when the command has no string
    const char* icon;   // toolbar image name in the resources, or nullptr
};

struct MenuItemResource {
    UINT id;          // ID_SEPARATOR for a separator
    const char* text; // with '&' mnemonic and "\t" key text
};

struct MenuResource {
    const char* title;
    std::vector<MenuItemResource> items;
};

struct AcceleratorResource {
    QKeySequence key;
    UINT id;
};

const std::vector<CommandResource>& CommandResources();
const CommandResource* FindCommandResource(UINT id);
// The menu bar IDR_MAINFRAME (no document window) or IDR_QUILLTYPE (a document window open).
const std::vector<MenuResource>& MenuBarResource(UINT nID);
// The popup of a context menu: 134 for the index trees, 135 for the view.
const MenuResource& ContextMenuResource(UINT nID);
const std::vector<AcceleratorResource>& AcceleratorResources();
// The toolbar IDR_MAINFRAME, left to right; ID_SEPARATOR between groups.
const std::vector<UINT>& ToolbarResource();
// The string of an id from the string table; empty when there is none.
QString LoadResourceString(UINT nID);
// The prompt and the tooltip of a command string.
QString PromptOf(UINT nID);
QString TooltipOf(UINT nID);
// The text of a menu item without its key text; the key text after the tab.
QString MenuTextOf(UINT nID);

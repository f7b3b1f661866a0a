/*
 * Holds the program's commands, menus, toolbar, strings and keys as constant tables, and the
 * functions that look things up in them. The tables are joined by command id alone: the same
 * number leads to a prompt, a menu text, a key and a place on the toolbar, and nothing checks that
 * an id used in one table has an entry in another. A text that is not found comes back empty
 * rather than as an error. The tables are not changed after they are built, so the references and
 * pointers handed out stay valid while the program runs.
 */
#include "resource_tables.h"

#include <QHash>

namespace {

// The second field holds two texts split by a line feed, the prompt and then the tooltip, which
// PromptOf and TooltipOf take apart. An entry may have an empty text, as Save and the history
// commands do, or no tooltip, as the tip of the day does; the missing part then reads as empty.
// The third field is set for exactly the commands that stand on kToolbar, so a new toolbar command
// needs one here too.
const std::vector<CommandResource> kCommands = {
    {ID_FILE_NEW, "Create a new document\nNew", nullptr},
    {ID_FILE_OPEN, "Open an RFC text file\nOpen", "open"},
    {ID_FILE_CLOSE, "Close the document window\nClose", nullptr},
    {ID_FILE_SAVE, "", nullptr},
    {ID_FILE_SAVE_AS, "", nullptr},
    {ID_FILE_PRINT_SETUP, "Choose the printer and the paper\nPrint Setup", nullptr},
    {ID_FILE_PRINT, "Print the document\nPrint", "print"},
    {ID_FILE_PRINT_DIRECT, "Print the document without asking\nPrint", nullptr},
    {ID_FILE_PRINT_PREVIEW, "Show the sheets as they will print\nPrint Preview", nullptr},
    {ID_APP_EXIT, "Quit Scrivolo\nExit", nullptr},
    {ID_EDIT_COPY, "Copy the selection to the clipboard\nCopy", "copy"},
    {ID_EDIT_SELECT_ALL, "Select the whole text\nSelect All", nullptr},
    {ID_EDIT_FIND, "Find a text in the document\nFind", nullptr},
    {ID_EDIT_REPEAT, "Find the next occurrence of the last search\nFind Next", nullptr},
    {ID_EDIT_REPLACE, "Search the document for a text\nReplace", nullptr},
    {ID_NEXT_PANE, "", nullptr},
    {ID_PREV_PANE, "", nullptr},
    {ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle Toolbar", nullptr},
    {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle Status Bar", nullptr},
    {ID_TOGGLE_FILE_TABS, "Show or hide the tabs of the open files\nToggle Open File Tabs", nullptr},
    {ID_TOGGLE_PAGE_INDEX, "Show or hide the index of pages\nToggle Page Index", "page-index"},
    {ID_TOGGLE_SECTION_INDEX, "Show or hide the index of sections\nToggle Section Index Tree",
     "section-index"},
    {ID_RESERVE_HEADER_FOOTER,
     "Show the text as printed, with page headers and footers, or without them\nReserve header and footer",
     "header-footer"},
    {ID_CONFIGURATION, "Choose fonts, colours and how documents open\nConfiguration", nullptr},
    {ID_WINDOW_NEW, "Open another window on the document\nNew Window", nullptr},
    {ID_WINDOW_CASCADE, "Arrange the windows so that they overlap\nCascade Windows", nullptr},
    {ID_WINDOW_TILE_HORZ, "Arrange the windows side by side\nTile Windows", nullptr},
    {ID_WINDOW_ARRANGE, "Arrange the icons of minimised windows\nArrange Icons", nullptr},
    {ID_HELP_CONTENTS, "Help file in compiled HTML format\nHelp", nullptr},
    {ID_TUTORIAL, "Tutorial\nTutorial", nullptr},
    {ID_HOME_PAGE, "Scrivolo Homepage\nHomepage", nullptr},
    {ID_SUPPORT_FORUM, "Support online\nSupport", nullptr},
    {ID_APP_ABOUT, "Show the program's version and where to find help\nAbout", "about"},
    {ID_TIP_OF_THE_DAY, "Displays a Tip of the Day.", nullptr},
    {ID_VIEW_ZOOM_IN, "Show the text larger\nZoom In", nullptr},
    {ID_VIEW_ZOOM_OUT, "Show the text smaller\nZoom Out", nullptr},
    {ID_VIEW_ZOOM_NORMAL, "Show the text at its configured size\nNormal Size", nullptr},
    {ID_VIEW_DARK_BACKGROUND, "Show the text light on a dark page\nDark Background", nullptr},
    {ID_VIEW_FULL_CONTENTS,
     "Index appendices, unnumbered sections and the indented headings of old RFCs as well\nFull Contents",
     nullptr},
    {ID_REOPEN_DOCUMENTS, "Open the documents of the last session when Scrivolo starts\nReopen Documents",
     nullptr},
    {ID_HISTORY_BACK, "", "back"},
    {ID_HISTORY_FORWARD, "", "forward"},
    {ID_FOLLOW_REFERENCE, "Go to what the reference points at\nFollow Reference", nullptr},
    {ID_FILE_OPEN_RFC,
     "Open an RFC by its number or a draft by its name, downloading it when missing\nOpen RFC", nullptr},
    {ID_UPDATE_RFC_INDEX, "Download the RFC Editor's index of all RFCs into the library\nUpdate RFC Index",
     nullptr},
    {ID_SEARCH_LIBRARY, "Search the text of every RFC and draft in the library\nSearch Library", nullptr},
    {ID_VIEW_RELATED, "Show or hide what obsoletes, updates, cites and is cited by the RFC in front\nRelated",
     nullptr},
    {ID_UPDATE_ERRATA, "Download the RFC Editor's list of errata into the library\nUpdate Errata", nullptr},
    {ID_VIEW_SHOW_REJECTED_ERRATA, "Mark rejected errata in the text as well\nShow Rejected Errata", nullptr},
    {ID_NEXT_ERRATUM, "Go to the next erratum of the text\nNext Erratum", nullptr},
    {ID_PREVIOUS_ERRATUM, "Go to the previous erratum of the text\nPrevious Erratum", nullptr},
    {ID_SHOW_ERRATUM, "Show the errata of this line in the erratum panel\nShow Erratum", nullptr},
};

// The menu bar for when no document is open: it has no Edit or Window menu, and its View menu
// leaves out the tabs, the indexes, the zoom and the steps between errata. The items it shares
// with kMenuDoc are written out in both, so a change to one of them has to be made twice.
const std::vector<MenuResource> kMenuNoDoc = {
    {"&File",
     {{ID_FILE_OPEN, "&Open...\tCtrl+O"},
      {ID_FILE_OPEN_RFC, "Open &RFC...\tCtrl+Shift+O"},
      {ID_UPDATE_RFC_INDEX, "Update RFC &Index"},
      {ID_SEARCH_LIBRARY, "Search &Library...\tCtrl+Shift+F"},
      {ID_UPDATE_ERRATA, "Update &Errata"},
      {ID_SEPARATOR, ""},
      {ID_FILE_PRINT_SETUP, "P&rint Setup..."},
      {ID_SEPARATOR, ""},
      {ID_FILE_MRU_FILE1, "Recent File"},
      {ID_SEPARATOR, ""},
      {ID_APP_EXIT, "E&xit"}}},
    {"&View",
     {{ID_VIEW_TOOLBAR, "&Toolbar"},
      {ID_VIEW_STATUS_BAR, "&Status Bar"},
      {ID_SEPARATOR, ""},
      {ID_VIEW_FULL_CONTENTS, "F&ull Contents"},
      {ID_VIEW_SHOW_REJECTED_ERRATA, "Show &Rejected Errata"},
      {ID_VIEW_DARK_BACKGROUND, "&Dark Background"}}},
    {"&Tools",
     {{ID_RESERVE_HEADER_FOOTER, "Reserve header and footer"},
      {ID_SEPARATOR, ""},
      {ID_CONFIGURATION, "Configuration..."},
      {ID_REOPEN_DOCUMENTS, "&Reopen Documents at Start"}}},
    {"&Help",
     {{ID_HELP_CONTENTS, "Help &Contents"},
      {ID_TUTORIAL, "&Tutorial"},
      {ID_SEPARATOR, ""},
      {ID_HOME_PAGE, "&Scrivolo Home Page"},
      {ID_SUPPORT_FORUM, "&Support Forum"},
      {ID_SEPARATOR, ""},
      {ID_APP_ABOUT, "&About Scrivolo..."}}},
};

// In an item's text the ampersand marks the access key, and what follows the tab is the shortcut
// to show. That shortcut repeats a key of AcceleratorResources, and nothing in these tables ties
// the two together: if F8 is given to another command there, "Next &Erratum\tF8" must change here
// as well. Not every key is shown; Close has Ctrl+F4 and Ctrl+W but no shortcut in its text.
const std::vector<MenuResource> kMenuDoc = {
    {"&File",
     {{ID_FILE_OPEN, "&Open...\tCtrl+O"},
      {ID_FILE_OPEN_RFC, "Open &RFC...\tCtrl+Shift+O"},
      {ID_UPDATE_RFC_INDEX, "Update RFC &Index"},
      {ID_SEARCH_LIBRARY, "Search &Library...\tCtrl+Shift+F"},
      {ID_UPDATE_ERRATA, "Update &Errata"},
      {ID_FILE_CLOSE, "&Close"},
      {ID_SEPARATOR, ""},
      {ID_FILE_PRINT, "&Print...\tCtrl+P"},
      {ID_FILE_PRINT_PREVIEW, "Print Pre&view"},
      {ID_FILE_PRINT_SETUP, "P&rint Setup..."},
      {ID_SEPARATOR, ""},
      {ID_FILE_MRU_FILE1, "Recent File"},
      {ID_SEPARATOR, ""},
      {ID_APP_EXIT, "E&xit"}}},
    {"&Edit",
     {{ID_EDIT_COPY, "&Copy\tCtrl+C"},
      {ID_EDIT_SELECT_ALL, "Select A&ll\tCtrl+A"},
      {ID_SEPARATOR, ""},
      {ID_EDIT_FIND, "&Find...\tCtrl+F"},
      {ID_EDIT_REPEAT, "F&ind Next\tF3"}}},
    {"&View",
     {{ID_VIEW_TOOLBAR, "&Toolbar"},
      {ID_VIEW_STATUS_BAR, "&Status Bar"},
      {ID_SEPARATOR, ""},
      {ID_TOGGLE_FILE_TABS, "Toggle Open File Tabs"},
      {ID_SEPARATOR, ""},
      {ID_TOGGLE_PAGE_INDEX, "Toggle Page Index"},
      {ID_TOGGLE_SECTION_INDEX, "Toggle Section Index Tree"},
      {ID_VIEW_FULL_CONTENTS, "F&ull Contents"},
      {ID_VIEW_RELATED, "&Related"},
      {ID_SEPARATOR, ""},
      {ID_NEXT_ERRATUM, "Next &Erratum\tF8"},
      {ID_PREVIOUS_ERRATUM, "Pre&vious Erratum\tShift+F8"},
      {ID_VIEW_SHOW_REJECTED_ERRATA, "Show &Rejected Errata"},
      {ID_SEPARATOR, ""},
      {ID_VIEW_ZOOM_IN, "Zoom &In\tCtrl++"},
      {ID_VIEW_ZOOM_OUT, "Zoom &Out\tCtrl+-"},
      {ID_VIEW_ZOOM_NORMAL, "&Normal Size\tCtrl+0"},
      {ID_SEPARATOR, ""},
      {ID_VIEW_DARK_BACKGROUND, "&Dark Background"}}},
    {"&Tools",
     {{ID_RESERVE_HEADER_FOOTER, "Reserve header and footer"},
      {ID_SEPARATOR, ""},
      {ID_CONFIGURATION, "Configuration..."},
      {ID_REOPEN_DOCUMENTS, "&Reopen Documents at Start"}}},
    {"&Window",
     {{ID_WINDOW_NEW, "&New Window"},
      {ID_WINDOW_CASCADE, "&Cascade"},
      {ID_WINDOW_TILE_HORZ, "&Tile"},
      {ID_WINDOW_ARRANGE, "&Arrange Icons"}}},
    {"&Help",
     {{ID_HOME_PAGE, "&Scrivolo Home Page"},
      {ID_SUPPORT_FORUM, "&Support Forum"},
      {ID_SEPARATOR, ""},
      {ID_APP_ABOUT, "&About Scrivolo..."}}},
};

// These tree commands have no entry in kCommands, so PromptOf and TooltipOf give an empty string
// for them; their only texts are the ones here. Copy has its own id, apart from ID_EDIT_COPY, so
// that the tree and the text can each answer their own command.
const MenuResource kTreeContext = {"Context Menu for Tree",
                                   {{ID_TREE_GOTO, "Go to..."},
                                    {ID_TREE_EXPAND_COLLAPSE, "Expand / Collapse"},
                                    {ID_TREE_COPY, "Copy"},
                                    {ID_SEPARATOR, ""},
                                    {ID_TREE_HIDE, "Hide the Tree"}}};

// Its items carry the same ids as those of the menu bar for documents, so choosing one here sends
// the same command as choosing it there.
const MenuResource kEditContext = {"Context Menu for Rich Edit",
                                   {{ID_EDIT_COPY, "&Copy\tCtrl+C"},
                                    {ID_EDIT_SELECT_ALL, "Select A&ll\tCtrl+A"},
                                    {ID_SEPARATOR, ""},
                                    {ID_EDIT_FIND, "&Find...\tCtrl+F"},
                                    {ID_EDIT_REPEAT, "F&ind Next\tF3"},
                                    {ID_SEPARATOR, ""},
                                    {ID_RESERVE_HEADER_FOOTER, "Reserve header and footer"}}};

// The buttons from left to right. ID_SEPARATOR may occur many times and has no entry in kCommands,
// so test for it before looking an id up there.
const std::vector<UINT> kToolbar = {ID_FILE_OPEN,         ID_EDIT_COPY,
                                    ID_FILE_PRINT,        ID_SEPARATOR,
                                    ID_TOGGLE_PAGE_INDEX, ID_TOGGLE_SECTION_INDEX,
                                    ID_SEPARATOR,         ID_RESERVE_HEADER_FOOTER,
                                    ID_SEPARATOR,         ID_HISTORY_BACK,
                                    ID_HISTORY_FORWARD,   ID_SEPARATOR,
                                    ID_APP_ABOUT};

// Texts that belong to no command. Being local to the function, the table is built at the first
// call, whatever the order in which the program's other static objects are set up.
const QHash<UINT, QString>& StringTable() {
    static const QHash<UINT, QString> table = {
        {IDS_NO_OLE, QStringLiteral("no OLE")},
        {ID_INDICATOR_MODE, QStringLiteral("Mode: No Header and Footer")},
        {ID_INDICATOR_LINE, QStringLiteral("Line: 00000/00000")},
        {IDS_TIP_OF_THE_DAY_MENU, QStringLiteral("Ti&p of the Day...")},
        {IDS_HELP_MENU, QStringLiteral("&Help")},
        {IDS_DID_YOU_KNOW, QStringLiteral("Did you know...")},
        {IDS_FILE_ABSENT, QStringLiteral("Tips file does not exist in the prescribed directory")},
        {IDS_TIPS_CORRUPT, QStringLiteral("Trouble reading the tips file")},
        {IDR_MAINFRAME, QStringLiteral("Scrivolo")},
        {IDS_APP_TITLE, QStringLiteral("Scrivolo")},
    };
    return table;
}

} // namespace

// The vector behind this is a namespace-scope object with dynamic initialisation. Do not call this
// while static objects of other source files are being set up, as it may still be empty then; the
// same goes for the menus and the toolbar.
const std::vector<CommandResource>& CommandResources() {
    return kCommands;
}

// Searches from the front and returns the first entry with the id, so a second entry for the same
// command would never be found. The pointer refers into the table and must not be deleted; it is
// null for ids without an entry, such as ID_SEPARATOR or the tree commands, and callers have to
// test for that.
const CommandResource* FindCommandResource(UINT id) {
    for (const CommandResource& c : kCommands)
        if (c.id == id)
            return &c;
    return nullptr;
}

const std::vector<MenuResource>& MenuBarResource(UINT nID) {
    // Any id other than IDR_QUILLTYPE gets the bar without documents, so an unknown id is not
    // reported.
    return nID == IDR_QUILLTYPE ? kMenuDoc : kMenuNoDoc;
}

const MenuResource& ContextMenuResource(UINT nID) {
    // Likewise, any id other than IDR_TREE_CONTEXT gets the menu of the text.
    return nID == IDR_TREE_CONTEXT ? kTreeContext : kEditContext;
}

// A command may have several keys, as Copy has Ctrl+C and Ctrl+Insert, but a key may stand here
// only once: Qt treats a sequence bound twice in the same context as ambiguous and does not
// activate either shortcut in the normal way. Ctrl+Equal is listed beside Ctrl+Plus because on
// many keyboards plus is the shifted equals key, so that zooming in works without Shift.
const std::vector<AcceleratorResource>& AcceleratorResources() {
    static const std::vector<AcceleratorResource> table = {
        {QKeySequence(Qt::CTRL | Qt::Key_A), ID_EDIT_SELECT_ALL},
        {QKeySequence(Qt::CTRL | Qt::Key_C), ID_EDIT_COPY},
        {QKeySequence(Qt::CTRL | Qt::Key_Insert), ID_EDIT_COPY},
        {QKeySequence(Qt::CTRL | Qt::Key_F), ID_EDIT_FIND},
        {QKeySequence(Qt::Key_F3), ID_EDIT_REPEAT},
        {QKeySequence(Qt::CTRL | Qt::Key_H), ID_EDIT_REPLACE},
        {QKeySequence(Qt::CTRL | Qt::Key_N), ID_FILE_NEW},
        {QKeySequence(Qt::CTRL | Qt::Key_O), ID_FILE_OPEN},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), ID_FILE_OPEN_RFC},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), ID_SEARCH_LIBRARY},
        {QKeySequence(Qt::CTRL | Qt::Key_P), ID_FILE_PRINT},
        {QKeySequence(Qt::CTRL | Qt::Key_S), ID_FILE_SAVE},
        {QKeySequence(Qt::Key_F6), ID_NEXT_PANE},
        {QKeySequence(Qt::SHIFT | Qt::Key_F6), ID_PREV_PANE},
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), ID_VIEW_ZOOM_IN},
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), ID_VIEW_ZOOM_IN},
        {QKeySequence(Qt::CTRL | Qt::Key_Minus), ID_VIEW_ZOOM_OUT},
        {QKeySequence(Qt::CTRL | Qt::Key_0), ID_VIEW_ZOOM_NORMAL},
        // Keys that readers expect beyond the classic table; each is bound once, on the main frame.
        {QKeySequence(Qt::CTRL | Qt::Key_F4), ID_FILE_CLOSE},
        {QKeySequence(Qt::CTRL | Qt::Key_W), ID_FILE_CLOSE},
        {QKeySequence(Qt::ALT | Qt::Key_Left), ID_HISTORY_BACK},
        {QKeySequence(Qt::ALT | Qt::Key_Right), ID_HISTORY_FORWARD},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), ID_APP_EXIT},
        {QKeySequence(Qt::Key_F8), ID_NEXT_ERRATUM},
        {QKeySequence(Qt::SHIFT | Qt::Key_F8), ID_PREVIOUS_ERRATUM},
    };
    return table;
}

// In display order, separators included.
const std::vector<UINT>& ToolbarResource() {
    return kToolbar;
}

// Gives the raw text, for a command both parts with the line feed between them: ID_FILE_OPEN
// yields "Open an RFC text file\nOpen". Use PromptOf or TooltipOf for text that is to be shown.
QString LoadResourceString(UINT nID) {
    const auto& table = StringTable();
    const auto it = table.constFind(nID);
    // The string table comes first, so an id present in both tables would give its string and not
    // the command's prompt.
    if (it != table.constEnd())
        return *it;
    if (const CommandResource* c = FindCommandResource(nID))
        return QString::fromUtf8(c->prompt);
    // Reached by ids in neither table. The result looks the same as that of a command whose text
    // is empty, such as ID_FILE_SAVE.
    return QString();
}

// Text without a line feed comes back whole, so this works for plain strings too: IDS_NO_OLE gives
// "no OLE".
QString PromptOf(UINT nID) {
    return LoadResourceString(nID).section('\n', 0, 0);
}

// Empty when the text has no second part: "Displays a Tip of the Day." has no line feed, so that
// command has a prompt but no tooltip.
QString TooltipOf(UINT nID) {
    return LoadResourceString(nID).section('\n', 1, 1);
}

// Returns the text as the table has it, with the ampersand and the shortcut after the tab:
// ID_EDIT_COPY gives "&Copy\tCtrl+C". A caller that wants the bare name has to remove both.
QString MenuTextOf(UINT nID) {
    // The first match wins, so where the bars differ the text of the bar for documents is used.
    // The other bar is still needed: Help Contents and Tutorial stand only there.
    for (UINT menuId : {IDR_QUILLTYPE, IDR_MAINFRAME})
        for (const MenuResource& menu : MenuBarResource(menuId))
            for (const MenuItemResource& item : menu.items)
                if (item.id == nID)
                    return QString::fromUtf8(item.text);
    // Comes last and so decides only for commands on neither bar, such as those of the tree.
    for (UINT menuId : {IDR_EDIT_CONTEXT, IDR_TREE_CONTEXT})
        for (const MenuItemResource& item : ContextMenuResource(menuId).items)
            if (item.id == nID)
                return QString::fromUtf8(item.text);
    // Commands that have a key but no menu item end here, such as ID_FILE_NEW and ID_EDIT_REPLACE.
    return QString();
}

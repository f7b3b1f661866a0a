// Resource ids of the program: commands, menus, icons, strings and status panes.
#pragma once

#include "afx_ids.h"

// This id and the next choose the menu bar in MenuBarResource. This one is a string id as well:
// LoadResourceString answers it with the program's name.
inline constexpr UINT IDR_MAINFRAME = 128; // menu without documents, accelerators, icon, toolbar
inline constexpr UINT IDR_QUILLTYPE = 129; // document template, menu with documents, document icon
inline constexpr UINT IDI_TREE_ITEM = 131;
// ContextMenuResource tells the two context menus apart by this id alone.
inline constexpr UINT IDR_TREE_CONTEXT = 134; // "Context Menu for Tree"
inline constexpr UINT IDR_EDIT_CONTEXT = 135; // "Context Menu for Rich Edit"
inline constexpr UINT IDD_CONFIG = 132;
inline constexpr UINT IDI_CONFIG = 133; // the picture at the top left of the configuration dialog

// Controls of the configuration dialog.
inline constexpr int IDC_LOAD_DEFAULT = 1000;
inline constexpr int IDC_SHOW_MAXIMISED = 1004;
inline constexpr int IDC_SHOW_ORIGINAL = 1005;
// The three groups hold the same six controls but are not spaced alike: green is 6 above the face
// here and 5 above it in the other two. Name each control rather than reckon its id from the face.
inline constexpr int IDC_DEFAULT_FACE = 1006;
inline constexpr int IDC_DEFAULT_BOLD = 1008;
inline constexpr int IDC_DEFAULT_UNDERLINE = 1009;
inline constexpr int IDC_DEFAULT_RED = 1010;
inline constexpr int IDC_DEFAULT_GREEN = 1012;
inline constexpr int IDC_DEFAULT_BLUE = 1013;
inline constexpr int IDC_SECTION_FACE = 1020;
inline constexpr int IDC_SECTION_BOLD = 1022;
inline constexpr int IDC_SECTION_UNDERLINE = 1023;
inline constexpr int IDC_SECTION_RED = 1024;
inline constexpr int IDC_SECTION_GREEN = 1025;
inline constexpr int IDC_SECTION_BLUE = 1026;
inline constexpr int IDC_HF_FACE = 1027;
inline constexpr int IDC_HF_BOLD = 1029;
inline constexpr int IDC_HF_UNDERLINE = 1030;
inline constexpr int IDC_HF_RED = 1031;
inline constexpr int IDC_HF_GREEN = 1032;
inline constexpr int IDC_HF_BLUE = 1033;
// Beside the numbers of each group, ours: a button that shows the colour and opens a colour chooser.
inline constexpr int IDC_DEFAULT_COLOR_BUTTON = 1040;
inline constexpr int IDC_SECTION_COLOR_BUTTON = 1041;
inline constexpr int IDC_HF_COLOR_BUTTON = 1042;
inline constexpr int IDC_FULL_CONTENTS = 1043;
inline constexpr int IDC_ERRATA_TECHNICAL_COLOR = 1044;
inline constexpr int IDC_ERRATA_EDITORIAL_COLOR = 1045;

// LoadResourceString looks up strings and commands by the same number, strings first. A new string
// must not take a command's number, or it would hide that command's prompt.
inline constexpr UINT IDS_NO_OLE = 100;
// This and the next id have their texts in the string table, not among the commands.
inline constexpr UINT ID_INDICATOR_MODE = 103;
inline constexpr UINT ID_INDICATOR_LINE = 104;
inline constexpr UINT IDB_LIGHTBULB = 105;
inline constexpr UINT IDD_TIP = 106;
inline constexpr UINT ID_TIP_OF_THE_DAY = 107;
inline constexpr UINT IDS_TIP_OF_THE_DAY_MENU = 109;
inline constexpr UINT IDS_DID_YOU_KNOW = 110;
inline constexpr UINT IDS_FILE_ABSENT = 111;
inline constexpr UINT IDS_TIPS_CORRUPT = 112;
inline constexpr UINT IDS_HELP_MENU = 113;
// The number 100 is used for a string, this dialog and the index tree. Ids of different kinds may
// share a number only while they are not looked up in one table.
inline constexpr UINT IDD_ABOUTBOX = 100;

inline constexpr UINT IDC_INDEX_TREE = 100;
inline constexpr UINT IDW_PAGE_INDEX_BAR = 123;
inline constexpr UINT IDW_SECTION_INDEX_BAR_NOHF = 125;
inline constexpr UINT IDW_SECTION_INDEX_BAR = 126;

// Command numbers may leave gaps but must differ, because FindCommandResource and MenuTextOf stop
// at the first entry with the id. The list is not sorted, 32810 coming after 32855, so check all
// of it before taking a number.
inline constexpr UINT ID_RESERVE_HEADER_FOOTER = 32774;
inline constexpr UINT ID_TOGGLE_PAGE_INDEX = 32775;
inline constexpr UINT ID_TOGGLE_SECTION_INDEX = 32776;
inline constexpr UINT ID_TOGGLE_FILE_TABS = 32777;
inline constexpr UINT ID_CONFIGURATION = 32778;
inline constexpr UINT ID_TREE_GOTO = 32779;
inline constexpr UINT ID_TREE_EXPAND_COLLAPSE = 32780;
inline constexpr UINT ID_TREE_COPY = 32781;
inline constexpr UINT ID_TREE_HIDE = 32782;
inline constexpr UINT ID_HOME_PAGE = 32786;
inline constexpr UINT ID_SUPPORT_FORUM = 32788;
inline constexpr UINT ID_TUTORIAL = 32789;
inline constexpr UINT ID_HELP_CONTENTS = 32790;
inline constexpr UINT ID_HISTORY_BACK = 32800;
inline constexpr UINT ID_HISTORY_FORWARD = 32801;
inline constexpr UINT ID_VIEW_ZOOM_IN = 32850;
inline constexpr UINT ID_VIEW_ZOOM_OUT = 32851;
inline constexpr UINT ID_VIEW_ZOOM_NORMAL = 32852;
inline constexpr UINT ID_VIEW_DARK_BACKGROUND = 32853;
inline constexpr UINT ID_REOPEN_DOCUMENTS = 32854;
inline constexpr UINT ID_VIEW_FULL_CONTENTS = 32855;
inline constexpr UINT ID_FOLLOW_REFERENCE = 32810;
inline constexpr UINT ID_FILE_OPEN_RFC = 32811;
inline constexpr UINT ID_UPDATE_RFC_INDEX = 32812;
inline constexpr UINT ID_SEARCH_LIBRARY = 32870;
inline constexpr UINT ID_VIEW_RELATED = 32871;
inline constexpr UINT ID_UPDATE_ERRATA = 32860;
inline constexpr UINT ID_VIEW_SHOW_REJECTED_ERRATA = 32861;
inline constexpr UINT ID_NEXT_ERRATUM = 32862;
inline constexpr UINT ID_PREVIOUS_ERRATUM = 32863;
inline constexpr UINT ID_SHOW_ERRATUM = 32864;

// Has the same text as IDR_MAINFRAME but an entry of its own in the string table, so a change of
// the name has to be made in both.
inline constexpr UINT IDS_APP_TITLE = 57344;

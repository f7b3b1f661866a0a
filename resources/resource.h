// Resource ids of the program: commands, menus, icons, strings and status panes.
#pragma once

#include "afx_ids.h"

inline constexpr UINT IDR_MAINFRAME = 128; // menu without documents, accelerators, icon, toolbar
inline constexpr UINT IDR_QUILLTYPE = 129; // document template, menu with documents, document icon
inline constexpr UINT IDI_TREE_ITEM = 131;
inline constexpr UINT IDR_TREE_CONTEXT = 134; // "Context Menu for Tree"
inline constexpr UINT IDR_EDIT_CONTEXT = 135; // "Context Menu for Rich Edit"

inline constexpr UINT IDS_NO_OLE = 100;
inline constexpr UINT ID_INDICATOR_MODE = 103;
inline constexpr UINT ID_INDICATOR_LINE = 104;
inline constexpr UINT ID_TIP_OF_THE_DAY = 107;
inline constexpr UINT IDS_TIP_OF_THE_DAY_MENU = 109;
inline constexpr UINT IDS_HELP_MENU = 113;

inline constexpr UINT IDC_INDEX_TREE = 100;
inline constexpr UINT IDW_PAGE_INDEX_BAR = 123;
inline constexpr UINT IDW_SECTION_INDEX_BAR_NOHF = 125;
inline constexpr UINT IDW_SECTION_INDEX_BAR = 126;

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

inline constexpr UINT IDS_APP_TITLE = 57344;

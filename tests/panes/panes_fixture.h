// Fixtures and helpers of the index pane tests: a small RFC whose trees are known line by line, and
// the trees read back as rows.
#pragma once

#include "gui_test_support.h"

#include "index_bar.h"
#include "index_tree.h"

#include <QAbstractItemModel>

#include <ostream>
#include <string>
#include <vector>

namespace panes_test {

// Line numbers in the comments are those of the original text.
inline const QByteArray kSmallRfc = "Network Working Group                                   A. Writer\n" // 0
                                    "2. Not a heading: it stands before the first '1'\n"                  // 1
                                    "\n"                                                                  // 2
                                    "1.  Introduction\n"                                                  // 3
                                    "   Body of the introduction.\n"                                      // 4
                                    "1.1.  Scope\n"                                                       // 5
                                    "1.2.  Terms\n"                                                       // 6
                                    "\n"                                                                  // 7
                                    "\n"                                                                  // 8
                                    "\n"                                                                  // 9
                                    "Writer                     Informational               [Page 1]\n" // 10
                                    "\f\n"                                                              // 11
                                    "RFC 9999                   Small Document              May 2024\n" // 12
                                    "\n"                                                                // 13
                                    "2.  Protocol\n"                                                    // 14
                                    "2.1.  Messages\n"                                                  // 15
                                    "2.1.1.  Header Fields\n"                                           // 16
                                    "   Body of the messages.\n"                                        // 17
                                    "3.  Security\n"                                                    // 18
                                    "A.1 Appendix, not a heading\n"                                     // 19
                                    "10. Ten\n";                                                        // 20

// One tree item flattened to its depth, label and line. The defaulted equality compares all three,
// so a whole tree can be checked against a list of expected rows at once.
struct TreeRow {
    // 0 for a top-level item, one more for each level below.
    int depth = 0;
    std::string text; // without the line end that heading labels keep
    uint32_t line = 0;
    bool operator==(const TreeRow&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TreeRow. A failed comparison then shows a row as {0, "1.  Introduction", 3}.
inline void PrintTo(const TreeRow& row, std::ostream* os) {
    *os << "{" << row.depth << ", \"" << row.text << "\", " << row.line << "}";
}

// Appends the item and then, by recursion, its children, so a parent comes before its descendants
// and siblings keep the model's order. A leaf has no rows, which ends the descent.
inline void AddRows(const QAbstractItemModel& model, const QModelIndex& item, int depth,
                    std::vector<TreeRow>& rows) {
    QString text = item.data().toString();
    // Takes off line ends of either kind: "2.  Protocol\r\n" loses the \n, then the \r.
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    rows.push_back(TreeRow{depth, text.toStdString(), CIndexTree::GetItemData(item)});
    for (int i = 0; i < model.rowCount(item); ++i)
        AddRows(model, model.index(i, 0, item), depth + 1, rows);
}

// Every item in display order, with its depth below the root.
inline std::vector<TreeRow> Rows(const CIndexTree& tree) {
    std::vector<TreeRow> rows;
    // Needs a tree whose model is set; a model with no rows yields an empty list.
    const QAbstractItemModel& model = *tree.model();
    for (int i = 0; i < model.rowCount(); ++i)
        AddRows(model, model.index(i, 0), 0, rows);
    return rows;
}

// The first item, in display order, whose label starts with text; invalid when none does.
inline QModelIndex FindItem(const CIndexTree& tree, const QString& text) {
    const QAbstractItemModel& model = *tree.model();
    // With no rows there is no first index from which match could start.
    if (model.rowCount() == 0)
        return {};
    // Searches the model and not the view, so items under collapsed parents are found too. Without
    // MatchCaseSensitive the comparison ignores case. The limit of one hit makes "Page 1" stop at
    // page 1 when it stands before "Page 10". Use the index returned before the model changes its
    // rows.
    const QModelIndexList found =
        model.match(model.index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchStartsWith | Qt::MatchRecursive);
    return found.isEmpty() ? QModelIndex() : found.first();
}

// Three yes/no values compared as one, so a test can state a combination in a single expectation.
struct Shown {
    bool page;
    bool sectionNoHF;
    bool section;
    bool operator==(const Shown&) const = default;
};

// Prints the values as 0 or 1, for example {page 1, noHF 0, section 1}.
inline void PrintTo(const Shown& s, std::ostream* os) {
    *os << "{page " << s.page << ", noHF " << s.sectionNoHF << ", section " << s.section << "}";
}

} // namespace panes_test

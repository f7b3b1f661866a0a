// The Related pane: for the RFC in front, what the RFC index and its own header say it obsoletes and
// updates and what obsoletes and updates it, what it cites (normative and informative apart) and
// which RFCs of the library cite it, most recent first. An entry opens on a click; one that is not
// in the library says so, and a click downloads it as a reference does.
#pragma once

#include "control_bar.h"

#include <QString>

#include <functional>

class CLibraryIndexer;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

class CRelatedBar : public CSizingControlBarG {
public:
    using OpenFn = std::function<void(const QString& document)>;
    CRelatedBar(CLibraryIndexer* indexer, OpenFn open);

    void OnCreate() override;
    // The document in front: "RFC8446", a draft's name, or empty for none.
    void SetDocument(const QString& document);
    QString Document() const { return m_strDocument; }
    // Reads the index again for the same document (after an update).
    void Refresh();

    QTreeWidget* GetTree() const { return m_pTree; }
    QLabel* GetHeading() const { return m_pHeading; }
    // An entry's document name, empty on a group.
    static constexpr int kDocumentRole = 0x0100 + 1;

private:
    void OnItemClicked(QTreeWidgetItem* item);

    CLibraryIndexer* m_pIndexer;
    OpenFn m_open;
    QString m_strDocument;
    QLabel* m_pHeading = nullptr;
    QTreeWidget* m_pTree = nullptr;
};

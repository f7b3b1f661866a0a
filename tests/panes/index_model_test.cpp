// The rows of the index trees read from a loaded document: the nesting of the section headings as
// the scanner's parents give it, the page list as the document gives it, a row found by its line,
// the one marked row, and a model that Qt's own model checks find sound.
#include "panes_fixture.h"

#include "core/contents_fixture.h"

#include "index_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

std::unique_ptr<CRfcDocument> Load(const QByteArray& bytes) {
    auto doc = std::make_unique<CRfcDocument>();
    CMemFile file(std::vector<char>(bytes.begin(), bytes.end()));
    doc->LoadRfc(&file);
    return doc;
}

// Every row in display order, as its line and the line of its parent row (-1 at the root).
void Walk(const CIndexModel& model, const QModelIndex& parent,
          std::vector<std::pair<uint32_t, int64_t>>& out) {
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex row = model.index(r, 0, parent);
        EXPECT_EQ(model.parent(row), parent);
        out.emplace_back(model.LineOf(row), parent.isValid() ? int64_t(model.LineOf(parent)) : -1);
        Walk(model, row, out);
    }
}

const QByteArray kIrregular = "1. A\n"
                              "1.1. B\n"
                              "1.1.1. C\n"
                              "1.1.1.1. D\n"
                              "2. E\n"
                              "2.1.1. F (a level skipped)\n"
                              "2.2. G\n"
                              "3. H\n"
                              "3.1.1.1.1. I (deep)\n"
                              "1.5. J (numbered out of turn)\n"
                              "text\n"
                              "4. K\n";

TEST(IndexModelTest, SectionRowsNestAsTheScannersParentTableSays) {
    gui_test::RfcShape shape;
    shape.pages = 6;
    const QByteArray inputs[] = {kIrregular, gui_test::MakeRfc(shape).bytes, panes_test::kSmallRfc,
                                 QByteArray("no heading at all\n")};
    for (const QByteArray& bytes : inputs) {
        SCOPED_TRACE(bytes.left(40).toStdString());
        const auto doc = Load(bytes);
        for (const DisplayMode mode : {DisplayMode::Original, DisplayMode::NoHeaderFooter}) {
            CIndexModel model;
            QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
            model.FillSections(*doc, mode);
            const std::vector<SectionHeading>& headings = doc->Text(mode).headings;
            const std::vector<int> parents = SectionParents(headings);
            // Each heading is the last child of its parent so far, which a skipped level can make an
            // earlier section's: display order is the walk of that tree, children in text order.
            std::vector<std::pair<uint32_t, int64_t>> expected;
            std::function<void(int)> add = [&](int parent) {
                for (std::size_t h = 0; h < headings.size(); ++h)
                    if (parents[h] == parent) {
                        expected.emplace_back(headings[h].line,
                                              parent < 0 ? -1 : int64_t(headings[parent].line));
                        add(static_cast<int>(h));
                    }
            };
            add(-1);
            std::vector<std::pair<uint32_t, int64_t>> rows;
            Walk(model, QModelIndex(), rows);
            EXPECT_EQ(rows, expected);

            for (const SectionHeading& heading : headings) {
                const QModelIndex found = model.IndexOfLine(heading.line);
                ASSERT_TRUE(found.isValid()) << heading.line;
                EXPECT_EQ(model.LineOf(found), heading.line);
                EXPECT_EQ(model.Label(found).toStdString(), heading.text);
                // What the tree shows is the heading's own text, read from the document on demand.
                EXPECT_EQ(model.data(found, Qt::DisplayRole).toString().toStdString(), heading.text);
            }
            uint32_t plain = 0;
            while (std::any_of(headings.begin(), headings.end(),
                               [&](const SectionHeading& h) { return h.line == plain; }))
                ++plain;
            EXPECT_FALSE(model.IndexOfLine(plain).isValid()) << "a line that is no heading";
        }
    }
}

TEST(IndexModelTest, PageRowsAreTheDocumentsPages) {
    const QByteArray inputs[] = {
        panes_test::kSmallRfc,
        QByteArray("a\n\f\nb\n\f\f\nc\n"), // two form feeds on one line
        QByteArray("a\n\f\nb\n\f\n"),      // a break that closes the text starts no page
        QByteArray("no page break\n"),
    };
    for (const QByteArray& bytes : inputs) {
        SCOPED_TRACE(bytes.toStdString());
        const auto doc = Load(bytes);
        CIndexModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.FillPages(*doc);
        const std::vector<PageEntry> pages = doc->Pages();
        ASSERT_EQ(model.rowCount(), static_cast<int>(pages.size()));
        for (int r = 0; r < model.rowCount(); ++r) {
            const QModelIndex row = model.index(r, 0);
            EXPECT_EQ(model.Label(row).toStdString(), pages[r].label);
            EXPECT_EQ(model.LineOf(row), pages[r].line);
            EXPECT_FALSE(model.hasChildren(row));
            // The first page of a line, where several start on one.
            const QModelIndex found = model.IndexOfLine(pages[r].line);
            ASSERT_TRUE(found.isValid());
            EXPECT_EQ(model.LineOf(found), pages[r].line);
            EXPECT_LE(found.row(), r);
        }
    }
}

TEST(IndexModelTest, OneRowAtATimeIsMarked) {
    const auto doc = Load(kIrregular);
    CIndexModel model;
    model.FillSections(*doc, DisplayMode::Original);
    const QModelIndex deep = model.IndexOfLine(3);
    const QModelIndex root = model.IndexOfLine(7);
    ASSERT_TRUE(deep.isValid() && root.isValid());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    model.SetMark(deep);
    EXPECT_EQ(model.Mark(), deep);
    EXPECT_TRUE(deep.data(CIndexModel::MarkRole).toBool());
    EXPECT_EQ(changed.count(), 1);
    model.SetMark(root);
    EXPECT_FALSE(deep.data(CIndexModel::MarkRole).toBool());
    EXPECT_TRUE(root.data(CIndexModel::MarkRole).toBool());
    EXPECT_EQ(changed.count(), 3) << "the row that lost the mark and the one that got it";
    model.SetMark(QModelIndex());
    EXPECT_FALSE(model.Mark().isValid());

    // A refill starts unmarked.
    model.SetMark(root);
    model.FillSections(*doc, DisplayMode::Original);
    EXPECT_FALSE(model.Mark().isValid());
}

// The full contents of an old RFC, whose headings stand indented: the rows nest by the numbers and
// show each heading from its first word, on the heading's own line.
TEST(IndexModelFullContents, IndentedHeadingsNestByNumberAndShowFromTheirFirstWord) {
    using contents_fixture::Section;
    const std::vector<Section> sections = {{"1", "INTRODUCTION", 3}, {"1.1", "Motivation", 3},
                                           {"2", "PHILOSOPHY", 3},   {"2.1", "Elements", 3},
                                           {"2.1.1", "Hosts", 3},    {"", "GLOSSARY"}};
    const contents_fixture::Document fixture = contents_fixture::Write(sections, {});
    CRfcDocument doc;
    CMemFile file(std::vector<char>(fixture.bytes.begin(), fixture.bytes.end()));
    doc.LoadRfc(&file);
    CIndexModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.FillSections(doc.ShownHeadings(DisplayMode::Original, ContentsReading::Full), doc.IsUtf8());
    std::vector<panes_test::TreeRow> rows;
    const std::function<void(const QModelIndex&, int)> add = [&](const QModelIndex& parent, int depth) {
        for (int r = 0; r < model.rowCount(parent); ++r) {
            const QModelIndex row = model.index(r, 0, parent);
            QString label = model.Label(row);
            while (label.endsWith(u'\n') || label.endsWith(u'\r'))
                label.chop(1);
            rows.push_back({depth, label.toStdString(), model.LineOf(row)});
            EXPECT_EQ(model.IndexOfLine(model.LineOf(row)), row);
            add(row, depth + 1);
        }
    };
    add(QModelIndex(), 0);
    const int depths[] = {0, 1, 0, 1, 2, 0};
    std::vector<panes_test::TreeRow> expected;
    for (std::size_t k = 0; k < sections.size(); ++k)
        expected.push_back(
            {depths[k],
             sections[k].number.empty() ? sections[k].title : sections[k].number + ".  " + sections[k].title,
             fixture.headingLines[k]});
    EXPECT_EQ(rows, expected);
    // The section scan sees none of them: its headings stand in the first column.
    model.FillSections(doc, DisplayMode::Original);
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace

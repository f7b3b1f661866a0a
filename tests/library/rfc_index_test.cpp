// The RFC index read from a fixture in the index's own format: the entries of RFCs with their
// relations, the entries of other kinds left out, and data that is no index refused.
#include "rfc_index_fixture.h"

#include "rfc_index.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

using rfc_index_fixture::kIndex;

TEST(RfcIndexTest, ParsesTheEntriesOfTheIndex) {
    CRfcIndex index;
    QString error;
    ASSERT_TRUE(index.Parse(kIndex, &error)) << error.toStdString();
    ASSERT_EQ(index.Entries().size(), 3u);
    const RfcIndexEntry* e = index.Find(2616);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->title, QStringLiteral("Hypertext Transfer Protocol -- HTTP/1.1"));
    EXPECT_EQ(e->authors, (QStringList{"R. Fielding", "J. Gettys"}));
    EXPECT_EQ(e->date, QStringLiteral("June 1999"));
    EXPECT_EQ(e->status, QStringLiteral("DRAFT STANDARD"));
    EXPECT_EQ(e->obsoletes, QStringList{"RFC2068"});
    EXPECT_EQ(e->obsoletedBy, (QStringList{"RFC7230", "RFC7231"}));
    EXPECT_EQ(e->updatedBy, (QStringList{"RFC2817", "STD0097"}));
    EXPECT_TRUE(e->updates.isEmpty());
    EXPECT_EQ(index.Find(7230)->authors, QStringList{"R. Fielding"}) << "an author's title is not a name";
    EXPECT_EQ(index.Find(2119), nullptr) << "a BCP entry is not an RFC's";
    EXPECT_EQ(index.Find(9999), nullptr);

    for (const char* bad : {"", "<html></html>", "<rfc-index><rfc-entry><doc-id>RFC1</doc-id>"}) {
        EXPECT_FALSE(index.Parse(bad, &error)) << bad;
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(index.IsEmpty());
    }
}

} // namespace

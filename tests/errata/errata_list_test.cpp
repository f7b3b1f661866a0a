// The errata list's reader on good lists and hostile ones: what is read, what is skipped, and the
// one error of a list that cannot be read.
#include "errata_list.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds JSON text held in memory to ReadErrataList and checks the errata kept, the count of
// skipped elements and the error text. A fault partway through still leaves the errata read before
// it, while Unreadable marks a list that gave nothing to read. The last test goes through
// ReadErrataFile instead, with a path that does not exist. This sample is one object without its
// brackets, so a test adds them to make a list.
const std::string kOne = R"({"errata_id": "5", "doc-id": "RFC8446", "errata_status_code": "Verified",
 "errata_type_code": "Technical", "section": "4.1", "orig_text": "a\r\nb", "correct_text": "c\u00e9\ud83d\ude00",
 "notes": null, "submit_date": "2020-01-02", "submitter_name": "S", "verifier_id": 7,
 "verifier_name": "V", "update_date": "2021-03-04 05:06:07"})";

TEST(ErrataListTest, ReadsEveryFieldOfAnErratum) {
    const ErrataList list = ReadErrataList("[" + kOne + "]");
    ASSERT_EQ(list.errata.size(), 1u);
    EXPECT_EQ(list.error, "");
    const Erratum& e = list.errata[0];
    EXPECT_EQ(e.id, 5u);
    EXPECT_EQ(e.docId, "RFC8446");
    EXPECT_EQ(e.rfc, 8446u);
    EXPECT_EQ(e.status, "Verified");
    EXPECT_EQ(e.type, "Technical");
    EXPECT_EQ(e.section, "4.1");
    EXPECT_EQ(e.origText, "a\r\nb");
    EXPECT_EQ(e.correctText, "c\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(e.notes, "");
    EXPECT_EQ(e.submitDate, "2020-01-02");
    EXPECT_EQ(e.submitterName, "S");
    EXPECT_EQ(e.verifierName, "V");
    EXPECT_EQ(e.updateDate, "2021-03-04 05:06:07");
}

TEST(ErrataListTest, KeepsOnlyTheRfcAskedFor) {
    // The number is compared, not the spelling: "rfc0793" is 793 despite its case and leading
    // zero, while RFC7930 does not match on its first digits. BCP14 has no RFC number, so it reads
    // as 0 and is kept only without a filter.
    const std::string json = R"([{"errata_id": 1, "doc-id": "RFC793"}, {"errata_id": 2, "doc-id": "rfc0793"},
        {"errata_id": 3, "doc-id": "RFC7930"}, {"errata_id": 4, "doc-id": "BCP14"}])";
    const ErrataList only = ReadErrataList(json, 793);
    ASSERT_EQ(only.errata.size(), 2u);
    EXPECT_EQ(only.errata[0].id, 1u);
    EXPECT_EQ(only.errata[1].id, 2u);
    EXPECT_EQ(ReadErrataList(json).errata.size(), 4u);
    EXPECT_EQ(ReadErrataList(json).errata[3].rfc, 0u);
}

// error and unreadable differ: a list that breaks off after a good element reports an error but is
// not unreadable.
struct HostileCase {
    const char* name;
    std::string json;
    std::size_t errata;  // kept
    std::size_t skipped; // elements that were no erratum
    bool error;          // a fault was reported
    bool unreadable;
};

std::string Repeat(const std::string& s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i)
        out += s;
    return out;
}

TEST(ErrataListTest, HostileListsAreReadAsFarAsTheyGo) {
    const std::string good = R"({"errata_id": "9", "doc-id": "RFC1"})";
    // Named, not built in place: GCC 12 misreads a literal prepended to a temporary as an
    // overlapping copy.
    const std::string nestedWithinLimit = Repeat("[", 500) + Repeat("]", 500);
    // An element that is no erratum counts as skipped: 1, "x", null, true and [] make five. An
    // erratum cut off inside is neither kept nor skipped. Too deep an element is skipped with an
    // error and reading goes on to its end, but fields of the wrong type alone do not drop an
    // erratum. A missing errata_id does not drop one either.
    const std::vector<HostileCase> cases = {
        {"empty", "", 0, 0, true, true},
        {"not json", "<html>errata</html>", 0, 0, true, true},
        {"an object, not an array", good, 0, 0, true, true},
        {"an empty array", "[]", 0, 0, false, false},
        {"elements of other types", "[1, \"x\", null, true, [], " + good + "]", 1, 5, false, false},
        {"fields of the wrong type",
         R"([{"errata_id": [1], "doc-id": "RFC1", "section": 4, "orig_text": {"a": [1]},
            "notes": false}])",
         1, 0, false, false},
        {"doc-id of the wrong type", R"([{"errata_id": 1, "doc-id": 8446}, )" + good + "]", 1, 1, false,
         false},
        {"cut in a string", "[" + good + R"(, {"doc-id": "RFC2", "notes": "abc)", 1, 0, true, false},
        {"cut after an element", "[" + good + ",", 1, 0, true, false},
        {"garbage after the list", "[" + good + "] x", 1, 0, true, false},
        {"a bad escape", "[" + good + R"(, {"doc-id": "RFC\q"}])", 1, 0, true, false},
        {"a raw control character", "[" + good + ", {\"doc-id\": \"RFC\x01\"}]", 1, 0, true, false},
        {"deep nesting", "[" + good + ", " + Repeat("[", 100000) + Repeat("]", 100000) + "]", 1, 1, true,
         false},
        {"deep nesting in a field",
         "[" + good + R"(, {"doc-id": "RFC3", "notes": )" + Repeat("{\"a\":", 100000), 1, 0, true, false},
        {"nesting within the limit", "[" + nestedWithinLimit + ", " + good + "]", 1, 1, false, false},
        {"a lone surrogate", R"([{"doc-id": "RFC4", "notes": "\ud800x"}])", 1, 0, false, false},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ErrataList list = ReadErrataList(c.json);
        EXPECT_EQ(list.errata.size(), c.errata);
        EXPECT_EQ(list.skipped, c.skipped);
        EXPECT_EQ(!list.error.empty(), c.error) << list.error;
        EXPECT_EQ(list.Unreadable(), c.unreadable);
    }
    // A surrogate without its partner becomes U+FFFD, the bytes EF BF BD, and the x after it
    // survives.
    EXPECT_EQ(ReadErrataList(R"([{"doc-id": "RFC4", "notes": "\ud800x"}])").errata[0].notes, "\xEF\xBF\xBDx");
}

TEST(ErrataListTest, AHundredMegabytesAreReadInOnePass) {
    // One erratum whose notes hold 100 MB, then one more: both are read.
    std::string json = R"([{"doc-id": "RFC1", "notes": ")";
    // 100u << 20 is 104,857,600 bytes; the size check below uses the same expression, so change
    // both together.
    json.append(100u << 20, 'x');
    json += R"("}, {"errata_id": 2, "doc-id": "RFC1"}])";
    const ErrataList list = ReadErrataList(json, 1);
    ASSERT_EQ(list.errata.size(), 2u);
    EXPECT_EQ(list.errata[0].notes.size(), 100u << 20);
    EXPECT_EQ(list.errata[1].id, 2u);
    // The same bytes for another RFC keep nothing.
    EXPECT_TRUE(ReadErrataList(json, 2).errata.empty());
}

TEST(ErrataListTest, AFileThatCannotBeOpenedGivesOneError) {
    const ErrataList list = ReadErrataFile("/nonexistent/errata.json");
    EXPECT_TRUE(list.Unreadable());
    // The message must name the path, so that a user can tell which file failed.
    EXPECT_NE(list.error.find("/nonexistent/errata.json"), std::string::npos);
}

} // namespace

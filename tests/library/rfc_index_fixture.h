// The RFC index in its own format, shared by the tests of its reading and of the program that shows
// what it says.
#pragma once

namespace rfc_index_fixture {

// The index's own format, cut down to three entries and an entry of another kind.
inline constexpr char kIndex[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<rfc-index xmlns="https://www.rfc-editor.org/rfc-index"
           xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
           xsi:schemaLocation="https://www.rfc-editor.org/rfc-index https://www.rfc-editor.org/rfc-index.xsd">
    <bcp-entry>
        <doc-id>BCP0014</doc-id>
        <is-also><doc-id>RFC2119</doc-id></is-also>
    </bcp-entry>
    <rfc-entry>
        <doc-id>RFC2616</doc-id>
        <title>Hypertext Transfer Protocol -- HTTP/1.1</title>
        <author><name>R. Fielding</name></author>
        <author><name>J. Gettys</name></author>
        <date><month>June</month><year>1999</year></date>
        <format><file-format>ASCII</file-format><char-count>422317</char-count><page-count>176</page-count></format>
        <keywords><kw>HTTP</kw></keywords>
        <abstract><p>HTTP has been in use by the World-Wide Web global information initiative.</p></abstract>
        <obsoletes><doc-id>RFC2068</doc-id></obsoletes>
        <obsoleted-by><doc-id>RFC7230</doc-id><doc-id>RFC7231</doc-id></obsoleted-by>
        <updated-by><doc-id>RFC2817</doc-id><doc-id>STD0097</doc-id></updated-by>
        <current-status>DRAFT STANDARD</current-status>
        <publication-status>DRAFT STANDARD</publication-status>
        <stream>Legacy</stream>
        <doi>10.17487/RFC2616</doi>
    </rfc-entry>
    <rfc-entry>
        <doc-id>RFC7230</doc-id>
        <title>Hypertext Transfer Protocol (HTTP/1.1): Message Syntax and Routing</title>
        <author><name>R. Fielding</name><title>Editor</title></author>
        <date><month>June</month><year>2014</year></date>
        <obsoletes><doc-id>RFC2616</doc-id></obsoletes>
        <current-status>PROPOSED STANDARD</current-status>
    </rfc-entry>
    <rfc-entry>
        <doc-id>RFC9110</doc-id>
        <title>HTTP Semantics</title>
        <author><name>R. Fielding</name></author>
        <date><month>June</month><year>2022</year></date>
        <current-status>INTERNET STANDARD</current-status>
    </rfc-entry>
</rfc-index>
)";

} // namespace rfc_index_fixture

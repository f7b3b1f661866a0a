// Feeds arbitrary bytes through the load and then the decoding that the screen shows: both texts
// as the view decodes them, every heading as its tree label. Checks that the decision the core
// makes for the whole file is the one the decoder would make, and that the decoded text keeps the
// text's lines, which every line number of the program counts on.
#include "rfc_document.h"
#include "text_decode.h"
#include "text_encoding.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

void Check(bool ok, const char* rule) {
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", rule);
        std::abort();
    }
}

bool ShowsNoLineBreakButLineFeeds(const QString& text) {
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == u'\r' || c == u'\f' || c == u'\v' || c == 0x0085 || c == 0x2028 || c == 0x2029 ||
            c == 0xFDD0 || c == 0xFDD1)
            return false;
    }
    return true;
}

void CheckText(std::string_view bytes, TextCodec codec) {
    const QString shown = DecodeDocumentText(bytes.data(), bytes.size(), codec);
    Check(static_cast<std::size_t>(shown.count(u'\n')) ==
              static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')),
          "the text on screen has the text's lines");
    Check(ShowsNoLineBreakButLineFeeds(shown), "only line feeds break lines on screen");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static CRfcDocument doc;
    const char* bytes = reinterpret_cast<const char*>(data);
    CMemFile file(std::vector<char>(bytes, bytes + size));
    doc.LoadRfc(&file);

    // The decision for the whole file is the one the decoder makes on its own for the same bytes.
    const std::string_view raw(bytes, std::min(size, std::size_t{65536}));
    const TextCodec decided = IsUtf8Text(raw) ? TextCodec::Utf8 : TextCodec::Windows1252;
    Check(DecodeLabel(raw.data(), raw.size(), TextCodec::Detect) ==
              DecodeLabel(raw.data(), raw.size(), decided),
          "the core's UTF-8 decision is the decoder's");

    const TextCodec codec = doc.IsUtf8() ? TextCodec::Utf8 : TextCodec::Windows1252;
    for (const DisplayMode mode : {DisplayMode::Original, DisplayMode::NoHeaderFooter}) {
        const RfcText text = doc.Text(mode);
        CheckText(std::string_view(text.text, text.length), codec);
        for (const SectionHeading& heading : text.headings) {
            const QString label = DecodeLabel(heading.text.data(), heading.text.size(), codec);
            Check(!label.isEmpty() && label.at(0).isDigit(), "a label begins with its section number");
            const qsizetype lineFeed = label.indexOf(u'\n');
            Check(lineFeed < 0 || lineFeed == label.size() - 1, "a label is one line");
        }
    }
    return 0;
}

#include "text_decode.h"

#include <QStringDecoder>

namespace {

// Windows-1252 code points of 0x80..0x9F; the five unassigned bytes keep their own value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString DecodeCp1252(const char* bytes, std::size_t length) {
    QString text(static_cast<qsizetype>(length), Qt::Uninitialized);
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        text[static_cast<qsizetype>(i)] = QChar(c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : char16_t(c));
    }
    return text;
}

bool IsAscii(const char* bytes, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return false;
    return true;
}

// Keeps the line structure of the bytes: only LF breaks a line on screen.
inline bool Dropped(char16_t c) { return c == u'\r' || c == u'\f'; }
// U+FDD0 and U+FDD1 are the text document's own frame markers, which also end a block.
inline char16_t Mapped(char16_t c) {
    return (c == 0x2028 || c == 0x2029 || c == u'\v' || c == 0x0085 || c == 0xFDD0 || c == 0xFDD1) ? u' ' : c;
}

} // namespace

QString DecodeDocumentText(const char* bytes, std::size_t length) {
    QString text;
    if (IsAscii(bytes, length)) {
        text.resize(static_cast<qsizetype>(length));
        QChar* out = text.data();
        qsizetype k = 0;
        for (std::size_t i = 0; i < length; ++i) {
            const char16_t c = static_cast<unsigned char>(bytes[i]);
            if (!Dropped(c))
                out[k++] = QChar(Mapped(c));
        }
        text.truncate(k);
        return text;
    }

    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(QByteArrayView(bytes, static_cast<qsizetype>(length)));
    if (utf8.hasError())
        decoded = DecodeCp1252(bytes, length);
    text.resize(decoded.size());
    QChar* out = text.data();
    qsizetype k = 0;
    for (const QChar ch : decoded) {
        const char16_t c = ch.unicode();
        if (!Dropped(c))
            out[k++] = QChar(Mapped(c));
    }
    text.truncate(k);
    return text;
}

QString DecodeLabel(const char* bytes, std::size_t length) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString decoded = utf8.decode(QByteArrayView(bytes, static_cast<qsizetype>(length)));
    return utf8.hasError() ? DecodeCp1252(bytes, length) : decoded;
}

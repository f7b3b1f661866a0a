#include "text_decode.h"

#include "simd.h"

#include <QStringDecoder>

#include <bit>
#include <iterator>

namespace {

// Windows-1252 code points of 0x80..0x9F; the five unassigned bytes keep their own value.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString DecodeCp1252(const char* bytes, std::size_t length) {
    QString text(static_cast<qsizetype>(length), Qt::Uninitialized);
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        text[static_cast<qsizetype>(i)] = QChar(c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : char16_t(c));
    }
    return text;
}

// Bytes at the end that begin a well-formed UTF-8 sequence without finishing it, as where a long
// text was cut at the read limit or a heading at its 200 bytes; 0 when the end is whole, or is no
// beginning of a character at all (0xFF, an overlong or surrogate start).
std::size_t CutSequenceAtEnd(const char* bytes, std::size_t length) {
    for (std::size_t back = 1; back <= 3 && back <= length; ++back) {
        const auto c = static_cast<unsigned char>(bytes[length - back]);
        if ((c & 0xC0) == 0x80)
            continue; // a continuation byte: look further back for its lead
        const std::size_t need = c >= 0xC2 && c <= 0xDF   ? 2
                                 : c >= 0xE0 && c <= 0xEF ? 3
                                 : c >= 0xF0 && c <= 0xF4 ? 4
                                                          : 0;
        if (need <= back)
            return 0;
        if (back >= 2) {
            // The second byte of these leads has a narrower range.
            const auto second = static_cast<unsigned char>(bytes[length - back + 1]);
            const unsigned char low = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
            const unsigned char high = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
            if (second < low || second > high)
                return 0;
        }
        return back;
    }
    return 0;
}

// UTF-8 when the bytes are valid UTF-8, or would be but for a sequence cut at their end, and
// hold more than ASCII before it; the cut character shows as U+FFFD.
bool DecodeUtf8(const char* bytes, std::size_t length, QString& out) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    out = utf8.decode(QByteArrayView(bytes, static_cast<qsizetype>(length)));
    if (!utf8.hasError())
        return true;
    const std::size_t cut = CutSequenceAtEnd(bytes, length);
    if (cut == 0)
        return false;
    QStringDecoder prefix(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    out = prefix.decode(QByteArrayView(bytes, static_cast<qsizetype>(length - cut)));
    if (prefix.hasError() || out.size() == static_cast<qsizetype>(length - cut))
        return false; // invalid, or only ASCII before the cut: nothing shows it is UTF-8
    out += QChar::ReplacementCharacter;
    return true;
}

bool IsAscii(const char* bytes, std::size_t length) {
    std::size_t i = 0;
#if SCRIVOLO_SSE2
    // A byte from 0x80 has its top bit set: 64 bytes a step are or-ed together and looked at once.
    for (; i + 64 <= length; i += 64) {
        const auto* p = reinterpret_cast<const __m128i*>(bytes + i);
        const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(p), _mm_loadu_si128(p + 1)),
                                         _mm_or_si128(_mm_loadu_si128(p + 2), _mm_loadu_si128(p + 3)));
        if (_mm_movemask_epi8(any) != 0)
            return false;
    }
#endif
    for (; i < length; ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return false;
    return true;
}

// The characters that the screen does not show as they stand: those Dropped leaves out and those
// Mapped turns into a space.
constexpr char16_t kChangedOnScreen[] = {u'\r', u'\f', u'\v', 0x0085, 0x2028, 0x2029, 0xFDD0, 0xFDD1};

// Keeps the line structure of the bytes: only LF breaks a line on screen.
inline bool Dropped(char16_t c) {
    return c == u'\r' || c == u'\f';
}
// U+FDD0 and U+FDD1 are the text document's own frame markers, which also end a block.
inline char16_t Mapped(char16_t c) {
    return (c == 0x2028 || c == 0x2029 || c == u'\v' || c == 0x0085 || c == 0xFDD0 || c == 0xFDD1) ? u' ' : c;
}

QString Decode(const char* bytes, std::size_t length, TextCodec codec) {
    QString decoded;
    switch (codec) {
    case TextCodec::Utf8: {
        // A character cut at the end shows as one U+FFFD, as when the decision is made here.
        const std::size_t cut = CutSequenceAtEnd(bytes, length);
        decoded = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless)
                      .decode(QByteArrayView(bytes, static_cast<qsizetype>(length - cut)));
        if (cut > 0)
            decoded += QChar::ReplacementCharacter;
        return decoded;
    }
    case TextCodec::Windows1252:
        return DecodeCp1252(bytes, length);
    case TextCodec::Detect:
        break;
    }
    return DecodeUtf8(bytes, length, decoded) ? decoded : DecodeCp1252(bytes, length);
}

} // namespace

QString DecodeDocumentText(const char* bytes, std::size_t length, TextCodec codec) {
    QString text;
    if (IsAscii(bytes, length)) {
        text.resize(static_cast<qsizetype>(length));
        QChar* out = text.data();
        qsizetype k = 0;
        std::size_t i = 0;
#if SCRIVOLO_SSE2
        // 16 bytes a step, widened and stored whole; of ASCII only CR, FF (dropped) and VT (a
        // space) are not copied as they stand, so the step ends before the first of them, which is
        // dealt with on its own. The store stays inside the text: k never passes i.
        const __m128i zero = _mm_setzero_si128();
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i ff = _mm_set1_epi8('\f');
        const __m128i vt = _mm_set1_epi8('\v');
        auto* wide = reinterpret_cast<char16_t*>(out);
        while (i + 16 <= length) {
            const __m128i v = simd::Load(bytes + i);
            simd::Store(wide + k, _mm_unpacklo_epi8(v, zero));
            simd::Store(wide + k + 8, _mm_unpackhi_epi8(v, zero));
            const auto special = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, ff)), _mm_cmpeq_epi8(v, vt))));
            if (special == 0) {
                i += 16;
                k += 16;
                continue;
            }
            const auto first = static_cast<unsigned>(std::countr_zero(special));
            i += first;
            k += first;
            if (bytes[i] == '\v')
                wide[k++] = u' ';
            ++i;
        }
#endif
        for (; i < length; ++i) {
            const char16_t c = static_cast<unsigned char>(bytes[i]);
            if (!Dropped(c))
                out[k++] = QChar(Mapped(c));
        }
        text.truncate(k);
        return text;
    }

    // The decoded characters are filtered where they stand: what is kept never moves forward.
    text = Decode(bytes, length, codec);
    auto* chars = reinterpret_cast<char16_t*>(text.data());
    const auto size = static_cast<std::size_t>(text.size());
    std::size_t i = 0;
    std::size_t k = 0;
#if SCRIVOLO_SSE2
    // 8 characters a step: a step without a character that is dropped or mapped moves as one.
    __m128i special[std::size(kChangedOnScreen)];
    for (std::size_t s = 0; s < std::size(kChangedOnScreen); ++s)
        special[s] = _mm_set1_epi16(static_cast<short>(kChangedOnScreen[s]));
    while (i + 8 <= size) {
        const __m128i v = simd::Load(chars + i);
        __m128i hit = _mm_cmpeq_epi16(v, special[0]);
        for (std::size_t s = 1; s < std::size(kChangedOnScreen); ++s)
            hit = _mm_or_si128(hit, _mm_cmpeq_epi16(v, special[s]));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
        if (mask == 0) {
            simd::Store(chars + k, v);
            i += 8;
            k += 8;
            continue;
        }
        // Only what comes before the character met moves: a whole store could overwrite characters
        // of the step that are still to be read.
        const auto first = static_cast<unsigned>(std::countr_zero(mask)) / 2;
        for (unsigned j = 0; j < first; ++j)
            chars[k++] = chars[i++];
        const char16_t c = chars[i++];
        if (!Dropped(c))
            chars[k++] = Mapped(c);
    }
#endif
    for (; i < size; ++i)
        if (!Dropped(chars[i]))
            chars[k++] = Mapped(chars[i]);
    text.truncate(static_cast<qsizetype>(k));
    return text;
}

QString DecodeLabel(const char* bytes, std::size_t length, TextCodec codec) {
    return Decode(bytes, length, codec);
}

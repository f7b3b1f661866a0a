// The copy of the bytes into a display text: line ends made CR LF, carriage returns, zero bytes
// and (for the text without furniture) marked bytes left out, under the text cap; and the count of
// the bytes that such a copy takes before the cap stops it.
#include "rfc_text_parts.h"
#include "simd.h"

#include <array>
#include <bit>
#include <cstring>

namespace {

using namespace rfc_text_parts;
using namespace simd;

#if SCRIVOLO_SSE2
// Of the 64 bytes at p, the line feeds and the bytes dropped, one bit per byte.
struct SpecialBits {
    uint64_t lineFeeds;
    uint64_t dropped;
};

template <Marker kMarker> inline SpecialBits FindSpecialBytes(const char* p) {
    constexpr bool kDropMarker = Drops(kMarker);
    const __m128i lf = _mm_set1_epi8(LF);
    const __m128i cr = _mm_set1_epi8(CR);
    const __m128i low = _mm_set1_epi8(kDropMarker ? static_cast<char>(HF_MARKER) : 0);
    __m128i isLineFeed[4];
    __m128i isDropped[4];
    for (int b = 0; b < 4; ++b) {
        const __m128i v = Load(p + 16 * b);
        isLineFeed[b] = _mm_cmpeq_epi8(v, lf);
        // Zero, and with the marker 0x01 too, are the bytes that the unsigned minimum leaves as they are.
        isDropped[b] = _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(_mm_min_epu8(v, low), v));
    }
    return {Mask64(isLineFeed[0], isLineFeed[1], isLineFeed[2], isLineFeed[3]),
            Mask64(isDropped[0], isDropped[1], isDropped[2], isDropped[3])};
}

// Bytes that CopyBlocks always copies: more than a line of an RFC, so that the copy of a usual line
// takes no branch that depends on its length.
constexpr std::size_t COPY_SPAN = 96;

// Copies at least COPY_SPAN bytes and at least count bytes, in blocks of 16; what lies past count
// is overwritten by whatever is written next.
inline void CopyBlocks(const char* from, char* to, std::size_t count) {
    for (std::size_t b = 0; b < COPY_SPAN; b += 16)
        Store(to + b, Load(from + b));
    for (std::size_t done = COPY_SPAN; done < count; done += 16)
        Store(to + done, Load(from + done));
}
#endif

// A line feed whose next byte is a digit, or a byte that the copy drops and which may hide a digit
// behind it, may start a heading.
constexpr bool MayStartHeading(unsigned char next, bool dropMarker) {
    return (next >= '0' && next <= '9') || IsDropped(next, dropMarker);
}

// The same as a table, read without a branch.
template <Marker kMarker> struct HeadingStartTable {
    static constexpr auto kBytes = [] {
        std::array<uint8_t, 256> table{};
        for (unsigned c = 0; c < 256; ++c)
            table[c] = MayStartHeading(static_cast<unsigned char>(c), Drops(kMarker)) ? 1 : 0;
        return table;
    }();
};

} // namespace

namespace rfc_text_parts {

template <Marker kMarker, Findings kFindings>
std::size_t CopyWithCrLf(const char* raw, std::size_t n, char* out, CopyFindings* found, std::size_t k0,
                         std::size_t i0, uint32_t lines0) {
    constexpr bool kDropMarker = Drops(kMarker);
    constexpr bool kFind = kFindings == Findings::Note;
    std::size_t i = i0;      // characters written
    std::size_t k = k0;      // bytes taken
    uint32_t lines = lines0; // line feeds written
    unsigned highBits = 0;   // with found, the top bits of the bytes taken, or-ed together
    const auto& mayStart = HeadingStartTable<kMarker>::kBytes;
#if SCRIVOLO_SSE2
    // 64 bytes a step: the bytes that are not copied as they stand come as one mask, and the runs
    // between them go over in blocks of 16 whose last one reaches past the run into what is written
    // next, so that the work follows the mask and never waits on the bytes it copies. A step is taken
    // only with COPY_SPAN + 64 bytes of input left, which keeps every block inside the input, and only
    // while the output stays 16 characters under the cap even if every byte still to be copied were
    // doubled: no byte then meets the cap, and no block leaves the text's room.
    std::size_t step = k; // [k, step) is a run still to be copied
    std::size_t stored = 0;
    __m128i high = _mm_setzero_si128();
    const __m128i lf = _mm_set1_epi8(LF);
    const __m128i cr = _mm_set1_epi8(CR);
    const __m128i ff = _mm_set1_epi8(FF);
    const __m128i marker = _mm_set1_epi8(static_cast<char>(HF_MARKER));
    const __m128i low = _mm_set1_epi8(kDropMarker ? static_cast<char>(HF_MARKER) : 0);
    // The line feed at raw[p] ends the run [k, p).
    const auto endLine = [&](std::size_t p, LineStart*& w) {
        CopyBlocks(raw + k, out + i, p - k);
        i += p - k;
        out[i] = CR;
        out[i + 1] = LF;
        i += 2;
        k = p + 1;
        if constexpr (kFind) {
            ++lines;
            // raw[p + 1] lies inside the input, as every block of the step does.
            *w = LineStart{static_cast<uint32_t>(i), lines};
            w += mayStart[static_cast<unsigned char>(raw[p + 1])];
        }
    };
    // Line feeds, carriage returns, form feeds, zero and the marker all lie below 0x0E.
    const __m128i lastControl = _mm_set1_epi8(0x0D);
    while (step + 64 + COPY_SPAN <= n && i + (step - k) + 2 * 64 + COPY_SPAN <= RFC_TEXT_CAP) {
        __m128i v[4];
        __m128i isLineFeed[4];
        __m128i rare = _mm_setzero_si128();
        for (int b = 0; b < 4; ++b) {
            v[b] = Load(raw + step + 16 * b);
            isLineFeed[b] = _mm_cmpeq_epi8(v[b], lf);
            const __m128i isControl = _mm_cmpeq_epi8(_mm_min_epu8(v[b], lastControl), v[b]);
            rare = _mm_or_si128(rare, _mm_andnot_si128(isLineFeed[b], isControl));
        }
        const uint64_t lineFeeds = Mask64(isLineFeed[0], isLineFeed[1], isLineFeed[2], isLineFeed[3]);
        if constexpr (kFind && !kDropMarker)
            high = _mm_or_si128(high, _mm_or_si128(_mm_or_si128(v[0], v[1]), _mm_or_si128(v[2], v[3])));
        // A step without control bytes but line feeds, as most are, goes from line feed to line feed.
        if (_mm_movemask_epi8(rare) == 0) {
            LineStart* w = kFind ? found->starts.Room(64) : nullptr;
            for (uint64_t m = lineFeeds; m != 0; m &= m - 1)
                endLine(step + static_cast<unsigned>(std::countr_zero(m)), w);
            if constexpr (kFind)
                found->starts.Commit(w);
            step += 64;
            continue;
        }
        __m128i isDropped[4];
        for (int b = 0; b < 4; ++b)
            // Zero, and with the marker 0x01 too, are the bytes that the unsigned minimum leaves as they are.
            isDropped[b] =
                _mm_or_si128(_mm_cmpeq_epi8(v[b], cr), _mm_cmpeq_epi8(_mm_min_epu8(v[b], low), v[b]));
        const uint64_t dropped = Mask64(isDropped[0], isDropped[1], isDropped[2], isDropped[3]);
        // Form feeds, with found, are noted where the copy meets them.
        uint64_t formFeeds = 0;
        if constexpr (kFind && !kDropMarker) {
            uint64_t markers = 0;
            for (int b = 0; b < 4; ++b) {
                formFeeds |= Mask(_mm_cmpeq_epi8(v[b], ff)) << (16 * b);
                markers |= Mask(_mm_cmpeq_epi8(v[b], marker)) << (16 * b);
            }
            found->markers = found->markers || markers != 0;
        }
        LineStart* w = kFind ? found->starts.Room(64) : nullptr;
        for (uint64_t special = lineFeeds | dropped | formFeeds; special != 0; special &= special - 1) {
            const auto bit = static_cast<unsigned>(std::countr_zero(special));
            const std::size_t p = step + bit;
            if ((lineFeeds >> bit) & 1) {
                endLine(p, w);
            } else if ((dropped >> bit) & 1) {
                CopyBlocks(raw + k, out + i, p - k);
                i += p - k;
                // A run of dropped bytes, as page furniture is, goes at once.
                const auto run = static_cast<unsigned>(std::countr_one(dropped >> bit));
                k = p + run;
                special &= ~(UpTo(bit + run - 1) & ~UpTo(bit));
            } else if constexpr (kFind && !kDropMarker) {
                // A form feed, copied with the run it stands in.
                found->pageBreaks.push_back(lines);
                found->formFeeds.push_back(static_cast<uint32_t>(p));
                found->NoteOffset(p, i + (p - k));
            }
        }
        if constexpr (kFind)
            found->starts.Commit(w);
        step += 64;
    }
    if (step > k) {
        CopyBlocks(raw + k, out + i, step - k);
        i += step - k;
        k = step;
    }
    if (step > k0)
        stored = i + COPY_SPAN;
    if constexpr (kFind && !kDropMarker)
        highBits = static_cast<unsigned>(_mm_movemask_epi8(high));
#endif
    while (k < n && i < RFC_TEXT_CAP) {
        const auto c = static_cast<unsigned char>(raw[k++]);
        if (c == 0x0A) {
            out[i++] = CR;
            out[i++] = LF;
            if constexpr (kFind) {
                ++lines;
                // raw[n] is readable, and zero: a dropped byte.
                LineStart* w = found->starts.Room(1);
                *w = LineStart{static_cast<uint32_t>(i), lines};
                found->starts.Commit(w + mayStart[static_cast<unsigned char>(raw[k])]);
            }
        } else if (!IsDropped(c, kDropMarker)) {
            out[i++] = static_cast<char>(c);
            if constexpr (kFind && !kDropMarker) {
                highBits |= c & 0x80;
                found->markers = found->markers || c == HF_MARKER;
                if (c == 0x0C) {
                    found->pageBreaks.push_back(lines);
                    found->formFeeds.push_back(static_cast<uint32_t>(k - 1));
                    found->NoteOffset(k - 1, i - 1);
                }
            }
        }
    }
    out[i] = 0;
#if SCRIVOLO_SSE2
    // The blocks may have reached past the text's end; nothing of them stays behind its zero byte.
    if (stored > i + 1)
        std::memset(out + i + 1, 0, stored - i - 1);
#endif
    if constexpr (kFind) {
        found->taken = k;
        found->highBytes = highBits != 0;
    }
    return i;
}

template std::size_t CopyWithCrLf<Marker::Keep, Findings::Note>(const char*, std::size_t, char*,
                                                                CopyFindings*, std::size_t, std::size_t,
                                                                uint32_t);
template std::size_t CopyWithCrLf<Marker::Drop, Findings::Note>(const char*, std::size_t, char*,
                                                                CopyFindings*, std::size_t, std::size_t,
                                                                uint32_t);

std::size_t CopyWithCrLf(const char* raw, std::size_t n, char* out, bool dropMarker) {
    return dropMarker ? CopyWithCrLf<Marker::Drop, Findings::Skip>(raw, n, out, nullptr)
                      : CopyWithCrLf<Marker::Keep, Findings::Skip>(raw, n, out, nullptr);
}

} // namespace rfc_text_parts

std::size_t BuildOriginalText(const char* raw, std::size_t n, char* out) {
    return CopyWithCrLf(raw, n, out, false);
}

namespace {

// Characters that CopyWithCrLf would write before it stops at the cap: whole steps of 64 bytes
// far from the cap count their line feeds twice and their dropped bytes not at all.
template <Marker kMarker> std::size_t CountedBeforeCap(const char* raw, std::size_t n, std::size_t& i) {
    std::size_t k = 0;
#if SCRIVOLO_SSE2
    while (k + 64 <= n && i + 2 * 64 < RFC_TEXT_CAP) {
        const SpecialBits bits = FindSpecialBytes<kMarker>(raw + k);
        i += 64 + CountBits(bits.lineFeeds) - CountBits(bits.dropped);
        k += 64;
    }
#else
    (void)raw;
    (void)n;
    (void)i;
#endif
    return k;
}

} // namespace

std::size_t BytesBeforeTextCap(const char* raw, std::size_t n, bool dropMarker) {
    std::size_t i = 0;
    std::size_t k =
        dropMarker ? CountedBeforeCap<Marker::Drop>(raw, n, i) : CountedBeforeCap<Marker::Keep>(raw, n, i);
    while (k < n && i < RFC_TEXT_CAP) {
        const auto c = static_cast<unsigned char>(raw[k++]);
        if (c == 0x0A)
            i += 2;
        else if (!IsDropped(c, dropMarker))
            ++i;
    }
    return k;
}

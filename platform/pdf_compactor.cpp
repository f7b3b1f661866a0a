#include "pdf_compactor.h"

#include <QBuffer>
#include <QHash>
#include <QList>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// One indirect object of the file: where it starts and where the next one does.
struct PdfObject {
    int number = 0;
    qsizetype begin = 0;
    qsizetype end = 0;
};

// Widths of a font's glyphs in thousandths of the font size, as its descendant font lists them.
struct FontWidths {
    double defaultWidth = 1000;
    QHash<int, double> widths;
    bool bOneByte = false; // shown with one byte a glyph: the font uses no glyph past 255
    double Of(int glyph) const { return widths.value(glyph, defaultWidth); }
};

class PdfReader {
public:
    explicit PdfReader(const QByteArray& pdf) : m_pdf(pdf) {}

    // Reads the cross-reference table that the file ends with; false if it holds anything else.
    bool ReadObjects() {
        const qsizetype startXref = m_pdf.lastIndexOf("startxref");
        if (startXref < 0)
            return false;
        bool ok = false;
        const qsizetype xref =
            m_pdf.mid(startXref + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
        if (!ok || xref <= 0 || xref >= startXref || !m_pdf.mid(xref).startsWith("xref\n"))
            return false;
        qsizetype pos = xref + 5;
        const qsizetype lineEnd = m_pdf.indexOf('\n', pos);
        const QList<QByteArray> range = m_pdf.mid(pos, lineEnd - pos).trimmed().split(' ');
        if (range.size() != 2 || range[0] != "0")
            return false;
        const int count = range[1].toInt(&ok);
        if (!ok || count < 1)
            return false;
        pos = lineEnd + 1;
        // Each entry is twenty bytes: offset, generation, "n" or "f", and a two-byte line end.
        if (pos + qsizetype{20} * count > startXref)
            return false;
        for (int i = 0; i < count; ++i, pos += 20) {
            const QByteArray entry = m_pdf.mid(pos, 20);
            if (entry[17] != 'n')
                continue;
            const qsizetype offset = entry.left(10).toLongLong(&ok);
            if (!ok || offset <= 0 || offset >= xref)
                return false;
            m_objects.push_back({i, offset, 0});
        }
        const qsizetype trailer = m_pdf.indexOf("trailer", pos);
        if (trailer < 0 || trailer > startXref)
            return false;
        m_trailer = m_pdf.mid(trailer, startXref - trailer);
        std::sort(m_objects.begin(), m_objects.end(),
                  [](const PdfObject& a, const PdfObject& b) { return a.begin < b.begin; });
        for (std::size_t i = 0; i < m_objects.size(); ++i) {
            m_objects[i].end = i + 1 < m_objects.size() ? m_objects[i + 1].begin : xref;
            const QByteArray head = QByteArray::number(m_objects[i].number) + " 0 obj";
            // A view, not a copy of the rest of the file for every object.
            if (m_objects[i].begin > m_pdf.size() ||
                !QByteArrayView(m_pdf).sliced(m_objects[i].begin).startsWith(head))
                return false;
            m_index.insert(m_objects[i].number, i);
        }
        return !m_objects.empty();
    }

    const std::vector<PdfObject>& Objects() const { return m_objects; }
    qsizetype HeaderEnd() const { return m_objects.front().begin; }
    const QByteArray& Trailer() const { return m_trailer; }

    // The object's bytes after "N 0 obj", up to the next object.
    QByteArray Body(int number) const {
        const auto it = m_index.constFind(number);
        if (it == m_index.constEnd())
            return {};
        const PdfObject& o = m_objects[*it];
        const qsizetype start = m_pdf.indexOf(" obj", o.begin) + 4;
        return m_pdf.mid(start, o.end - start);
    }

    // A stream's dictionary and its data, read through its length.
    bool Stream(int number, QByteArray& dict, QByteArray& data) const {
        const QByteArray body = Body(number);
        const qsizetype keyword = body.indexOf(">>\nstream\n");
        if (keyword < 0)
            return false;
        dict = body.left(keyword + 2);
        static const QRegularExpression direct(QStringLiteral("/Length (\\d+)(?! 0 R)"));
        static const QRegularExpression indirect(QStringLiteral("/Length (\\d+) 0 R"));
        const QString text = QString::fromLatin1(dict);
        qsizetype length = -1;
        if (const auto m = indirect.match(text); m.hasMatch())
            length = Body(m.captured(1).toInt()).trimmed().split('\n').value(0).trimmed().toLongLong();
        else if (const auto d = direct.match(text); d.hasMatch())
            length = d.captured(1).toLongLong();
        const qsizetype start = keyword + 10;
        if (length < 0 || start + length > body.size())
            return false;
        data = body.mid(start, length);
        return true;
    }

private:
    const QByteArray& m_pdf;
    std::vector<PdfObject> m_objects;
    QHash<int, std::size_t> m_index;
    QByteArray m_trailer;
};

std::optional<QByteArray> Inflate(const QByteArray& data) {
    // qUncompress takes a zlib stream behind its expected size, and grows its buffer past a guess.
    QByteArray framed(4, '\0');
    const quint32 guess = static_cast<quint32>(std::min<qsizetype>(data.size() * 16, 64 << 20));
    framed[0] = static_cast<char>(guess >> 24);
    framed[1] = static_cast<char>(guess >> 16);
    framed[2] = static_cast<char>(guess >> 8);
    framed[3] = static_cast<char>(guess);
    framed += data;
    QByteArray out = qUncompress(framed);
    if (out.isEmpty() && !data.isEmpty())
        return std::nullopt;
    return out;
}

QByteArray Deflate(const QByteArray& data) {
    return qCompress(data, 9).mid(4);
}

// The widths of each font that a page names, by the name of its font object ("/F7" for object 7).
std::optional<FontWidths> ReadWidths(const PdfReader& reader, int fontObject) {
    static const QRegularExpression descendant(QStringLiteral("/DescendantFonts \\[\\s*(\\d+) 0 R"));
    static const QRegularExpression dw(QStringLiteral("/DW (\\d+(?:\\.\\d+)?)"));
    const auto m = descendant.match(QString::fromLatin1(reader.Body(fontObject)));
    if (!m.hasMatch())
        return std::nullopt;
    const QString cid = QString::fromLatin1(reader.Body(m.captured(1).toInt()));
    FontWidths font;
    if (const auto d = dw.match(cid); d.hasMatch())
        font.defaultWidth = d.captured(1).toDouble();
    const qsizetype w = cid.indexOf(QStringLiteral("/W "));
    if (w >= 0) {
        // "first [w w ...]" and "first last w" groups up to the array's closing bracket.
        qsizetype pos = cid.indexOf(u'[', w);
        if (pos < 0)
            return std::nullopt;
        const QString rest = cid.mid(pos + 1);
        static const QRegularExpression token(QStringLiteral("\\s*(\\[|\\]|-?\\d+(?:\\.\\d+)?)"));
        QList<QString> tokens;
        int depth = 0;
        for (auto it = token.globalMatch(rest); it.hasNext();) {
            const QString t = it.next().captured(1);
            if (t == QStringLiteral("]") && depth == 0)
                break;
            depth += t == QStringLiteral("[") ? 1 : t == QStringLiteral("]") ? -1 : 0;
            tokens << t;
        }
        for (qsizetype i = 0; i < tokens.size();) {
            if (i + 1 < tokens.size() && tokens[i + 1] == QStringLiteral("[")) {
                int glyph = tokens[i].toInt();
                i += 2;
                while (i < tokens.size() && tokens[i] != QStringLiteral("]"))
                    font.widths.insert(glyph++, tokens[i++].toDouble());
                ++i;
            } else if (i + 2 < tokens.size()) {
                for (int g = tokens[i].toInt(); g <= tokens[i + 1].toInt(); ++g)
                    font.widths.insert(g, tokens[i + 2].toDouble());
                i += 3;
            } else {
                return std::nullopt;
            }
        }
    }
    return font;
}

quint32 BigEndian32(const char* at) {
    const auto* b = reinterpret_cast<const uchar*>(at);
    return (quint32{b[0]} << 24) | (quint32{b[1]} << 16) | (quint32{b[2]} << 8) | quint32{b[3]};
}

void AppendBigEndian(QByteArray& out, quint32 value, int bytes) {
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xff);
}

quint32 TableChecksum(const QByteArray& table) {
    QByteArray padded = table;
    padded += QByteArray(static_cast<qsizetype>((4 - table.size() % 4) % 4), '\0');
    quint32 sum = 0;
    for (qsizetype i = 0; i < padded.size(); i += 4)
        sum += BigEndian32(padded.constData() + i);
    return sum;
}

struct FontTable {
    QByteArray tag;
    quint32 checksum;
    QByteArray data;
};

// A fixed-pitch font lists the same advance for every glyph; the table of horizontal metrics may
// then give it once and the left side bearings alone for the glyphs after the first, two bytes a
// glyph fewer, as the format allows for the glyphs at the end of any font that share the last
// advance. False, and the tables as they were, when the advances differ or the tables are short.
bool ShareOneAdvance(FontTable& hhea, FontTable& hmtx, const QByteArray& maxp) {
    if (hhea.data.size() < 36 || maxp.size() < 6)
        return false;
    const auto u16 = [](const QByteArray& b, qsizetype at) {
        return (static_cast<uchar>(b[at]) << 8) | static_cast<uchar>(b[at + 1]);
    };
    const int metrics = u16(hhea.data, 34);
    const int glyphs = u16(maxp, 4);
    if (metrics < 2 || metrics > glyphs || hmtx.data.size() < qsizetype{4} * metrics + 2 * (glyphs - metrics))
        return false;
    for (int g = 1; g < metrics; ++g)
        if (u16(hmtx.data, 4 * g) != u16(hmtx.data, 0))
            return false;
    QByteArray table = hmtx.data.left(4);
    for (int g = 1; g < metrics; ++g)
        table += hmtx.data.mid(4 * g + 2, 2);
    table += hmtx.data.mid(4 * metrics, qsizetype{2} * (glyphs - metrics));
    hmtx.data = table;
    hmtx.checksum = TableChecksum(table);
    hhea.data[34] = 0;
    hhea.data[35] = 1;
    hhea.checksum = TableChecksum(hhea.data);
    return true;
}

// The TrueType font program without its naming table: a font embedded in a PDF is found through
// the font dictionary, and no reader of the file looks at the names (a table of a couple of
// kilobytes in every subset). A fixed-pitch font's metrics give its one advance once; the outlines
// and every other table stay byte for byte; nullopt when the program is not laid out as a TrueType
// table directory.
std::optional<QByteArray> WithoutNameTable(const QByteArray& font) {
    if (font.size() < 12)
        return std::nullopt;
    const int count = (static_cast<uchar>(font[4]) << 8) | static_cast<uchar>(font[5]);
    if (12 + qsizetype{16} * count > font.size())
        return std::nullopt;
    std::vector<FontTable> kept;
    bool bNamed = false;
    for (int i = 0; i < count; ++i) {
        const char* entry = font.constData() + 12 + 16 * i;
        const quint32 offset = BigEndian32(entry + 8);
        const quint32 length = BigEndian32(entry + 12);
        if (qsizetype{offset} + length > font.size())
            return std::nullopt;
        if (QByteArrayView(entry, 4) == "name")
            bNamed = true;
        else
            kept.push_back({QByteArray(entry, 4), BigEndian32(entry + 4), font.mid(offset, length)});
    }
    if (!bNamed)
        return std::nullopt;
    auto find = [&kept](const char* tag) {
        const auto it =
            std::find_if(kept.begin(), kept.end(), [tag](const FontTable& t) { return t.tag == tag; });
        return it != kept.end() ? &*it : nullptr;
    };
    FontTable* hhea = find("hhea");
    FontTable* hmtx = find("hmtx");
    const FontTable* maxp = find("maxp");
    if (hhea != nullptr && hmtx != nullptr && maxp != nullptr)
        ShareOneAdvance(*hhea, *hmtx, maxp->data);
    // The directory's search fields follow the number of tables.
    const auto tables = static_cast<quint32>(kept.size());
    quint32 power = 1;
    int log2 = 0;
    while (power * 2 <= tables) {
        power *= 2;
        ++log2;
    }
    QByteArray out = font.left(4);
    AppendBigEndian(out, tables, 2);
    AppendBigEndian(out, power * 16, 2);
    AppendBigEndian(out, static_cast<quint32>(log2), 2);
    AppendBigEndian(out, tables * 16 - power * 16, 2);
    quint32 at = 12 + 16 * tables;
    for (const FontTable& t : kept) {
        const auto length = static_cast<quint32>(t.data.size());
        out += t.tag;
        AppendBigEndian(out, t.checksum, 4);
        AppendBigEndian(out, at, 4);
        AppendBigEndian(out, length, 4);
        at += (length + 3) & ~quint32{3};
    }
    for (const FontTable& t : kept) {
        out += t.data;
        out += QByteArray(static_cast<qsizetype>((4 - t.data.size() % 4) % 4), '\0');
    }
    return out;
}

void AppendNumber(QByteArray& out, double value) {
    QByteArray text = QByteArray::number(value, 'f', 6);
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    out += text == "-0" ? QByteArray("0") : text;
}

bool ParseNumber(const char* begin, const char* end, double& value) {
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() && ptr == end;
}

// "dx dy Td <gggg> Tj": one glyph, placed from the one before.
bool ParseGlyphLine(const char* line, std::size_t length, double& dx, double& dy, unsigned& glyph) {
    constexpr std::string_view kTail = " Tj";
    const std::string_view text(line, length);
    if (length < 16 || !text.ends_with(kTail) || text[length - 4] != '>' || text[length - 9] != '<')
        return false;
    if (text.substr(length - 13, 4) != " Td ")
        return false;
    const auto [ptr, ec] = std::from_chars(line + length - 8, line + length - 4, glyph, 16);
    if (ec != std::errc() || ptr != line + length - 4)
        return false;
    const std::size_t space = text.find(' ');
    return space < length - 13 && ParseNumber(line, line + space, dx) &&
           ParseNumber(line + space + 1, line + length - 13, dy);
}

// Glyph numbers as a literal string of one or two bytes each, escaped where PDF would read them
// otherwise.
void AppendGlyph(QByteArray& run, unsigned glyph, bool bOneByte) {
    const char bytes[2] = {static_cast<char>(glyph >> 8), static_cast<char>(glyph & 0xFF)};
    for (const char c : bOneByte ? std::string_view(bytes + 1, 1) : std::string_view(bytes, 2)) {
        switch (c) {
        case '(':
        case ')':
        case '\\':
            run += '\\';
            run += c;
            break;
        case '\r':
            run += "\\r";
            break;
        case '\n':
            run += "\\n";
            break;
        default:
            run += c;
        }
    }
}

// The font's map from glyphs to text for one-byte codes, or nothing when it names a glyph past 255.
std::optional<QByteArray> OneByteToUnicode(const QByteArray& cmap) {
    auto shorten = [](QByteArray& code) {
        if (code.size() != 6 || !code.startsWith("<00") || !code.endsWith('>'))
            return false;
        code = '<' + code.mid(3, 2) + '>';
        return true;
    };
    QByteArray out;
    enum class Section { None, Space, Range, Char } section = Section::None;
    for (const QByteArray& line : cmap.split('\n')) {
        QByteArray written = line;
        if (line.endsWith("begincodespacerange")) {
            section = Section::Space;
        } else if (line.endsWith("beginbfrange")) {
            section = Section::Range;
        } else if (line.endsWith("beginbfchar")) {
            section = Section::Char;
        } else if (line.startsWith("end")) {
            section = Section::None;
        } else if (section == Section::Space) {
            if (line.trimmed() != "<0000> <FFFF>")
                return std::nullopt;
            written = "<00> <FF>";
        } else if (section != Section::None) {
            QList<QByteArray> parts = line.split(' ');
            const int sources = section == Section::Range ? 2 : 1;
            if (parts.size() <= sources)
                return std::nullopt;
            for (int i = 0; i < sources; ++i)
                if (!shorten(parts[i]))
                    return std::nullopt;
            written = parts.join(' ');
        }
        out += written + '\n';
    }
    out.chop(1);
    return out;
}

constexpr char ONE_BYTE_CMAP[] =
    "/CIDInit /ProcSet findresource begin\n"
    "12 dict begin\n"
    "begincmap\n"
    "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> def\n"
    "/CMapName /Identity-OneByte def\n"
    "/CMapType 1 def\n"
    "1 begincodespacerange\n"
    "<00> <FF>\n"
    "endcodespacerange\n"
    "1 begincidrange\n"
    "<00> <FF> 0\n"
    "endcidrange\n"
    "endcmap\n"
    "CMapName currentdict /CMap defineresource pop\n"
    "end\n"
    "end";

// Rewrites a page's content. Every glyph that stands where the glyph before it leaves off joins
// that glyph's string; a text object that follows another with the same colour and font goes on in
// the same object. Inside a text object only the engine's own lines are understood: the font line
// and one glyph a line; after anything else the rest of the object is copied as it stands.
std::optional<QByteArray> JoinGlyphRuns(const QByteArray& content,
                                        const std::map<QByteArray, FontWidths>& fonts) {
    std::vector<std::string_view> lines;
    for (qsizetype pos = 0; pos <= content.size();) {
        qsizetype end = content.indexOf('\n', pos);
        if (end < 0)
            end = content.size();
        lines.emplace_back(content.constData() + pos, static_cast<std::size_t>(end - pos));
        pos = end + 1;
    }
    QByteArray out;
    out.reserve(content.size() / 3);
    auto copy = [&](std::size_t l) {
        out.append(lines[l].data(), static_cast<qsizetype>(lines[l].size()));
        if (l + 1 < lines.size())
            out += '\n';
    };

    bool inText = false;
    bool verbatim = false;
    const FontWidths* font = nullptr;
    double size = 0;
    std::string_view fontLine;
    std::string_view colourLine; // the colour set before the text object began
    // Positions from the text matrix of the object: the engine places each glyph from the one
    // before; the line origin is where the last position written put it.
    double x = 0;
    double y = 0;
    double originX = 0;
    double originY = 0;
    // The run of glyphs being joined: where it starts from the line origin before it, how many it
    // holds, where its last glyph stands and how far it reaches, and the spacing that the engine's
    // positions add to each glyph's width (its advances are rounded to 1/64 of a unit, the font
    // size it writes is not).
    QByteArray run;
    int runGlyphs = 0;
    double runX = 0;
    double runY = 0;
    double lastX = 0;
    double lastAdvance = 0;
    double runSpacing = 0;
    double spacing = 0; // the character spacing in effect
    double leading = 0; // 0: not set in this text object
    auto flush = [&] {
        if (run.isEmpty())
            return;
        if (runGlyphs > 1 && runSpacing != spacing) {
            spacing = runSpacing;
            AppendNumber(out, spacing);
            out += " Tc\n";
        }
        // A run at the left edge of a line further down moves there by whole leadings.
        const double lines = leading > 0 ? -runY / leading : 0;
        if (runX == 0 && runY < 0 && lines >= 1 && lines <= 4 && lines == std::floor(lines)) {
            for (int i = 1; i < static_cast<int>(lines); ++i)
                out += "T*\n";
        } else if (runX == 0 && runY < 0) {
            leading = -runY;
            AppendNumber(out, leading);
            out += " TL\n";
        } else {
            AppendNumber(out, runX);
            out += ' ';
            AppendNumber(out, runY);
            out += " Td\n(" + run + ") Tj\n";
            run.clear();
            return;
        }
        out += '(' + run + ") '\n";
        run.clear();
    };
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const std::string_view line = lines[l];
        if (!inText) {
            copy(l);
            if (line == "BT") {
                inText = true;
                verbatim = false;
                font = nullptr;
                leading = 0;
                spacing = 0;
                colourLine = l >= 2 && lines[l - 1] == "/GSa gs" && lines[l - 2].ends_with(" scn")
                                 ? lines[l - 2]
                                 : std::string_view();
            }
            continue;
        }
        if (line == "ET") {
            // The engine ends each drawn piece with its own state; the next piece in the same state
            // needs none of that.
            if (!verbatim && font != nullptr && !colourLine.empty() && l + 6 < lines.size() &&
                lines[l + 1] == "Q" && lines[l + 2] == "q" && lines[l + 3] == colourLine &&
                lines[l + 4] == "/GSa gs" && lines[l + 5] == "BT" && lines[l + 6] == fontLine) {
                l += 6;
                x = y = 0;
                continue;
            }
            flush();
            // The spacing belongs to the state that the engine's own objects assume empty.
            if (spacing != 0)
                out += "0 Tc\n";
            spacing = 0;
            copy(l);
            inText = false;
            continue;
        }
        if (!verbatim) {
            double dx = 0;
            double dy = 0;
            unsigned glyph = 0;
            if (font != nullptr && ParseGlyphLine(line.data(), line.size(), dx, dy, glyph)) {
                x += dx;
                y += dy;
                bool bJoins = false;
                if (!run.isEmpty() && y == originY) {
                    // The spacing as written, six decimals, is what a reader adds.
                    const double gap = std::round((x - lastX - lastAdvance) * 1e6) / 1e6;
                    if (runGlyphs == 1 && std::abs(gap) < size / 20)
                        runSpacing = gap;
                    bJoins = std::abs(lastX + lastAdvance + runSpacing - x) < 1e-6;
                }
                if (!bJoins) {
                    flush();
                    runX = x - originX;
                    runY = y - originY;
                    originX = x;
                    originY = y;
                    runGlyphs = 0;
                    runSpacing = 0;
                }
                if (font->bOneByte && glyph > 0xFF)
                    return std::nullopt;
                AppendGlyph(run, glyph, font->bOneByte);
                ++runGlyphs;
                lastX = x;
                lastAdvance = font->Of(static_cast<int>(glyph)) * size / 1000;
                continue;
            }
            // "/Fn size Tf 1 0 0 -1 0 0 Tm": the font, and the text matrix back at the origin.
            constexpr std::string_view kMatrix = " Tf 1 0 0 -1 0 0 Tm";
            const std::size_t nameEnd = line.find(' ');
            if (line.starts_with("/F") && line.ends_with(kMatrix) && nameEnd < line.size() - kMatrix.size() &&
                ParseNumber(line.data() + nameEnd + 1, line.data() + line.size() - kMatrix.size(), size)) {
                flush();
                const auto it = fonts.find(QByteArray(line.data() + 1, static_cast<qsizetype>(nameEnd - 1)));
                font = it != fonts.end() ? &it->second : nullptr;
                fontLine = line;
                x = y = originX = originY = 0;
                copy(l);
                if (font == nullptr)
                    verbatim = true;
                continue;
            }
            flush();
            verbatim = true;
        }
        copy(l);
    }
    flush();
    return out;
}

// Writes the objects of the compacted file in the form of PDF 1.5: the objects that hold no stream
// are gathered into packed object streams, where their dictionaries compress against each other
// (a page's differs from the next one's in a few digits), and the table of where each object lies
// is a packed stream too, twenty bytes an object in the classic table and about one packed.
class CompressedObjectWriter {
public:
    explicit CompressedObjectWriter(QIODevice& out) : m_out(out) {}

    bool Header(const QByteArray& header) {
        QByteArray first = header;
        // Object and cross-reference streams came with 1.5; a later version stays as it is.
        if (first.startsWith("%PDF-1.") && first.size() > 8 && first[7] >= '0' && first[7] < '5')
            first[7] = '5';
        return Write(first);
    }

    // body: what follows "N 0 obj", up to and with its "endobj".
    bool Object(int number, const QByteArray& body) {
        QByteArray inner = body.trimmed();
        const bool bStream = body.contains(">>\nstream\n");
        if (!bStream && inner.endsWith("endobj")) {
            inner.chop(6);
            inner = inner.trimmed();
            m_pendingHead +=
                QByteArray::number(number) + ' ' + QByteArray::number(m_pendingData.size()) + ' ';
            m_pendingData += inner + '\n';
            m_pending.push_back(number);
            return m_pending.size() < MAX_OBJECTS_PER_STREAM || FlushObjectStream();
        }
        Place(number, {1, m_written, 0});
        return Write(QByteArray::number(number) + " 0 obj" + body);
    }

    // Ends the file with the table as a stream; trailer is the dictionary of the classic trailer,
    // whose entries other than the number of objects the table's dictionary takes over.
    bool Finish(const QByteArray& trailer) {
        if (!FlushObjectStream())
            return false;
        const qsizetype open = trailer.indexOf("<<");
        const qsizetype close = trailer.lastIndexOf(">>");
        if (open < 0 || close < open)
            return false;
        static const QRegularExpression size(QStringLiteral("/Size \\d+\\s*"));
        const QByteArray entries =
            QString::fromLatin1(trailer.mid(open + 2, close - open - 2)).remove(size).toLatin1().simplified();
        const int table = NextNumber();
        const qint64 tableOffset = m_written;
        Place(table, {1, tableOffset, 0});
        // Wide enough for the largest offset or object stream number; the last field is an index
        // within an object stream, or a generation.
        int offsetBytes = 1;
        for (const Entry& e : m_entries)
            while (offsetBytes < 8 && (e.second >> (8 * offsetBytes)) != 0)
                ++offsetBytes;
        const int row = 1 + offsetBytes + 2;
        QByteArray rows;
        rows.reserve(static_cast<qsizetype>(m_entries.size()) * (row + 1));
        QByteArray previous(row, '\0');
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            Entry e = m_entries[i];
            if (i == 0)
                e = {0, 0, 0xFFFF}; // the head of the free list
            QByteArray fields;
            AppendBigEndian(fields, e.type, 1);
            AppendBigEndian(fields, static_cast<quint64>(e.second), offsetBytes);
            AppendBigEndian(fields, static_cast<quint64>(e.third), 2);
            // Each row less the one above it (the PNG "up" predictor): offsets that grow slowly
            // leave rows of small numbers that pack well.
            rows += '\2';
            for (int b = 0; b < row; ++b)
                rows += static_cast<char>(fields[b] - previous[b]);
            previous = fields;
        }
        const QByteArray packed = Deflate(rows);
        const QByteArray dict = "<< /Type /XRef /Size " + QByteArray::number(m_entries.size()) + " /W [1 " +
                                QByteArray::number(offsetBytes) + " 2] " + entries +
                                " /Filter /FlateDecode /DecodeParms << /Columns " + QByteArray::number(row) +
                                " /Predictor 12 >> /Length " + QByteArray::number(packed.size()) + " >>";
        return Write(QByteArray::number(table) + " 0 obj\n" + dict + "\nstream\n" + packed +
                     "\nendstream\nendobj\nstartxref\n" + QByteArray::number(tableOffset) + "\n%%EOF\n");
    }

private:
    // Objects in one stream: a reader unpacks the whole stream to reach one of them.
    static constexpr std::size_t MAX_OBJECTS_PER_STREAM = 500;

    struct Entry {
        quint32 type = 0;  // 0 free, 1 at an offset, 2 in an object stream
        qint64 second = 0; // the offset, or the number of the object stream
        qint64 third = 0;  // the generation, or the index within the object stream
    };

    static void AppendBigEndian(QByteArray& out, quint64 value, int bytes) {
        for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
            out += static_cast<char>((value >> shift) & 0xff);
    }

    bool Write(const QByteArray& bytes) {
        if (m_out.write(bytes) != bytes.size())
            return false;
        m_written += bytes.size();
        return true;
    }

    void Place(int number, Entry entry) {
        if (static_cast<std::size_t>(number) >= m_entries.size())
            m_entries.resize(static_cast<std::size_t>(number) + 1);
        m_entries[static_cast<std::size_t>(number)] = entry;
        m_highest = std::max(m_highest, number);
    }

    int NextNumber() {
        for (const int n : m_pending)
            m_highest = std::max(m_highest, n);
        return m_highest + 1;
    }

    bool FlushObjectStream() {
        if (m_pending.empty())
            return true;
        const int number = NextNumber();
        const QByteArray packed = Deflate(m_pendingHead + m_pendingData);
        for (std::size_t i = 0; i < m_pending.size(); ++i)
            Place(m_pending[i], {2, number, static_cast<qint64>(i)});
        Place(number, {1, m_written, 0});
        const bool bWritten =
            Write(QByteArray::number(number) + " 0 obj\n<< /Type /ObjStm /N " +
                  QByteArray::number(m_pending.size()) + " /First " +
                  QByteArray::number(m_pendingHead.size()) + " /Filter /FlateDecode /Length " +
                  QByteArray::number(packed.size()) + " >>\nstream\n" + packed + "\nendstream\nendobj\n");
        m_pending.clear();
        m_pendingHead.clear();
        m_pendingData.clear();
        return bWritten;
    }

    QIODevice& m_out;
    qint64 m_written = 0;
    std::vector<Entry> m_entries;
    int m_highest = 0;
    std::vector<int> m_pending;
    QByteArray m_pendingHead; // "number offset" pairs of the pending objects
    QByteArray m_pendingData;
};

} // namespace

bool CompactPdfText(const QByteArray& pdf, QIODevice& out) {
    PdfReader reader(pdf);
    if (!reader.ReadObjects())
        return false;

    static const QRegularExpression fontRef(QStringLiteral("/(F\\d+) (\\d+) 0 R"));
    static const QRegularExpression pageRefs(QStringLiteral(
        "^\\n<<\\n/Type /Page\\n/Parent \\d+ 0 R\\n/Contents (\\d+) 0 R\\n/Resources (\\d+) 0 R\\n"
        "/Annots (\\d+) 0 R\\n"));
    static const QRegularExpression length(QStringLiteral("/Length (\\d+) 0 R"));
    struct Page {
        int object;
        int contents;
        int resources;
        int annots;
    };
    std::vector<Page> pages;
    for (const PdfObject& o : reader.Objects()) {
        const QByteArray body = reader.Body(o.number);
        if (!body.startsWith("\n<<\n/Type /Page\n"))
            continue;
        const auto m = pageRefs.match(QString::fromLatin1(body));
        if (!m.hasMatch())
            return false;
        pages.push_back({o.number, m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()});
    }
    if (pages.empty())
        return false;

    // Each page has resources of its own that differ only in the fonts they list; one dictionary
    // with every font serves all pages, and the pages' empty annotation lists go.
    std::map<QByteArray, FontWidths> fonts;
    std::map<QByteArray, int> fontObjects;
    QByteArray fontLines;
    QByteArray sharedRest;
    bool shareResources = true;
    bool dropAnnots = true;
    for (const Page& page : pages) {
        const QByteArray resources = reader.Body(page.resources);
        const qsizetype fontsAt = resources.indexOf("/Font <<\n");
        const qsizetype fontsEnd = fontsAt < 0 ? -1 : resources.indexOf(">>\n", fontsAt);
        if (fontsEnd < 0)
            return false;
        const QByteArray listed = resources.mid(fontsAt + 9, fontsEnd - fontsAt - 9);
        for (auto it = fontRef.globalMatch(QString::fromLatin1(listed)); it.hasNext();) {
            const auto m = it.next();
            const QByteArray name = m.captured(1).toLatin1();
            if (fonts.count(name) != 0)
                continue;
            auto widths = ReadWidths(reader, m.captured(2).toInt());
            if (!widths)
                return false;
            fonts.emplace(name, *widths);
            fontObjects.emplace(name, m.captured(2).toInt());
            fontLines += m.captured(0).toLatin1() + '\n';
        }
        const QByteArray rest = resources.left(fontsAt) + resources.mid(fontsEnd);
        if (sharedRest.isEmpty())
            sharedRest = rest;
        shareResources = shareResources && rest == sharedRest;
        dropAnnots = dropAnnots && reader.Body(page.annots).trimmed() == "[ ]\nendobj";
    }

    QHash<int, QByteArray> replaced; // new bodies, after "N 0 obj"
    QHash<int, bool> dropped;

    // A font that uses no glyph past 255 is shown with one byte a glyph instead of two, through a
    // code map of its own; its map back to the text follows.
    int lastObject = 0;
    for (const PdfObject& o : reader.Objects())
        lastObject = std::max(lastObject, o.number);
    const int oneByteMap = lastObject + 1;
    bool bAnyOneByte = false;
    static const QRegularExpression toUnicode(QStringLiteral("/ToUnicode (\\d+) 0 R"));
    for (const auto& [name, object] : fontObjects) {
        QByteArray font = reader.Body(object);
        const auto ref = toUnicode.match(QString::fromLatin1(font));
        QByteArray dict;
        QByteArray data;
        if (!font.contains("/Encoding /Identity-H") || !ref.hasMatch() ||
            !reader.Stream(ref.captured(1).toInt(), dict, data) || dict.contains("/Filter"))
            continue;
        const auto map = OneByteToUnicode(data);
        if (!map)
            continue;
        replaced.insert(ref.captured(1).toInt(), "\n<< /Length " + QByteArray::number(map->size()) +
                                                     " >>\nstream\n" + *map + "\nendstream\nendobj\n");
        font.replace("/Encoding /Identity-H", "/Encoding " + QByteArray::number(oneByteMap) + " 0 R");
        replaced.insert(object, font);
        fonts[name].bOneByte = true;
        bAnyOneByte = true;
    }
    // Each font program goes without its naming table, packed again, its length in its own
    // dictionary; a map back to the text that the engine leaves uncompressed is packed too.
    static const QRegularExpression descendant(QStringLiteral("/DescendantFonts \\[\\s*(\\d+) 0 R"));
    static const QRegularExpression descriptor(QStringLiteral("/FontDescriptor (\\d+) 0 R"));
    static const QRegularExpression fontFile(QStringLiteral("/FontFile2 (\\d+) 0 R"));
    static const QRegularExpression length1(QStringLiteral("/Length1 \\d+"));
    for (const auto& [name, object] : fontObjects) {
        const QString type0 = QString::fromLatin1(reader.Body(object));
        const auto cid = descendant.match(type0);
        const auto desc = cid.hasMatch()
                              ? descriptor.match(QString::fromLatin1(reader.Body(cid.captured(1).toInt())))
                              : QRegularExpressionMatch();
        const auto file = desc.hasMatch()
                              ? fontFile.match(QString::fromLatin1(reader.Body(desc.captured(1).toInt())))
                              : QRegularExpressionMatch();
        QByteArray dict;
        QByteArray data;
        if (file.hasMatch() && !replaced.contains(file.captured(1).toInt()) &&
            reader.Stream(file.captured(1).toInt(), dict, data) && dict.contains("/Filter /FlateDecode")) {
            const auto program = Inflate(data);
            const auto slim = program ? WithoutNameTable(*program) : std::nullopt;
            const auto lengthRef = length.match(QString::fromLatin1(dict));
            if (slim && lengthRef.hasMatch()) {
                const QByteArray packed = Deflate(*slim);
                dict.replace(lengthRef.captured(0).toLatin1(),
                             "/Length " + QByteArray::number(packed.size()));
                dict = QString::fromLatin1(dict)
                           .replace(length1, QStringLiteral("/Length1 %1").arg(slim->size()))
                           .toLatin1();
                replaced.insert(file.captured(1).toInt(),
                                dict + "\nstream\n" + packed + "\nendstream\nendobj\n");
                dropped.insert(lengthRef.captured(1).toInt(), true);
            }
        }
        const auto ref = toUnicode.match(type0);
        if (!ref.hasMatch() || !reader.Stream(ref.captured(1).toInt(), dict, data) ||
            dict.contains("/Filter"))
            continue;
        const int map = ref.captured(1).toInt();
        if (const auto it = replaced.constFind(map); it != replaced.constEnd()) {
            // The one-byte map made above: its data follows its dictionary.
            const qsizetype start = it->indexOf(">>\nstream\n") + 10;
            data = it->mid(start, it->lastIndexOf("\nendstream") - start);
        }
        const QByteArray packed = Deflate(data);
        replaced.insert(map, "\n<< /Length " + QByteArray::number(packed.size()) +
                                 " /Filter /FlateDecode >>\nstream\n" + packed + "\nendstream\nendobj\n");
    }
    // The pages' contents are rewritten only as they are written out, one at a time, so that the
    // memory needed stays that of one page whatever the number of pages.
    QHash<int, bool> contents;
    for (const Page& page : pages) {
        QByteArray dict;
        QByteArray data;
        if (!reader.Stream(page.contents, dict, data) || !dict.contains("/Filter /FlateDecode"))
            return false;
        const auto lengthRef = length.match(QString::fromLatin1(dict));
        if (!lengthRef.hasMatch())
            return false;
        contents.insert(page.contents, true);
        dropped.insert(lengthRef.captured(1).toInt(), true);

        QByteArray body = reader.Body(page.object);
        if (shareResources && page.resources != pages.front().resources) {
            body.replace("/Resources " + QByteArray::number(page.resources) + " 0 R\n",
                         "/Resources " + QByteArray::number(pages.front().resources) + " 0 R\n");
            dropped.insert(page.resources, true);
        }
        if (dropAnnots) {
            body.replace("/Annots " + QByteArray::number(page.annots) + " 0 R\n", "");
            dropped.insert(page.annots, true);
        }
        replaced.insert(page.object, body);
    }
    if (shareResources) {
        QByteArray shared = reader.Body(pages.front().resources);
        const qsizetype at = shared.indexOf("/Font <<\n");
        shared = shared.left(at + 9) + fontLines + shared.mid(shared.indexOf(">>\n", at));
        replaced.insert(pages.front().resources, shared);
    }

    // The objects that stay are numbered again from 1 in file order, so that the table lists no
    // gaps; references in dictionaries and in the trailer follow.
    QHash<int, int> renumbered;
    for (const PdfObject& o : reader.Objects())
        if (!dropped.contains(o.number))
            renumbered.insert(o.number, static_cast<int>(renumbered.size()) + 1);
    if (bAnyOneByte)
        renumbered.insert(oneByteMap, static_cast<int>(renumbered.size()) + 1);
    static const QRegularExpression reference(QStringLiteral("\\b(\\d+) 0 R\\b"));
    bool unknownReference = false;
    auto renumber = [&](const QByteArray& text) {
        QByteArray result;
        result.reserve(text.size());
        qsizetype last = 0;
        for (auto it = reference.globalMatch(QString::fromLatin1(text)); it.hasNext();) {
            const auto m = it.next();
            const auto to = renumbered.constFind(m.captured(1).toInt());
            if (to == renumbered.constEnd()) {
                unknownReference = true;
                continue;
            }
            result += text.mid(last, m.capturedStart() - last) + QByteArray::number(*to) + " 0 R";
            last = m.capturedEnd();
        }
        return result + text.mid(last);
    };

    // A page's content as it is written: its glyph runs joined and the stream packed again, with
    // the length in the stream's own dictionary.
    auto joinedContent = [&](int number) -> std::optional<QByteArray> {
        QByteArray dict;
        QByteArray data;
        if (!reader.Stream(number, dict, data))
            return std::nullopt;
        const auto lengthRef = length.match(QString::fromLatin1(dict));
        const auto text = Inflate(data);
        if (!lengthRef.hasMatch() || !text)
            return std::nullopt;
        const auto joined = JoinGlyphRuns(*text, fonts);
        if (!joined)
            return std::nullopt;
        const QByteArray packed = Deflate(*joined);
        dict.replace(lengthRef.captured(0).toLatin1(), "/Length " + QByteArray::number(packed.size()));
        return dict + "\nstream\n" + packed + "\nendstream\nendobj\n";
    };

    CompressedObjectWriter writer(out);
    if (!writer.Header(pdf.left(reader.HeaderEnd())))
        return false;
    for (const PdfObject& o : reader.Objects()) {
        if (dropped.contains(o.number))
            continue;
        QByteArray body;
        if (contents.contains(o.number)) {
            auto joined = joinedContent(o.number);
            if (!joined)
                return false;
            body = std::move(*joined);
        } else {
            const auto it = replaced.constFind(o.number);
            body = it == replaced.constEnd() ? reader.Body(o.number) : *it;
        }
        // Only the dictionary before a stream holds references; the data stays as it is.
        const qsizetype stream = body.indexOf(">>\nstream\n");
        body = stream < 0 ? renumber(body) : renumber(body.left(stream)) + body.mid(stream);
        if (unknownReference || !writer.Object(renumbered.value(o.number), body))
            return false;
    }
    if (bAnyOneByte) {
        const QByteArray map = Deflate(QByteArray(ONE_BYTE_CMAP));
        if (!writer.Object(renumbered.value(oneByteMap),
                           "\n<< /Type /CMap /CMapName /Identity-OneByte /CIDSystemInfo << /Registry (Adobe) "
                           "/Ordering (Identity) /Supplement 0 >> /Filter /FlateDecode /Length " +
                               QByteArray::number(map.size()) + " >>\nstream\n" + map +
                               "\nendstream\nendobj\n"))
            return false;
    }
    const QByteArray trailer = renumber(reader.Trailer());
    if (unknownReference)
        return false;
    return writer.Finish(trailer);
}

QByteArray CompactPdfText(const QByteArray& pdf) {
    QByteArray compact;
    QBuffer buffer(&compact);
    buffer.open(QIODevice::WriteOnly);
    return CompactPdfText(pdf, buffer) ? compact : pdf;
}

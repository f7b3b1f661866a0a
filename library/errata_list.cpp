// The errata list's reader: one pass over the bytes with an explicit stack of open brackets for the
// values that are skipped, so deep nesting costs a counter and never the call stack.
#include "errata_list.h"

#include "text_chars.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Brackets that a skipped value may open before the reader calls the text too deep to be a list.
constexpr std::size_t kMaxDepth = 512;

// Serves for one reading. m_p is the next unread byte, and each step leaves it just past what it
// read. A step that returns false has already recorded its fault, so callers only hand the false
// upwards until Read returns the list.
class ListReader {
public:
    ListReader(std::string_view json, unsigned rfc)
        : m_p(json.data()), m_begin(json.data()), m_end(json.data() + json.size()), m_rfc(rfc) {}

    // Errata read before a fault stay in the list beside the error: [{"doc-id":"RFC1"}, gives one
    // erratum and "the errata list ends early at byte 19".
    ErrataList Read() {
        SkipSpace();
        if (m_p == m_end)
            return Fail("the errata list is empty");
        if (*m_p != '[')
            return Fail("the errata list is not a JSON array");
        ++m_p;
        SkipSpace();
        // The empty array is settled here because the loop below expects an element each time
        // round. For the same reason a comma before the closing bracket is a fault.
        if (m_p < m_end && *m_p == ']') {
            ++m_p;
            return Finish();
        }
        for (;;) {
            SkipSpace();
            if (m_p == m_end)
                return Fail("the errata list ends early");
            if (*m_p == '{') {
                if (!ReadErratum())
                    return Take();
            } else {
                // Counted before it is read, so an element that is no object counts even when it
                // turns out broken; a broken object does not.
                ++m_list.skipped;
                if (!SkipValue())
                    return Take();
            }
            SkipSpace();
            if (m_p == m_end)
                return Fail("the errata list ends early");
            if (*m_p == ']') {
                ++m_p;
                return Finish();
            }
            if (*m_p != ',')
                return Fail("expected ',' or ']'");
            ++m_p;
        }
    }

private:
    // Text after the closing bracket is a fault, but the errata already read are kept.
    ErrataList Finish() {
        SkipSpace();
        if (m_p != m_end)
            Fault("text after the end of the list");
        return Take();
    }
    // Moves the list out, so nothing may be read or recorded after it.
    ErrataList Take() { return std::move(m_list); }
    ErrataList Fail(const char* what) {
        Fault(what);
        return Take();
    }
    // Records the first fault only, with where it stands.
    bool Fault(const char* what) {
        // Bytes count from 0. The false returned lets a caller record a fault and leave in one
        // statement.
        if (m_list.error.empty())
            m_list.error = std::string(what) + " at byte " + std::to_string(m_p - m_begin);
        return false;
    }

    void SkipSpace() {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }

    static int HexDigit(char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }
    bool ReadHex4(unsigned& value) {
        // The length is checked before the digits are looked at, and m_p moves only when all four
        // are good, so a fault points at the first of them.
        if (m_end - m_p < 4)
            return Fault("a \\u escape ends early");
        value = 0;
        for (int k = 0; k < 4; ++k) {
            const int d = HexDigit(m_p[k]);
            if (d < 0)
                return Fault("a \\u escape is not hexadecimal");
            value = value * 16 + static_cast<unsigned>(d);
        }
        m_p += 4;
        return true;
    }

    // A string at m_p (its opening quote); out null skips it. Runs of plain bytes are appended whole.
    bool ReadString(std::string* out) {
        // The caller has seen the quote. Text is appended to out, never put in its place, so a
        // caller who reuses a string must clear it first.
        ++m_p;
        for (;;) {
            const char* run = m_p;
            // The cast matters where char is signed: bytes of UTF-8 from 0x80 up would be negative
            // and pass for control characters.
            while (m_p < m_end && *m_p != '"' && *m_p != '\\' && static_cast<unsigned char>(*m_p) >= 0x20)
                ++m_p;
            if (out != nullptr)
                out->append(run, static_cast<std::size_t>(m_p - run));
            if (m_p == m_end)
                return Fault("a string ends early");
            if (*m_p == '"') {
                ++m_p;
                return true;
            }
            if (*m_p != '\\')
                return Fault("a control character in a string");
            ++m_p;
            if (m_p == m_end)
                return Fault("a string ends early");
            const char e = *m_p++;
            char plain = 0;
            switch (e) {
            case '"':
                plain = '"';
                break;
            case '\\':
                plain = '\\';
                break;
            case '/':
                plain = '/';
                break;
            case 'b':
                plain = '\b';
                break;
            case 'f':
                plain = '\f';
                break;
            case 'n':
                plain = '\n';
                break;
            case 'r':
                plain = '\r';
                break;
            case 't':
                plain = '\t';
                break;
            case 'u': {
                unsigned cp = 0;
                if (!ReadHex4(cp))
                    return false;
                if (cp >= 0xD800 && cp < 0xDC00 && m_end - m_p >= 6 && m_p[0] == '\\' && m_p[1] == 'u') {
                    const char* back = m_p;
                    m_p += 2;
                    unsigned low = 0;
                    if (!ReadHex4(low))
                        return false;
                    if (low >= 0xDC00 && low < 0xE000)
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    else
                        m_p = back; // the second escape stands for itself
                }
                // A surrogate left alone is no character: it reads as the replacement character.
                if (cp >= 0xD800 && cp < 0xE000)
                    cp = 0xFFFD;
                if (out != nullptr)
                    text_chars::AppendUtf8(*out, cp);
                // Goes on with the outer loop, past the line that appends plain, which holds
                // nothing for this escape.
                continue;
            }
            default:
                // Steps back so that the fault names the byte of the unknown letter, not the one
                // after it.
                --m_p;
                return Fault("an unknown escape in a string");
            }
            if (out != nullptr)
                *out += plain;
        }
    }

    bool ReadLiteral(std::string_view word) {
        // The length is compared first so that the view never reaches past the end. What follows
        // the word is left to the caller: in "truex" the x is the fault.
        if (static_cast<std::size_t>(m_end - m_p) < word.size() || std::string_view(m_p, word.size()) != word)
            return Fault("not JSON");
        m_p += word.size();
        return true;
    }

    // A number as JSON writes it; its text is returned for the one field that may be a number.
    bool ReadNumber(std::string_view& text) {
        const char* start = m_p;
        if (m_p < m_end && *m_p == '-')
            ++m_p;
        const char* digits = m_p;
        while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
            ++m_p;
        // Needs at least one digit and no leading zero: "0", "-5" and "0.5" pass this test, "-"
        // and "01" do not.
        if (m_p == digits || (*digits == '0' && m_p - digits > 1))
            return Fault("not a JSON number");
        if (m_p < m_end && *m_p == '.') {
            ++m_p;
            const char* frac = m_p;
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
            if (m_p == frac)
                return Fault("not a JSON number");
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            const char* exp = m_p;
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
                ++m_p;
            if (m_p == exp)
                return Fault("not a JSON number");
        }
        // The view points into the input, so it holds only as long as those bytes do.
        text = std::string_view(start, static_cast<std::size_t>(m_p - start));
        return true;
    }

    // Any value, read and dropped. Brackets are matched on a stack of their own.
    bool SkipValue() {
        // Holds the closing brackets still awaited, innermost last. For [1,{"a":2}] it goes from
        // "]" to "]}" and back to empty, which ends the value.
        std::vector<char> open;
        for (;;) {
            SkipSpace();
            if (m_p == m_end)
                return Fault("the errata list ends early");
            const char c = *m_p;
            bool value = true; // a value was just completed
            if (c == '[' || c == '{') {
                // Tested before the push: 512 open brackets pass and the next one faults. The
                // count starts at the skipped value, not at the list around it.
                if (open.size() == kMaxDepth)
                    return Fault("the errata list is nested too deeply");
                open.push_back(c == '[' ? ']' : '}');
                ++m_p;
                SkipSpace();
                // An empty pair is a finished value and goes on to the closing loop below.
                // Otherwise the first element, or the first name and its colon, is dealt with
                // here.
                if (m_p < m_end && *m_p == open.back()) {
                    ++m_p;
                    open.pop_back();
                } else if (c == '{') {
                    if (m_p == m_end || *m_p != '"')
                        return Fault("expected a name in an object");
                    if (!ReadString(nullptr) || !ExpectColon())
                        return false;
                    continue;
                } else {
                    continue;
                }
            } else if (c == '"') {
                if (!ReadString(nullptr))
                    return false;
            } else if (c == 't') {
                if (!ReadLiteral("true"))
                    return false;
            } else if (c == 'f') {
                if (!ReadLiteral("false"))
                    return false;
            } else if (c == 'n') {
                if (!ReadLiteral("null"))
                    return false;
            } else if (c == '-' || (c >= '0' && c <= '9')) {
                std::string_view number;
                if (!ReadNumber(number))
                    return false;
            } else {
                return Fault("not JSON");
            }
            // After a value: close what it ends, or go on to the next member or element.
            while (value) {
                // Nothing is open any more, so the value that the call was made for is complete
                // and m_p stands just past it.
                if (open.empty())
                    return true;
                SkipSpace();
                if (m_p == m_end)
                    return Fault("the errata list ends early");
                if (*m_p == open.back()) {
                    ++m_p;
                    open.pop_back();
                    // A closed bracket finishes the value around it too, so the same checks run
                    // again: "]]" closes two levels without a return to the outer loop.
                    continue;
                }
                if (*m_p != ',')
                    return Fault("expected ',' or a closing bracket");
                ++m_p;
                // In an object the name and colon are read here, so the outer loop starts at a
                // value in both cases. In an array a "]" right after the comma is no value and
                // faults there.
                if (open.back() == '}') {
                    SkipSpace();
                    if (m_p == m_end || *m_p != '"')
                        return Fault("expected a name in an object");
                    if (!ReadString(nullptr) || !ExpectColon())
                        return false;
                }
                value = false;
            }
        }
    }

    bool ExpectColon() {
        SkipSpace();
        if (m_p == m_end || *m_p != ':')
            return Fault("expected ':'");
        ++m_p;
        return true;
    }

    // The string field that a name fills, or null for a name that the program does not keep.
    static std::string* FieldOf(Erratum& e, std::string_view name) {
        // Names must match to the letter, case included.
        if (name == "doc-id")
            return &e.docId;
        if (name == "errata_status_code")
            return &e.status;
        if (name == "errata_type_code")
            return &e.type;
        if (name == "section")
            return &e.section;
        if (name == "orig_text")
            return &e.origText;
        if (name == "correct_text")
            return &e.correctText;
        if (name == "notes")
            return &e.notes;
        if (name == "submit_date")
            return &e.submitDate;
        if (name == "submitter_name")
            return &e.submitterName;
        if (name == "verifier_name")
            return &e.verifierName;
        if (name == "update_date")
            return &e.updateDate;
        return nullptr;
    }

    // Gives 0 for whatever is not plain digits, such as "-3", "12.5" or "1e3". Eighteen digits fit
    // in 64 bits, so the sum cannot overflow.
    static uint64_t IdOf(std::string_view digits) {
        if (digits.empty() || digits.size() > 18)
            return 0;
        uint64_t id = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9')
                return 0;
            id = id * 10 + static_cast<uint64_t>(c - '0');
        }
        return id;
    }

    // One object of the array. A field of another type than its own is skipped; the erratum is
    // kept when it names its document.
    bool ReadErratum() {
        // True means that the object was read to its closing brace, whether or not it was kept;
        // false means a fault, and the erratum begun is dropped.
        ++m_p;
        Erratum e;
        std::string name;
        SkipSpace();
        // An object without members names no document, so it counts as skipped; the loop below
        // would fault for want of a name.
        if (m_p < m_end && *m_p == '}') {
            ++m_p;
            ++m_list.skipped;
            return true;
        }
        for (;;) {
            SkipSpace();
            if (m_p == m_end || *m_p != '"')
                return Fault("expected a name in an object");
            // ReadString appends, so the last member's name must go first.
            name.clear();
            if (!ReadString(&name) || !ExpectColon())
                return false;
            SkipSpace();
            if (m_p == m_end)
                return Fault("the errata list ends early");
            // The id is taken from a string or a number, "7" or 7 alike; the other kept fields
            // only from a string.
            const bool isId = name == "errata_id";
            std::string* field = isId ? nullptr : FieldOf(e, name);
            // A kept field that holds null, a number or a bracket is skipped and stays as it was,
            // empty unless an earlier member of the same name filled it.
            if (*m_p == '"' && (field != nullptr || isId)) {
                // Read into a text of its own, so a repeated name replaces the earlier value
                // instead of growing it.
                std::string text;
                if (!ReadString(&text))
                    return false;
                if (isId)
                    e.id = IdOf(text);
                else
                    *field = std::move(text);
            } else if (isId && (*m_p == '-' || (*m_p >= '0' && *m_p <= '9'))) {
                std::string_view number;
                if (!ReadNumber(number))
                    return false;
                e.id = IdOf(number);
            } else if (!SkipValue()) {
                return false;
            }
            SkipSpace();
            if (m_p == m_end)
                return Fault("the errata list ends early");
            if (*m_p == '}') {
                ++m_p;
                break;
            }
            if (*m_p != ',')
                return Fault("expected ',' or '}'");
            ++m_p;
        }
        // Worked out after the last member, since the document's name may stand anywhere in the
        // object. An erratum of another RFC is dropped without counting as skipped, which keeps
        // that count the same whatever RFC is asked for.
        e.rfc = RfcNumberOfDocId(e.docId);
        if (e.docId.empty())
            ++m_list.skipped;
        else if (m_rfc == 0 || e.rfc == m_rfc)
            m_list.errata.push_back(std::move(e));
        return true;
    }

    const char* m_p;
    // Serves only to tell the byte of a fault.
    const char* m_begin;
    const char* m_end;
    // 0 keeps the errata of every document, those without an RFC number included.
    unsigned m_rfc;
    ErrataList m_list;
};

} // namespace

// "RFC8446" gives 8446; 0 stands for a name that is no RFC's. Twelve characters leave room for
// nine digits, so leading zeros are accepted: "RFC000008446" is 8446 too.
unsigned RfcNumberOfDocId(std::string_view docId) {
    if (docId.size() < 4 || docId.size() > 12)
        return 0;
    // Setting bit 0x20 turns a capital ASCII letter into its small one, so "RFC", "rfc" and "Rfc"
    // all match.
    for (std::size_t k = 0; k < 3; ++k)
        if ((docId[k] | 0x20) != "rfc"[k])
            return 0;
    unsigned n = 0;
    for (const char c : docId.substr(3)) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + static_cast<unsigned>(c - '0');
        // Tested at each digit, so n is at most 99999999 before it is multiplied and cannot
        // overflow 32 bits.
        if (n > 99999999)
            return 0;
    }
    return n;
}

ErrataList ReadErrataList(std::string_view json, unsigned rfc) {
    // The errata hold strings of their own, so json need only last for the call.
    return ListReader(json, rfc).Read();
}

ErrataList ReadErrataFile(const std::string& path, unsigned rfc) {
    ErrataList list;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        list.error = "cannot open '" + path + "': " + std::strerror(errno);
        return list;
    }
    std::string bytes;
    char chunk[1 << 16];
    std::size_t got = 0;
    // Each read asks for no more than is left under the limit. A longer file is cut there, and the
    // reader judges only that part.
    while (bytes.size() < ERRATA_LIST_READ_LIMIT &&
           (got = std::fread(chunk, 1, std::min(sizeof chunk, ERRATA_LIST_READ_LIMIT - bytes.size()), f)) > 0)
        bytes.append(chunk, got);
    const bool failed = std::ferror(f) != 0;
    // Saved before fclose, which may set errno itself.
    const int err = errno;
    std::fclose(f);
    if (failed) {
        list.error = "cannot read '" + path + "': " + std::strerror(err);
        return list;
    }
    return ReadErrataList(bytes, rfc);
}

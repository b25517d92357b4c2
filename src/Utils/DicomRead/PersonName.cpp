#include "Utils/DicomRead/PersonName.h"

#include <QStringList>

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace solvane::dicomread {

namespace {

// The code elements a name's bytes can be in.
enum class CodeSet : unsigned char
{
    None,  // no set in force: bytes of it cannot be decoded
    Ascii,
    Romaji,    // JIS X 0201 left half: ASCII but for yen sign and overline
    Katakana,  // JIS X 0201 right half
    Latin1,
    Latin2,
    Latin3,
    Latin4,
    Cyrillic,
    Arabic,
    Greek,
    Hebrew,
    Latin5,
    Latin9,
    Thai,
    Jis0208,  // two bytes in G0
    Jis0212,  // two bytes in G0
    Ksx1001,  // two bytes in G1
    Gb2312,   // two bytes in G1
    Utf8,     // whole values, without code extensions
    Gb18030,
    Gbk,
    Count
};

// The system's conversion of each set, into UTF-8.
const char* SystemName(CodeSet s)
{
    switch (s) {
    case CodeSet::Latin2: return "ISO-8859-2";
    case CodeSet::Latin3: return "ISO-8859-3";
    case CodeSet::Latin4: return "ISO-8859-4";
    case CodeSet::Cyrillic: return "ISO-8859-5";
    case CodeSet::Arabic: return "ISO-8859-6";
    case CodeSet::Greek: return "ISO-8859-7";
    case CodeSet::Hebrew: return "ISO-8859-8";
    case CodeSet::Latin5: return "ISO-8859-9";
    case CodeSet::Latin9: return "ISO-8859-15";
    case CodeSet::Thai: return "TIS-620";
    // JIS X 0208 and 0212 as EUC-JP writes them: high bits set, 0212 after SS3.
    case CodeSet::Jis0208:
    case CodeSet::Jis0212: return "EUC-JP";
    case CodeSet::Ksx1001: return "EUC-KR";
    case CodeSet::Gb2312: return "EUC-CN";
    case CodeSet::Utf8: return "UTF-8";
    case CodeSet::Gb18030: return "GB18030";
    case CodeSet::Gbk: return "GBK";
    default: return nullptr;
    }
}

// One conversion a set for each thread of the read, opened on first use.
struct Converters
{
    iconv_t open[int(CodeSet::Count)];
    Converters() { std::fill(std::begin(open), std::end(open), iconv_t(-1)); }
    ~Converters()
    {
        for (iconv_t c : open)
            if (c != iconv_t(-1))
                iconv_close(c);
    }
    iconv_t Of(CodeSet s)
    {
        iconv_t& c = open[int(s)];
        if (c == iconv_t(-1))
            if (const char* name = SystemName(s))
                c = iconv_open("UTF-8", name);
        return c;
    }
};

// Bytes of one set into text; false where any of them fits no character.
bool Convert(CodeSet s, const std::string& in, QString& out)
{
    if (in.empty())
        return true;
    if (s == CodeSet::Latin1) {
        out += QString::fromLatin1(in.data(), int(in.size()));
        return true;
    }
    thread_local Converters converters;
    iconv_t c = converters.Of(s);
    if (c == iconv_t(-1))
        return false;
    iconv(c, nullptr, nullptr, nullptr, nullptr);
    std::string utf8(in.size() * 4 + 8, '\0');
    char* from = const_cast<char*>(in.data());
    std::size_t fromLeft = in.size();
    char* to = utf8.data();
    std::size_t toLeft = utf8.size();
    if (iconv(c, &from, &fromLeft, &to, &toLeft) == std::size_t(-1) || fromLeft != 0)
        return false;
    // A sequence cut short at the end is no character either.
    if (iconv(c, nullptr, nullptr, &to, &toLeft) == std::size_t(-1))
        return false;
    out += QString::fromUtf8(utf8.data(), int(to - utf8.data()));
    return true;
}

bool TwoBytesInG0(CodeSet s)
{
    return s == CodeSet::Jis0208 || s == CodeSet::Jis0212;
}

// What a term of Specific Character Set puts in force before any escape.
struct Initial
{
    CodeSet g0 = CodeSet::Ascii, g1 = CodeSet::None;
    CodeSet whole = CodeSet::None;  // a set for the whole value, without code extensions
};

std::string_view Trimmed(std::string_view t)
{
    while (!t.empty() && t.front() == ' ')
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\0'))
        t.remove_suffix(1);
    return t;
}

bool InitialOf(std::string_view term, Initial& out)
{
    struct Term
    {
        const char* number;  // after "ISO_IR " or "ISO 2022 IR "
        CodeSet g1;
    };
    static const Term kSingleByte[] = {
        {"6", CodeSet::None},        {"100", CodeSet::Latin1},   {"101", CodeSet::Latin2},
        {"109", CodeSet::Latin3},    {"110", CodeSet::Latin4},   {"144", CodeSet::Cyrillic},
        {"127", CodeSet::Arabic},    {"126", CodeSet::Greek},    {"138", CodeSet::Hebrew},
        {"148", CodeSet::Latin5},    {"203", CodeSet::Latin9},   {"166", CodeSet::Thai},
        {"13", CodeSet::Katakana},   {"87", CodeSet::None},      {"159", CodeSet::None},
        // Korean and Chinese writers that name their set once write its
        // bytes without the escape before them.
        {"149", CodeSet::Ksx1001},   {"58", CodeSet::Gb2312},
    };
    out = Initial();
    term = Trimmed(term);
    if (term.empty())
        return true;
    if (term == "ISO_IR 192") {
        out.whole = CodeSet::Utf8;
        return true;
    }
    if (term == "GB18030") {
        out.whole = CodeSet::Gb18030;
        return true;
    }
    if (term == "GBK") {
        out.whole = CodeSet::Gbk;
        return true;
    }
    std::string_view number;
    if (term.substr(0, 7) == "ISO_IR ")
        number = term.substr(7);
    else if (term.substr(0, 12) == "ISO 2022 IR ")
        number = term.substr(12);
    for (const Term& t : kSingleByte)
        if (number == t.number) {
            out.g1 = t.g1;
            if (t.g1 == CodeSet::Katakana)
                out.g0 = CodeSet::Romaji;
            return true;
        }
    return false;
}

// The set an escape sequence designates, and whether into G0; the sequence
// is the bytes after ESC, of which it takes *length.
bool Designation(std::string_view after, CodeSet& set, bool& intoG0, std::size_t& length)
{
    struct Escape
    {
        const char* bytes;
        CodeSet set;
        bool g0;
    };
    static const Escape kEscapes[] = {
        {"(B", CodeSet::Ascii, true},     {"(J", CodeSet::Romaji, true},    {")I", CodeSet::Katakana, false},
        {"$B", CodeSet::Jis0208, true},   {"$@", CodeSet::Jis0208, true},   {"$(B", CodeSet::Jis0208, true},
        {"$(D", CodeSet::Jis0212, true},  {"$)C", CodeSet::Ksx1001, false}, {"$)A", CodeSet::Gb2312, false},
        {"-A", CodeSet::Latin1, false},   {"-B", CodeSet::Latin2, false},   {"-C", CodeSet::Latin3, false},
        {"-D", CodeSet::Latin4, false},   {"-L", CodeSet::Cyrillic, false}, {"-G", CodeSet::Arabic, false},
        {"-F", CodeSet::Greek, false},    {"-H", CodeSet::Hebrew, false},   {"-M", CodeSet::Latin5, false},
        {"-b", CodeSet::Latin9, false},   {"-T", CodeSet::Thai, false},
    };
    for (const Escape& e : kEscapes) {
        const std::string_view b(e.bytes);
        if (after.substr(0, b.size()) == b) {
            set = e.set;
            intoG0 = e.g0;
            length = b.size();
            return true;
        }
    }
    return false;
}

// The groups of a value in ISO 2022 form (which a value without code
// extensions is too, its sets never switched): the state returns to the
// first term's sets at each delimiter, where writers must have switched back.
std::vector<NameGroup> DecodeSwitched(std::string_view bytes, const Initial& initial)
{
    std::vector<NameGroup> groups(1);
    CodeSet g0 = initial.g0, g1 = initial.g1;
    // Bytes of one set waiting for the conversion.
    CodeSet pendingSet = CodeSet::None;
    std::string pending;
    std::size_t groupStart = 0;
    const auto flush = [&] {
        if (!pending.empty() && !Convert(pendingSet, pending, groups.back().text))
            groups.back().decoded = false;
        pending.clear();
    };
    const auto add = [&](CodeSet s, std::string_view b) {
        if (s != pendingSet)
            flush();
        pendingSet = s;
        pending.append(b);
    };
    const auto endGroup = [&](std::size_t end) {
        flush();
        NameGroup& g = groups.back();
        if (!g.decoded) {
            g.text.clear();
            g.bytes.assign(bytes.substr(groupStart, end - groupStart));
        }
    };
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        const unsigned char b = (unsigned char)bytes[k];
        if (b == 0x1B) {
            CodeSet set = CodeSet::None;
            bool intoG0 = false;
            std::size_t length = 0;
            if (!Designation(bytes.substr(k + 1), set, intoG0, length)) {
                groups.back().decoded = false;
                continue;
            }
            (intoG0 ? g0 : g1) = set;
            k += length;
            continue;
        }
        if (TwoBytesInG0(g0) && b >= 0x21 && b <= 0x7E) {
            const unsigned char b2 = k + 1 < bytes.size() ? (unsigned char)bytes[k + 1] : 0;
            if (b2 < 0x21 || b2 > 0x7E) {
                groups.back().decoded = false;
                continue;
            }
            char euc[3] = {char(0x8F), char(b | 0x80), char(b2 | 0x80)};
            add(g0, g0 == CodeSet::Jis0212 ? std::string_view(euc, 3) : std::string_view(euc + 1, 2));
            ++k;
            continue;
        }
        if (b < 0x80) {
            flush();
            const bool delimiter = b == '=' || b == '^' || b == '\\' || b == '\r' || b == '\n' || b == '\t' || b == '\f';
            if (b == '=') {
                endGroup(k);
                groups.emplace_back();
                groupStart = k + 1;
            } else if (g0 == CodeSet::Romaji && b == 0x5C) {
                groups.back().text += QChar(0x00A5);
            } else if (g0 == CodeSet::Romaji && b == 0x7E) {
                groups.back().text += QChar(0x203E);
            } else {
                groups.back().text += QLatin1Char(char(b));
            }
            if (delimiter) {
                g0 = initial.g0;
                g1 = initial.g1;
            }
            continue;
        }
        switch (g1) {
        case CodeSet::None: groups.back().decoded = false; break;
        case CodeSet::Katakana:
            flush();
            if (b >= 0xA1 && b <= 0xDF)
                groups.back().text += QChar(char16_t(0xFF61 + (b - 0xA1)));
            else
                groups.back().decoded = false;
            break;
        case CodeSet::Ksx1001:
        case CodeSet::Gb2312: {
            const unsigned char b2 = k + 1 < bytes.size() ? (unsigned char)bytes[k + 1] : 0;
            if (b2 < 0xA1 || b2 == 0xFF) {
                groups.back().decoded = false;
                break;
            }
            add(g1, bytes.substr(k, 2));
            ++k;
            break;
        }
        default: add(g1, bytes.substr(k, 1)); break;
        }
    }
    endGroup(bytes.size());
    return groups;
}

} // namespace

std::vector<NameGroup> DecodePersonName(std::string_view bytes, std::string_view characterSet)
{
    const std::string_view first = characterSet.substr(0, characterSet.find('\\'));
    Initial initial;
    // A set the system does not know: only ASCII can be read.
    if (!InitialOf(first, initial))
        initial = Initial();
    if (initial.whole == CodeSet::None)
        return DecodeSwitched(bytes, initial);
    // UTF-8, GB18030 and GBK never hold "=" inside a character.
    std::vector<NameGroup> groups;
    std::size_t at = 0;
    while (true) {
        const std::size_t end = std::min(bytes.find('=', at), bytes.size());
        NameGroup g;
        const std::string part(bytes.substr(at, end - at));
        if (!Convert(initial.whole, part, g.text)) {
            g.decoded = false;
            g.text.clear();
            g.bytes = part;
        }
        groups.push_back(std::move(g));
        if (end == bytes.size())
            break;
        at = end + 1;
    }
    return groups;
}

bool DecodeDicomText(std::string_view bytes, std::string_view characterSet, QString& out)
{
    QStringList groups;
    for (const NameGroup& g : DecodePersonName(bytes, characterSet)) {
        if (!g.decoded)
            return false;
        groups << g.text;
    }
    out = groups.join(QLatin1Char('='));
    return true;
}

namespace {

// Marks a group kept as its bytes: no decoded text holds a control character.
constexpr char kUndecoded = '\x01';

std::string ComparedGroup(const NameGroup& g)
{
    if (!g.decoded) {
        static const char kHex[] = "0123456789abcdef";
        std::string kept(1, kUndecoded);
        for (const char c : g.bytes)
            if (c != ' ' && c != '\0') {
                kept += kHex[(unsigned char)c >> 4];
                kept += kHex[(unsigned char)c & 15];
            }
        // Its empty last components, "^" as its bytes write it.
        while (kept.size() > 1 && kept.compare(kept.size() - 2, 2, "5e") == 0)
            kept.resize(kept.size() - 2);
        return kept.size() > 1 ? kept : std::string();
    }
    QString kept;
    kept.reserve(g.text.size());
    for (const QChar c : g.text)
        if (!c.isSpace() && c.unicode() >= 0x20 && c.unicode() != 0x7F)
            kept += c;
    while (kept.endsWith(QLatin1Char('^')))
        kept.chop(1);
    kept = kept.normalized(QString::NormalizationForm_C).toCaseFolded().normalized(QString::NormalizationForm_C);
    return kept.toStdString();
}

// The groups of a compared name.
std::vector<std::string_view> Groups(const std::string& name)
{
    std::vector<std::string_view> out;
    if (name.empty())
        return out;
    std::size_t at = 0;
    while (true) {
        const std::size_t end = std::min(name.find('=', at), name.size());
        out.emplace_back(name.data() + at, end - at);
        if (end == name.size())
            break;
        at = end + 1;
    }
    return out;
}

} // namespace

std::string ComparedPersonName(std::string_view bytes, std::string_view characterSet)
{
    std::string out;
    // Most names are ASCII: compared without a conversion.
    const bool ascii = std::none_of(bytes.begin(), bytes.end(), [](char c) { return (unsigned char)c >= 0x80 || c == 0x1B; });
    const std::string_view first = Trimmed(characterSet.substr(0, characterSet.find('\\')));
    if (ascii && first != "ISO_IR 13" && first != "ISO 2022 IR 13") {
        out.reserve(bytes.size());
        std::size_t groupEnd = 0;  // past the group's last kept character
        for (const char c : bytes) {
            if (c == '=') {
                while (out.size() > groupEnd && out.back() == '^')
                    out.pop_back();
                out += '=';
                groupEnd = out.size();
                continue;
            }
            if ((unsigned char)c <= 0x20 || c == 0x7F)
                continue;
            out += c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
            if (c != '^')
                groupEnd = out.size();
        }
        while (out.size() > groupEnd && out.back() == '^')
            out.pop_back();
    } else {
        // The files of a series mostly share their name: each thread decodes
        // a value once, while the next file repeats it.
        thread_local std::string lastBytes, lastSet, lastName;
        if (bytes == lastBytes && characterSet == lastSet)
            return lastName;
        const std::vector<NameGroup> groups = DecodePersonName(bytes, characterSet);
        for (std::size_t i = 0; i < groups.size(); ++i) {
            if (i > 0)
                out += '=';
            out += ComparedGroup(groups[i]);
        }
        while (!out.empty() && out.back() == '=')
            out.pop_back();
        lastBytes.assign(bytes);
        lastSet.assign(characterSet);
        lastName = out;
    }
    while (!out.empty() && out.back() == '=')
        out.pop_back();
    return out;
}

bool NameKnown(const std::string& compared)
{
    return !compared.empty();
}

NameMatch CompareNames(const std::string& a, const std::string& b)
{
    // The files of a patient mostly write the name alike; a compared name
    // that is not empty has a group that is not.
    if (a == b)
        return a.empty() ? NameMatch::Unknown : NameMatch::One;
    const std::vector<std::string_view> ga = Groups(a), gb = Groups(b);
    bool agree = false;
    for (std::size_t i = 0; i < std::min(ga.size(), gb.size()); ++i) {
        if (ga[i].empty() || gb[i].empty())
            continue;
        if ((ga[i].front() == kUndecoded) != (gb[i].front() == kUndecoded))
            continue;
        if (ga[i] != gb[i])
            return NameMatch::Apart;
        agree = true;
    }
    return agree ? NameMatch::One : NameMatch::Unknown;
}

} // namespace solvane::dicomread

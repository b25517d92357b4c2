/*
 * Checks how the bytes of a DICOM person name are decoded under a given character set, and when
 * two such names count as the same. Decoding is tested by joining the groups back into one UTF-8
 * text and comparing it with the expected one. Comparing takes two steps: ComparedPersonName turns
 * bytes and character set into a string, and CompareNames judges two of these strings without
 * seeing the character sets again. Both tests are tables, so a new case is one more row.
 */
#include <gtest/gtest.h>

#include <QString>

#include <string>

#include "Utils/DicomRead/PersonName.h"

using solvane::dicomread::CompareNames;
using solvane::dicomread::ComparedPersonName;
using solvane::dicomread::DecodePersonName;
using solvane::dicomread::NameGroup;
using solvane::dicomread::NameMatch;

namespace {

// The decoded groups joined as the value writes them; "?" for a group that
// could not be decoded.
QString Joined(const std::vector<NameGroup>& groups)
{
    QStringList out;
    for (const NameGroup& g : groups)
        out << (g.decoded ? g.text : QStringLiteral("?"));
    // Empty groups keep their place in the join: a name with only a second group reads "=宗緯", and
    // one that ends in "=" keeps that sign. A group whose decoded text is itself "?" would look
    // like one that failed.
    return out.join(QLatin1Char('='));
}

} // namespace

// Each character set DICOM allows, with and without code extensions, reads
// as the characters written; "=" and "^" inside a two-byte character are
// part of it, not delimiters.
TEST(PersonNameTest, DecodesEveryCharacterSet)
{
    struct Case
    {
        // Values are separated by a backslash, as in the DICOM attribute; an empty first value, as
        // in "\\ISO 2022 IR 87", leaves the default character set in force until an escape
        // sequence.
        const char* characterSet;
        const char* bytes;
        const char* text;  // UTF-8; "?" for a group that cannot be decoded
    };
    // Some literals are split, as in "\xF3" "d\xBC", because a hex escape takes every hex digit
    // after it and would swallow the d. In the 宗緯 row the bytes after the escape are "=!" for 宗
    // and "0^" for 緯, so splitting at "=" or "^" before following the escapes would break the
    // name. In the failing rows only the group at fault becomes "?": "M\xDCller=Hans" still gives
    // Hans, and ";3E" fails because E lacks its second byte.
    const Case cases[] = {
        {"", "Doe^John", "Doe^John"},
        {"ISO_IR 100", "M\xFCller^Hans", "Müller^Hans"},
        {"ISO 2022 IR 100", "\x1B-AM\xFCller^Hans", "Müller^Hans"},
        {"ISO_IR 101", "\xA3\xF3" "d\xBC^Zofia", "Łódź^Zofia"},
        {"ISO_IR 109", "\xA1" "a\xF5" "ar^\xD5or\xF5", "Ħaġar^Ġorġ"},
        {"ISO_IR 110", "\xD3\xBAni\xF1\xB9^\xABirts", "Ķēniņš^Ģirts"},
        {"ISO_IR 144", "\xB8\xD2\xD0\xDD\xDE\xD2^\xB8\xD2\xD0\xDD", "Иванов^Иван"},
        {"ISO_IR 127", "\xE2\xC8\xC7\xE6\xEA^\xE4\xE6\xD2\xC7\xD1", "قباني^لنزار"},
        {"ISO_IR 126", "\xC4\xE9\xEF\xED\xF5\xF3\xE9\xEF\xF2", "Διονυσιος"},
        {"ISO_IR 138", "\xF9\xF8\xE5\xEF^\xE3\xE1\xE5\xF8\xE4", "שרון^דבורה"},
        {"ISO_IR 148", "\xD6zt\xFCrk^A\xF0" "a", "Öztürk^Ağa"},
        {"ISO_IR 203", "\xBCuvre^\xA6\xE1rka\xA4", "Œuvre^Šárka€"},
        {"ISO_IR 166", "\xB7\xB4\xCA\xCD\xBA^\xE4\xB7\xC2", "ทดสอบ^ไทย"},
        {"ISO_IR 13", "\xD4\xCF\xC0\xDE^\xC0\xDB\xB3", "ﾔﾏﾀﾞ^ﾀﾛｳ"},
        {"ISO 2022 IR 13\\ISO 2022 IR 87",
         "\xD4\xCF\xC0\xDE^\xC0\xDB\xB3=\x1B$B;3ED\x1B(J^\x1B$BB@O:\x1B(J=\x1B$B$d$^$@\x1B(J^\x1B$B$?$m$&\x1B(J",
         "ﾔﾏﾀﾞ^ﾀﾛｳ=山田^太郎=やまだ^たろう"},
        {"\\ISO 2022 IR 87", "Yamada^Tarou=\x1B$B;3ED\x1B(B^\x1B$BB@O:\x1B(B", "Yamada^Tarou=山田^太郎"},
        {"\\ISO 2022 IR 87", "=\x1B$B=!0^\x1B(B", "=宗緯"},
        {"\\ISO 2022 IR 159", "Mori^Ogai=\x1B$B?9\x1B(B^\x1B$(Dl?\x1B$B30\x1B(B", "Mori^Ogai=森^鷗外"},
        {"\\ISO 2022 IR 149", "Hong^Gildong=\x1B$)C\xFB\xF3^\x1B$)C\xD1\xCE\xD4\xD7=\x1B$)C\xC8\xAB^\x1B$)C\xB1\xE6\xB5\xBF",
         "Hong^Gildong=洪^吉洞=홍^길동"},
        {"\\ISO 2022 IR 58", "Wang^XiaoDong=\x1B$)A\xCD\xF5^\x1B$)A\xD0\xA1\xB6\xAB=", "Wang^XiaoDong=王^小东="},
        {"ISO 2022 IR 100\\ISO 2022 IR 144", "M\xFCller=\x1B-L\xB8\xD2\xD0\xDD", "Müller=Иван"},
        {"ISO_IR 192", "Wang^XiaoDong=\xE7\x8E\x8B^\xE5\xB0\x8F\xE6\x9D\xB1", "Wang^XiaoDong=王^小東"},
        {"GB18030", "Wang^XiaoDong=\xCD\xF5^\xD0\xA1\x96|", "Wang^XiaoDong=王^小東"},
        {"GBK", "Wang^XiaoDong=\xCD\xF5^\xD0\xA1\xB6\xAB", "Wang^XiaoDong=王^小东"},
        // What fits no character of the sets in force.
        {"", "M\xDCller=Hans", "?=Hans"},
        {"ISO_IR 192", "M\xC3(ller", "?"},
        {"\\ISO 2022 IR 87", "=\x1B$B;3E", "=?"},
        {"\\ISO 2022 IR 87", "=\x1B$Z;3", "=?"},
        {"ISO_IR 999", "M\xDCller", "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.characterSet + std::string(" ") + c.text);
        // toStdString gives UTF-8, the encoding the expected texts are written in.
        EXPECT_EQ(Joined(DecodePersonName(c.bytes, c.characterSet)).toStdString(), c.text);
    }
}

// One patient's name written in two ways compares as one; names with no
// group in common say nothing of each other; a group both have that differs
// tells two patients.
TEST(PersonNameTest, ComparesNamesAsDicomMeansThem)
{
    struct Written
    {
        // Kept beside the bytes because the same bytes may be different names, or none, under
        // another character set.
        const char* characterSet;
        const char* bytes;
    };
    struct Case
    {
        const char* what;
        Written a, b;
        // One needs a shared group and no shared group that differs; Unknown means there was
        // nothing to compare, which must not be taken for Apart.
        NameMatch match;
    };
    // " DOE ^JOHN^^= " equals "Doe^John" once case, padding, empty components and the blank second
    // group are set aside. One differing group outweighs an equal one: the two YAMADA^TARO names
    // with different ideographic groups are Apart. Undecoded bytes still lose trailing padding but
    // get no case folding: \xDC and \xFC would be Ü and ü in ISO_IR 100, yet without a character
    // set they stay different.
    const Case cases[] = {
        {"ISO 2022 IR 87 with escapes and UTF-8",
         {"\\ISO 2022 IR 87", "Yamada^Tarou=\x1B$B;3ED\x1B(B^\x1B$BB@O:\x1B(B"},
         {"ISO_IR 192", "Yamada^Tarou=\xE5\xB1\xB1\xE7\x94\xB0^\xE5\xA4\xAA\xE9\x83\x8E"}, NameMatch::One},
        {"ISO 2022 IR 100 with escapes and plain ISO_IR 100", {"ISO 2022 IR 100", "\x1B-AM\xDCLLER^HANS"},
         {"ISO_IR 100", "M\xDCLLER^HANS"}, NameMatch::One},
        {"ISO 2022 IR 13 with IR 87 and UTF-8",
         {"ISO 2022 IR 13\\ISO 2022 IR 87", "\xD4\xCF\xC0\xDE^\xC0\xDB\xB3=\x1B$B;3ED\x1B(J^\x1B$BB@O:\x1B(J"},
         {"ISO_IR 192",
          "\xEF\xBE\x94\xEF\xBE\x8F\xEF\xBE\x80\xEF\xBE\x9E^\xEF\xBE\x80\xEF\xBE\x9B\xEF\xBD\xB3="
          "\xE5\xB1\xB1\xE7\x94\xB0^\xE5\xA4\xAA\xE9\x83\x8E"},
         NameMatch::One},
        {"UTF-8 composed and decomposed", {"ISO_IR 192", "M\xC3\xBCller^Zo\xC3\xAB"},
         {"ISO_IR 192", "Mu\xCC\x88ller^Zoe\xCC\x88"}, NameMatch::One},
        {"case, padding and empty last components", {"", "Doe^John"}, {"", " DOE ^JOHN^^= "}, NameMatch::One},
        {"an ideographic group on one only", {"", "YAMADA^TARO"},
         {"ISO_IR 192", "YAMADA^TARO=\xE5\xB1\xB1\xE7\x94\xB0^\xE5\xA4\xAA\xE9\x83\x8E"}, NameMatch::One},
        {"no group in common", {"ISO_IR 192", "=\xE5\xB1\xB1\xE7\x94\xB0^\xE5\xA4\xAA\xE9\x83\x8E"},
         {"", "SUZUKI^HANAKO"}, NameMatch::Unknown},
        {"one name empty", {"", ""}, {"", "SUZUKI^HANAKO"}, NameMatch::Unknown},
        {"another ideographic group", {"ISO_IR 192", "YAMADA^TARO=\xE5\xB1\xB1\xE7\x94\xB0^\xE5\xA4\xAA\xE9\x83\x8E"},
         {"\\ISO 2022 IR 87", "YAMADA^TARO=\x1B$B;3ED\x1B(B^\x1B$B2V;R\x1B(B"}, NameMatch::Apart},
        {"another alphabetic group", {"", "DOE^JOHN"}, {"", "DOE^JANE"}, NameMatch::Apart},
        // Bytes that cannot be decoded say nothing of a decoded name, and
        // compare as bytes with others that cannot.
        {"undecoded and decoded", {"", "M\xDCLLER^HANS"}, {"ISO_IR 100", "M\xDCLLER^HANS"}, NameMatch::Unknown},
        {"undecoded alike", {"", "M\xDCLLER^HANS"}, {"", "M\xDCLLER^HANS^ "}, NameMatch::One},
        {"undecoded apart", {"", "M\xDCLLER^HANS"}, {"", "M\xFCLLER^HANS"}, NameMatch::Apart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string a = ComparedPersonName(c.a.bytes, c.a.characterSet);
        const std::string b = ComparedPersonName(c.b.bytes, c.b.characterSet);
        EXPECT_EQ(CompareNames(a, b), c.match) << a << " / " << b;
        // The verdict must not depend on which name comes first, so each row is also checked the
        // other way round.
        EXPECT_EQ(CompareNames(b, a), c.match) << b << " / " << a;
    }
}

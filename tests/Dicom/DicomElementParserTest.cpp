/*
 * Builds DICOM byte streams in memory, runs them through the element parser, and checks the
 * records, offsets and statuses that come back. Most parser tests go through ParseAll, which
 * copies each record out of the one reused Element so that Find can look it up afterwards by tag
 * and depth. The fuzz tests alter bytes of a few sound seed files and leave the checks to
 * Exercise, which asks only for a bounded, clean stop and terminated text. The last tests turn to
 * DCMTK: the nesting check, the guard over its reads, and whole loads from a temporary file, with
 * Nest and Deflated supplying the inputs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#include <QFile>
#include <QTemporaryDir>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "Dicom/DicomBytes.h"
#include "Utils/DicomElementParser.h"
#include "Utils/DicomFileStream.h"

using solvane::test::DicomBytes;
using solvane::test::DicomFile;
using solvane::test::ExactBuffer;
using namespace solvane::test;
using Status = DicomElementParser::Status;
using Kind = DicomElementParser::Kind;

namespace {

// One record as the parser gave it, held by value because the next call writes over the same
// Element. The order of the fields matters: ParseAll fills them by position.
struct Read
{
    std::uint16_t group, element;
    std::string vr;
    Kind kind;
    // Top-level elements are at 0. A sequence adds two, one for the sequence and one for its item,
    // so a value inside one item is at depth 2.
    int depth;
    std::string text;
    // Text values are counted by their backslashes, so x\y gives 2 and an empty CS still gives 1.
    // Numbers are counted by whole values within the length, so an empty US gives 0.
    int count;
    std::uint32_t length;
    std::uint64_t start, next; // offsets before and after the element
    // vrMode is 1 for explicit and 2 for implicit VR; byteOrder is 1 for little-endian and 2 for
    // big-endian. Both are kept for each element because one file can mix them: the meta group
    // differs from the data set, and undefined-length UN content differs from its surroundings.
    int vrMode, byteOrder;
    // Tells whether the pixel scan ran on this element. The tests read lo and hi only once this is
    // known to be true.
    bool scanned;
    double lo, hi;
};

// The outcome of a whole run: the records in file order, then the status and message that ended
// it. The call that ends the run is counted in calls but adds no record.
struct Pass
{
    std::vector<Read> elements;
    Status status = Status::End;
    QString error;
    std::size_t calls = 0;
};

// Reads until the status is something other than Element. A refusal by Begin skips the loop and
// leaves elements empty, with Begin's status and text in the result.
Pass ParseAll(const std::vector<unsigned char>& bytes)
{
    ExactBuffer buf(bytes.data(), bytes.size());
    DicomElementParser p;
    Pass pass;
    Status s = p.Begin(buf.data.get(), buf.size);
    auto e = std::make_unique<DicomElementParser::Element>();
    while (s == Status::Element) {
        // Taken before Next moves the offset, so that next - start is the number of bytes this one
        // record used up.
        const std::uint64_t start = p.Offset();
        s = p.Next(*e);
        ++pass.calls;
        if (s != Status::Element)
            break;
        pass.elements.push_back({e->group, e->element, e->vr, e->kind, e->depth, e->valueText, e->valueCount,
                                 e->length, start, p.Offset(), e->vrMode, e->byteOrder, e->pixelsScanned,
                                 e->pixelMin, e->pixelMax});
    }
    pass.status = s;
    pass.error = p.ErrorText();
    return pass;
}

// Returns the first match in file order, at any depth when depth is negative. The pointer leads
// into p.elements, so the Pass must outlive it; without a match it is null, and tests assert on
// that before reading where a miss is possible.
const Read* Find(const Pass& p, unsigned g, unsigned e, int depth = -1)
{
    for (const Read& r : p.elements)
        if (r.group == g && r.element == e && (depth < 0 || r.depth == depth))
            return &r;
    return nullptr;
}

// An empty builder for explicit VR. The tests chain calls on it, and the big flag has to be set
// before the first bytes are written because it decides their order.
DicomBytes Explicit(bool big = false)
{
    DicomBytes d;
    d.big = big;
    return d;
}

DicomBytes Implicit()
{
    DicomBytes d;
    d.implicit = true;
    return d;
}

} // namespace

TEST(DicomElementParser, FormatAndNames)
{
    // Group and element are padded to four hexadecimal digits: 8 and 16 become 0008 and 0010.
    EXPECT_EQ(DicomElementParser::FormatTag(8, 16), QStringLiteral("(0008,0010)"));
    EXPECT_EQ(DicomElementParser::FormatTag(0xFFFE, 0xE0DD), QStringLiteral("(FFFE,E0DD)"));
    EXPECT_STREQ(DicomElementParser::ElementName(0xFFFE, 0xE000), "Item");
    EXPECT_STREQ(DicomElementParser::ElementName(0xFFFE, 0xE00D), "Item Delimitation Item");
    EXPECT_STREQ(DicomElementParser::ElementName(0xFFFE, 0xE0DD), "Sequence Delimitation Item");
    // In an odd, private group, element 0010 reserves a block and so has a general name. The
    // elements inside the block, such as 1001, are unknown to the dictionary: their name is empty
    // and their VR falls back to UN.
    EXPECT_STREQ(DicomElementParser::ElementName(0x0009, 0x0010), "Private Creator");
    EXPECT_STREQ(DicomElementParser::ElementName(0x0009, 0x1001), "");
    EXPECT_STREQ(DicomElementParser::ElementName(0x0010, 0x0010), "Patient's Name");
    EXPECT_STREQ(DicomElementParser::DictionaryVr(0x0028, 0x0010), "US");
    EXPECT_STREQ(DicomElementParser::DictionaryVr(0x0009, 0x1001), "UN");
    EXPECT_STREQ(DicomElementParser::DictionaryVr(0x0011, 0x0000), "UN");
}

// The element cases of one explicit little-endian file, each with what the
// reader must give.
TEST(DicomElementParser, ExplicitLittleEndianValues)
{
    // The tags are deliberately not in rising order (0010, then 0009, 0028 and 0008): the reader
    // takes elements as they stand.
    DicomBytes d = Explicit();
    d.el(0x0010, 0x0010, "PN", "ABCDEFGH");
    d.el(0x0009, 0x0010, "LO", "ACME");
    d.el(0x0009, 0x1001, "LO", "x\\y");
    d.el(0x0028, 0x0030, "DS", "1.5\\2.5 ");
    d.el(0x0008, 0x0060, "CS", "");
    // The length is given to std::string because the value holds a zero byte, at which a plain
    // literal would end.
    d.el(0x0009, 0x1002, "OB", std::string("\x00\x01", 2));
    // The bytes are shown as signed hexadecimal: FF is -1 and prints as -01, so the expected text
    // is one character longer than for 00 01.
    d.el(0x0009, 0x1003, "OB", std::string("\xFF\x00", 2));
    d.us(0x0028, 0x0010, {0xFFFF});
    d.head(0x0009, 0x1004, "SL", 4).u32(0xFFFFFFFFu);
    d.us(0x0009, 0x1005, {1, 2, 3});
    // Five bytes hold two whole 16-bit values, 7 and 9, and one byte left over. Hence the count is
    // 5 / 2 = 2, and the odd byte is passed over with the rest of the value.
    d.head(0x0009, 0x1006, "US", 5).u16(7).u16(9).bytes("\x01");
    // 22 takes in the 21 written characters and the literal's own terminator. The expected text
    // shows four rules at once: leading blanks go, the byte E9 becomes a question mark, the text
    // stops at the NUL before junk, and the blank left at its end goes too.
    d.el(0x0008, 0x0092, "UT", std::string("  caf\xE9 au lait \0junk ", 22));
    d.head(0x0009, 0x1007, "US", 0);
    d.el(0x0008, 0x0080, "ST", std::string(1500, 'w'));
    const Pass p = ParseAll(DicomFile(kExplicitLittle, d).b);
    ASSERT_EQ(p.status, Status::End) << p.error.toStdString();

    struct Case
    {
        unsigned g, e;
        const char* vr;
        std::string text;
        int count;
    };
    // For several binary numbers the text holds the last one, so 1, 2, 3 gives "3" with a count of
    // 3. Text values keep all their parts, and DS keeps its padding blank, unlike UT.
    const Case cases[] = {
        {0x0010, 0x0010, "PN", "ABCDEFGH", 1},
        {0x0009, 0x0010, "LO", "ACME", 1},
        {0x0009, 0x1001, "LO", "x\\y", 2},
        {0x0028, 0x0030, "DS", "1.5\\2.5 ", 2},
        {0x0008, 0x0060, "CS", "", 1},
        {0x0009, 0x1002, "OB", "00 01 ", 1},
        {0x0009, 0x1003, "OB", "-01 00 ", 1},
        {0x0028, 0x0010, "US", "65535", 1},
        {0x0009, 0x1004, "SL", "-1", 1},
        {0x0009, 0x1005, "US", "3", 3},
        {0x0009, 0x1006, "US", "9", 2}, // whole values within the length only
        {0x0008, 0x0092, "UT", "caf? au lait", 1},
        {0x0009, 0x1007, "US", "", 0},
        {0x0008, 0x0080, "ST", std::string(1023, 'w'), 1}, // cut to the record's field
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(DicomElementParser::FormatTag(c.g, c.e).toStdString());
        const Read* r = Find(p, c.g, c.e);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->vr, c.vr);
        EXPECT_EQ(r->text, c.text);
        EXPECT_EQ(r->count, c.count);
        EXPECT_EQ(r->depth, 0);
    }
    const Read* pn = Find(p, 0x0010, 0x0010);
    // 16 is the tag (4), the VR (2), the short length (2) and the value (8).
    EXPECT_EQ(pn->next - pn->start, 16u);
    EXPECT_EQ(pn->length, 8u);
    const Read* odd = Find(p, 0x0009, 0x1006);
    EXPECT_EQ(odd->next - odd->start, 8u + 5u); // the offset takes the whole length, no more
}

TEST(DicomElementParser, TransferSyntaxes)
{
    // Big-endian: the meta group stays little-endian, the rest is swapped,
    // the tag bytes 00 08 00 60 included.
    {
        DicomBytes d = Explicit(true);
        d.el(0x0008, 0x0060, "CS", "CT");
        d.us(0x0028, 0x0010, {0x0102});
        const Pass p = ParseAll(DicomFile(kExplicitBig, d).b);
        ASSERT_EQ(p.status, Status::End) << p.error.toStdString();
        // The meta group gives one record, the transfer syntax, ahead of the two elements of the
        // data set.
        ASSERT_EQ(p.elements.size(), 3u);
        EXPECT_EQ(p.elements[0].byteOrder, 1);
        EXPECT_EQ(p.elements[1].group, 0x0008);
        EXPECT_EQ(p.elements[1].element, 0x0060);
        EXPECT_EQ(p.elements[1].byteOrder, 2);
        // 0x0102 is 258; read in the wrong byte order it would be 513.
        EXPECT_EQ(p.elements[2].text, "258");
    }
    // The UID's NUL padding is not part of it; nor are trailing blanks.
    for (const std::string& ts : {std::string("1.2.840.10008.1.2.1"), std::string("1.2.840.10008.1.2 ")}) {
        SCOPED_TRACE(ts);
        // Both UIDs share their first 17 characters, 1.2.840.10008.1.2. The next one is the dot of
        // the explicit UID or the trailing blank of the implicit one.
        const bool implicit = ts[17] == ' ';
        DicomBytes d = implicit ? Implicit() : Explicit();
        d.el(0x0010, 0x0010, "PN", "AB^C");
        d.el(0x0009, 0x1001, "LO", "abcd");
        const Pass p = ParseAll(DicomFile(ts, d).b);
        ASSERT_EQ(p.status, Status::End) << p.error.toStdString();
        // The blank is ignored when the transfer syntax is chosen but stays in the element's text.
        EXPECT_EQ(p.elements[0].text, ts == kExplicitLittle ? ts : "1.2.840.10008.1.2 ");
        EXPECT_EQ(p.elements[1].vrMode, implicit ? 2 : 1);
        EXPECT_EQ(p.elements[1].vr, "PN");
        EXPECT_EQ(p.elements[1].text, "AB^C");
        // Implicit VR writes no VR in the file, so it comes from the dictionary, which has none
        // for a private tag. Explicit VR takes the LO written in the element.
        EXPECT_EQ(p.elements[2].vr, implicit ? "UN" : "LO");
    }
}

// Damaged stands for bytes that cannot be an element where they are; Truncated stands for a length
// that runs past what should hold it, be that the data or the enclosing item. Each refusal must
// also leave an error text.
TEST(DicomElementParser, RefusedFiles)
{
    struct Case
    {
        const char* what;
        std::vector<unsigned char> bytes;
        Status status;
    };
    DicomBytes noMarker = DicomFile(kExplicitLittle, Explicit().el(0x0008, 0x0060, "CS", "CT"));
    // Byte 128 is the first letter of DICM, straight after the 128-byte preamble.
    noMarker.b[128] = 'X';
    DicomBytes badVr = Explicit();
    badVr.tag(0x0008, 0x0060).bytes("ZZ").u16(2).bytes("CT");
    DicomBytes undefinedValue = Explicit();
    // Undefined length is refused here because this OB is an ordinary private element;
    // encapsulated Pixel Data may use it.
    undefinedValue.head(0x0009, 0x1001, "OB", 0xFFFFFFFFu).bytes("abcd");
    DicomBytes pastData = Explicit();
    pastData.head(0x0008, 0x0080, "LO", 40).bytes("short");
    DicomBytes pastItem = Explicit();
    // The item claims 10 bytes, and the header of the UI element takes 8 of them. The 11-character
    // value cannot fit in the 2 that are left, so this is Truncated even though the bytes do
    // follow in the file.
    pastItem.head(0x0008, 0x1140, "SQ", 0xFFFFFFFFu).item(10).el(0x0008, 0x1150, "UI", "1.2.3.4.5.6").seqEnd();
    DicomBytes strayItem = Explicit();
    strayItem.item(0);
    const Case cases[] = {
        {"too short", std::vector<unsigned char>(100, 0), Status::NotDicom},
        {"no DICM", noMarker.b, Status::NotDicom},
        {"deflated", DicomFile("1.2.840.10008.1.2.1.99", Explicit().el(0x0008, 0x0060, "CS", "CT")).b,
         Status::Deflated},
        {"unknown VR", DicomFile(kExplicitLittle, badVr).b, Status::Damaged},
        {"undefined length on OB", DicomFile(kExplicitLittle, undefinedValue).b, Status::Damaged},
        {"value past the data", DicomFile(kExplicitLittle, pastData).b, Status::Truncated},
        {"value past its item", DicomFile(kExplicitLittle, pastItem).b, Status::Truncated},
        {"item outside a sequence", DicomFile(kExplicitLittle, strayItem).b, Status::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Pass p = ParseAll(c.bytes);
        EXPECT_EQ(p.status, c.status);
        EXPECT_FALSE(p.error.isEmpty());
    }
}

// Sequences of both length kinds, nested, and what comes after them.
TEST(DicomElementParser, NestedSequences)
{
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        DicomBytes inner = Explicit(big);
        inner.el(0x0008, 0x0060, "CS", "MR");
        // The contents of the outer item are built first, because its defined length has to be
        // written in front of them.
        DicomBytes item = Explicit(big);
        item.append(inner);
        item.head(0x0008, 0x1115, "SQ", 0xFFFFFFFFu).item().us(0x0028, 0x0010, {64}).itemEnd().seqEnd();
        DicomBytes d = Explicit(big);
        // The sequence's length covers its item's 8-byte header as well: the item holds 10 bytes
        // for Modality and 46 for the inner sequence, so the two lengths are 64 and 56.
        d.head(0x0008, 0x1140, "SQ", std::uint32_t(8 + item.b.size())).item(std::uint32_t(item.b.size()));
        d.append(item);
        // A sequence of length 0 gives one Sequence record and no end, and the element after it
        // must be back at depth 0.
        d.head(0x0008, 0x1111, "SQ", 0);
        d.us(0x0028, 0x0010, {512});
        const Pass p = ParseAll(DicomFile(big ? kExplicitBig : kExplicitLittle, d).b);
        ASSERT_EQ(p.status, Status::End) << p.error.toStdString();
        std::vector<std::pair<Kind, int>> seen;
        for (const Read& r : p.elements)
            seen.emplace_back(r.kind, r.depth);
        // End records appear only where a delimiter stands in the file. The inner,
        // undefined-length pair is closed by ItemEnd at 3 and SequenceEnd at 2, the depths of
        // their openings; the outer, defined-length pair just runs out, and the next record is at
        // depth 0 again.
        const std::vector<std::pair<Kind, int>> expected = {
            {Kind::Value, 0},    {Kind::Sequence, 0}, {Kind::Item, 1},   {Kind::Value, 2},
            {Kind::Sequence, 2}, {Kind::Item, 3},     {Kind::Value, 4},  {Kind::ItemEnd, 3},
            {Kind::SequenceEnd, 2}, {Kind::Sequence, 0}, {Kind::Value, 0}};
        EXPECT_EQ(seen, expected);
        const Read* item8 = &p.elements[2];
        // An item has no VR in the file, and the reader reports DL for it. The record takes up
        // only the tag and the length, 4 + 4 bytes, so that the contents follow as records of
        // their own.
        EXPECT_EQ(item8->vr, "DL");
        EXPECT_EQ(item8->next - item8->start, 8u);
        // Rows occurs twice, so the depth is needed to tell the top-level 512 from the nested 64.
        EXPECT_EQ(Find(p, 0x0028, 0x0010, 0)->text, "512");
        EXPECT_EQ(Find(p, 0x0028, 0x0010, 4)->text, "64");
    }
}

// Fragments of encapsulated pixel data are passed over whole, even when
// their bytes look like elements; UN of undefined length holds implicit items.
TEST(DicomElementParser, EncapsulatedPixelDataAndUndefinedUn)
{
    // A complete Rows element that serves as a fragment's content: a reader that stepped into the
    // fragment would report a second Rows, of 999.
    DicomBytes fake = Explicit();
    fake.us(0x0028, 0x0010, {999});
    DicomBytes d = Explicit();
    // The surrounding file is explicit, so the reader must change to implicit VR for this
    // element's items and back again for the Rows that follows.
    d.head(0x0009, 0x1010, "UN", 0xFFFFFFFFu).item();
    DicomBytes implicitItem = Implicit();
    implicitItem.el(0x0008, 0x0060, "CS", "OT");
    d.append(implicitItem).itemEnd().seqEnd();
    d.us(0x0028, 0x0010, {16});
    // The first, empty item is the offset table. It is reported as a Fragment like the one with
    // data, hence two fragments below.
    d.head(0x7FE0, 0x0010, "OB", 0xFFFFFFFFu).item(0).item(std::uint32_t(fake.b.size())).append(fake).seqEnd();
    const Pass p = ParseAll(DicomFile(kJpegLossless, d).b);
    ASSERT_EQ(p.status, Status::End) << p.error.toStdString();
    const Read* nested = Find(p, 0x0008, 0x0060);
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->vrMode, 2);
    EXPECT_EQ(nested->text, "OT");
    EXPECT_EQ(nested->depth, 2);
    int fragments = 0;
    for (const Read& r : p.elements)
        fragments += r.kind == Kind::Fragment;
    EXPECT_EQ(fragments, 2);
    // Only the real Rows; the one inside the fragment was never read.
    int rows = 0;
    for (const Read& r : p.elements)
        rows += r.group == 0x0028 && r.element == 0x0010;
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(p.elements.back().kind, Kind::SequenceEnd);
}

TEST(DicomElementParser, NewerVrs)
{
    DicomBytes d = Explicit();
    d.el(0x0009, 0x1001, "UC", "one\\two\\three");
    d.el(0x0009, 0x1002, "UR", " http://example.org/a  ");
    // Two words of all ones make 2^64 - 1, which would come out as -1 if read as signed. The SV
    // below has its low word first, FFFFFFFE, and gives -2.
    d.head(0x0009, 0x1003, "UV", 8).u32(0xFFFFFFFFu).u32(0xFFFFFFFFu);
    d.head(0x0009, 0x1004, "SV", 8).u32(0xFFFFFFFEu).u32(0xFFFFFFFFu);
    d.el(0x0009, 0x1005, "OD", std::string(8, '\0'));
    d.el(0x0009, 0x1006, "OL", std::string("\x01\x00\x00\x00", 4));
    // OV yields no text, yet its 16 bytes must still be skipped. The LO after it shows that the
    // reader lands on the next element.
    d.el(0x0009, 0x1007, "OV", std::string(16, '\x7F'));
    d.el(0x0009, 0x1008, "LO", "end");
    const Pass p = ParseAll(DicomFile(kExplicitLittle, d).b);
    ASSERT_EQ(p.status, Status::End) << p.error.toStdString();
    struct Case
    {
        unsigned e;
        std::string text;
        int count;
    };
    const Case cases[] = {{0x1001, "one\\two\\three", 3},
                          {0x1002, "http://example.org/a", 1},
                          {0x1003, "18446744073709551615", 1},
                          {0x1004, "-2", 1},
                          {0x1005, "00 00 00 00 00 00 00 00 ", 1},
                          {0x1006, "01 00 00 00 ", 1},
                          {0x1007, "", 1},
                          {0x1008, "end", 1}};
    for (const Case& c : cases) {
        const Read* r = Find(p, 0x0009, c.e);
        ASSERT_TRUE(r) << c.e;
        EXPECT_EQ(r->text, c.text) << c.e;
        EXPECT_EQ(r->count, c.count) << c.e;
        // LO is the one VR in this list with the short 8-byte header.
        if (c.e != 0x1008) {
            EXPECT_EQ(r->next - r->start, 12u + r->length) << c.e; // reserved bytes, four-byte length
        }
    }
}

// The pixel scan: top-level native Pixel Data only, by Bits Allocated, Bits
// Stored and Pixel Representation in the file's byte order, rescaled.
TEST(DicomElementParser, PixelScan)
{
    struct Case
    {
        const char* what;
        bool big;
        unsigned bitsAllocated, bitsStored, signedPixels;
        // Stored values as raw bit patterns, cut to the width of Bits Allocated when written; the
        // sign comes from the cell's Bits Stored and Pixel Representation.
        std::vector<std::uint32_t> stored;
        const char* slope;
        const char* intercept;
        double lo, hi;
    };
    // The expected range is stored value * slope + intercept. In the signed big-endian row 8000 is
    // -32768 and 0010 is 16, giving -17408.5 and -1016.5. With 12 bits stored the sign is bit 11,
    // so 0800 is -2048 and 0FFF is -1. A negative slope swaps the ends: 0 gives 10 and 200 gives
    // -390, so the minimum must be picked after rescaling.
    const Case cases[] = {
        {"unsigned 16", false, 16, 16, 0, {0, 3000, 0xFFFF}, "1", "-1024", -1024, 65535 - 1024},
        {"signed 16 big-endian", true, 16, 16, 1, {0xFFFF, 0x8000, 0x0010}, "0.5", "-1024.5", -32768 * 0.5 - 1024.5,
         16 * 0.5 - 1024.5},
        {"signed 12 in 16", false, 16, 12, 1, {0x0800, 0x07FF, 0x0FFF}, "1.0", "0", -2048, 2047},
        {"high bytes 243 to 255 are values", false, 16, 16, 0, {0xF300, 0xFF10}, "1", "0", 0xF300, 0xFF10},
        {"negative slope", false, 8, 8, 0, {0, 200}, "-2", "10", -390, 10},
        {"signed 32", false, 32, 32, 1, {0xFFFFFFFFu, 70000}, "1", "0", -1, 70000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DicomBytes d = Explicit(c.big);
        d.us(0x0028, 0x0100, {c.bitsAllocated});
        d.us(0x0028, 0x0101, {c.bitsStored});
        d.us(0x0028, 0x0103, {c.signedPixels});
        d.el(0x0028, 0x1052, "DS", c.intercept);
        d.el(0x0028, 0x1053, "DS", c.slope);
        // An icon's pixels inside a sequence are not the image's.
        d.head(0x0088, 0x0200, "SQ", 0xFFFFFFFFu).item();
        d.head(0x7FE0, 0x0010, "OW", 4).u16(0x7FFF).u16(0x7FFF);
        d.itemEnd().seqEnd();
        // Bytes per stored value: 1, 2 or 4 in these cases.
        const std::size_t width = c.bitsAllocated / 8;
        d.head(0x7FE0, 0x0010, c.bitsAllocated == 8 ? "OB" : "OW", std::uint32_t(width * c.stored.size()));
        for (std::uint32_t v : c.stored) {
            if (width == 1)
                d.b.push_back(std::uint8_t(v));
            else if (width == 2)
                d.u16(v);
            else
                d.u32(v);
        }
        const Pass p = ParseAll(DicomFile(c.big ? kExplicitBig : kExplicitLittle, d).b);
        ASSERT_EQ(p.status, Status::End) << p.error.toStdString();
        const Read* icon = Find(p, 0x7FE0, 0x0010, 2);
        ASSERT_TRUE(icon);
        EXPECT_FALSE(icon->scanned);
        const Read* px = Find(p, 0x7FE0, 0x0010, 0);
        ASSERT_TRUE(px);
        // Asserted first, since lo and hi mean nothing for an element that was not scanned.
        ASSERT_TRUE(px->scanned);
        EXPECT_DOUBLE_EQ(px->lo, c.lo);
        EXPECT_DOUBLE_EQ(px->hi, c.hi);
        EXPECT_EQ(px->next - px->start, 12u + px->length);
    }
}

namespace {

// Seeds for the fuzz table: explicit little-endian with nested sequences of
// both kinds and pixel data, implicit, big-endian.
std::vector<DicomBytes> Seeds()
{
    std::vector<DicomBytes> seeds;
    {
        DicomBytes d = Explicit();
        d.el(0x0008, 0x0005, "CS", "ISO_IR 100");
        d.el(0x0010, 0x0010, "PN", "Doe^John");
        d.head(0x0008, 0x1140, "SQ", 0xFFFFFFFFu).item();
        d.el(0x0008, 0x1150, "UI", "1.2.3.4");
        // A defined-length sequence inside an undefined-length one: 20 is the two 10-byte
        // elements, Modality and Rows, and 28 adds the item's header. The delimiters written after
        // it close the outer pair.
        d.head(0x0008, 0x1155, "SQ", 28).item(20).el(0x0008, 0x0060, "CS", "MR").us(0x0028, 0x0010, {8});
        d.itemEnd().seqEnd();
        d.head(0x0009, 0x1010, "UN", 0xFFFFFFFFu).item();
        DicomBytes imp = Implicit();
        imp.el(0x0010, 0x0020, "LO", "ID01");
        d.append(imp).itemEnd().seqEnd();
        d.us(0x0028, 0x0010, {2}).us(0x0028, 0x0011, {2}).us(0x0028, 0x0100, {16}).us(0x0028, 0x0103, {1});
        d.el(0x0028, 0x1052, "DS", "-1024").el(0x0028, 0x1053, "DS", "1 ");
        d.el(0x0008, 0x0092, "UT", "some text");
        d.head(0x7FE0, 0x0010, "OW", 8).u16(1).u16(2).u16(3).u16(0xFFFF);
        seeds.push_back(DicomFile(kExplicitLittle, d));
    }
    {
        DicomBytes d = Implicit();
        d.el(0x0010, 0x0010, "PN", "Roe^Jane");
        // In implicit VR the header is tag and 4-byte length, so the Modality takes 8 + 2 = 10
        // bytes, the length given to the item.
        d.head(0x0008, 0x1140, "SQ", 0xFFFFFFFFu).item(10).el(0x0008, 0x0060, "CS", "CT").seqEnd();
        d.head(0x0009, 0x1001, "UN", 0xFFFFFFFFu).item().el(0x0008, 0x0060, "CS", "US").itemEnd().seqEnd();
        d.us(0x0028, 0x0010, {1}).us(0x0028, 0x0100, {8});
        d.el(0x7FE0, 0x0010, "OB", "ab");
        seeds.push_back(DicomFile(kImplicitLittle, d));
    }
    {
        DicomBytes d = Explicit(true);
        d.el(0x0010, 0x0010, "PN", "Big^Endian");
        d.head(0x0008, 0x1140, "SQ", 0xFFFFFFFFu).item().us(0x0028, 0x0010, {4}).itemEnd().seqEnd();
        d.head(0x0009, 0x1001, "SL", 8).u32(1).u32(0xFFFFFFFEu);
        d.us(0x0028, 0x0100, {16});
        d.head(0x7FE0, 0x0010, "OW", 4).u16(0x0102).u16(0x8000);
        seeds.push_back(DicomFile(kExplicitBig, d));
    }
    return seeds;
}

// Runs the reader over bytes held in an exact heap copy (AddressSanitizer
// sees any read outside) and checks the call bound and the texts.
void Exercise(const std::vector<unsigned char>& bytes)
{
    ExactBuffer buf(bytes.data(), bytes.size());
    DicomElementParser p;
    auto e = std::make_unique<DicomElementParser::Element>();
    // Filled without a terminator, so that the length check in the loop fails unless Next itself
    // ends the text, also on the call that returns an error.
    std::memset(e->valueText, 'x', sizeof e->valueText);
    Status s = p.Begin(buf.data.get(), buf.size);
    std::size_t calls = 0;
    // A record takes at least 8 bytes, a tag and a length, and one more call reports the end. 800
    // bytes therefore allow 101 calls.
    const std::size_t bound = bytes.size() / 8 + 1;
    // The loop may go one call past the bound, which is enough for the check below to fail instead
    // of a stuck reader running on for good.
    while (s == Status::Element && calls <= bound) {
        s = p.Next(*e);
        ++calls;
        ASSERT_LT(strnlen(e->valueText, sizeof e->valueText), sizeof e->valueText);
    }
    ASSERT_LE(calls, bound) << "size " << bytes.size();
    ASSERT_NE(s, Status::Element);
    // Holds for errors too: wherever the reader gives up, its offset ends at the size of the data.
    ASSERT_EQ(p.Offset(), buf.size);
    // Once ended, it stays ended.
    ASSERT_EQ(p.Next(*e), s);
}

} // namespace

TEST(DicomElementParser, SeedsReadWhole)
{
    for (const DicomBytes& s : Seeds()) {
        const Pass p = ParseAll(s.b);
        EXPECT_EQ(p.status, Status::End) << p.error.toStdString();
    }
}

TEST(DicomElementParser, FuzzCuts)
{
    for (const DicomBytes& seed : Seeds()) {
        const std::size_t n = seed.b.size();
        std::vector<std::size_t> cuts;
        // Every cut in the first 512 bytes, where preamble, marker and meta group stand, starting
        // with an empty buffer. The whole file is not among the cuts.
        for (std::size_t i = 0; i < std::min<std::size_t>(512, n); ++i)
            cuts.push_back(i);
        // Longer seeds get 200 more cuts spread evenly over the rest: with 912 bytes they are 2
        // apart, from 512 to 910.
        for (int k = 0; k < 200 && n > 512; ++k)
            cuts.push_back(512 + (n - 512) * std::size_t(k) / 200);
        for (std::size_t cut : cuts) {
            SCOPED_TRACE(cut);
            Exercise(std::vector<unsigned char>(seed.b.begin(), seed.b.begin() + std::ptrdiff_t(cut)));
            if (HasFatalFailure())
                return;
        }
    }
}

TEST(DicomElementParser, FuzzLengthFields)
{
    for (const DicomBytes& seed : Seeds()) {
        // Each entry is the offset of a length field and its width in bytes, negative when the
        // field is big-endian.
        for (const auto& [at, signedWidth] : seed.lengthFields) {
            const int width = std::abs(signedWidth);
            // Empty, odd, huge and undefined lengths. A 2-byte field takes the low half, so
            // FFFFFFF0 becomes FFF0 there.
            const std::uint32_t values[] = {0, 1, 0xFFFFFFF0u, 0xFFFFFFFFu, 3};
            for (std::uint32_t v : values) {
                SCOPED_TRACE(testing::Message() << "field at " << at << " = " << v);
                std::vector<unsigned char> b = seed.b;
                for (int i = 0; i < width; ++i) {
                    // For a 4-byte big-endian field the shifts run 24, 16, 8, 0, and for a
                    // little-endian one 0, 8, 16, 24.
                    const int shift = signedWidth < 0 ? 8 * (width - 1 - i) : 8 * i;
                    b[at + std::size_t(i)] = std::uint8_t(v >> shift);
                }
                Exercise(b);
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

TEST(DicomElementParser, FuzzMutations)
{
    const std::vector<DicomBytes> seeds = Seeds();
    // The fixed seed gives the same inputs on each run, so the round number in the trace is enough
    // to repeat a failure.
    std::mt19937 rng(20261217);
    for (int round = 0; round < 2000; ++round) {
        std::vector<unsigned char> b = seeds[std::size_t(round) % seeds.size()].b;
        const int changes = 1 + int(rng() % 4);
        for (int c = 0; c < changes; ++c) {
            // Changes start after the 128-byte preamble and the 4 letters of DICM; a hit there
            // would only be refused as NotDicom at once.
            const std::size_t at = 132 + rng() % (b.size() - 132);
            switch (rng() % 3) {
            case 0: b[at] = std::uint8_t(rng()); break;
            case 1: b[at] = 0xFF; break;
            default: b[at] ^= std::uint8_t(1u << (rng() % 8)); break;
            }
        }
        SCOPED_TRACE(round);
        Exercise(b);
        if (HasFatalFailure())
            return;
    }
}

TEST(DicomElementParser, DeepNesting)
{
    // Without the delimiters the data ends inside 300 open sequences. That is Truncated, but the
    // elements before the end must still have been reported.
    for (const bool closed : {true, false}) {
        DicomBytes d = Explicit();
        for (int i = 0; i < 300; ++i)
            d.head(0x0008, 0x1140, "SQ", 0xFFFFFFFFu).item();
        d.el(0x0008, 0x0060, "CS", "CT");
        if (closed)
            for (int i = 0; i < 300; ++i)
                d.itemEnd().seqEnd();
        const DicomBytes f = DicomFile(kExplicitLittle, d);
        Exercise(f.b);
        const Pass p = ParseAll(f.b);
        EXPECT_EQ(p.status, closed ? Status::End : Status::Truncated);
        const Read* deepest = Find(p, 0x0008, 0x0060);
        ASSERT_TRUE(deepest);
        // 300 levels at two each. The element parser follows them all; the nesting limit belongs
        // to the checks made ahead of DCMTK.
        EXPECT_EQ(deepest->depth, 600);
    }
}

namespace {

// levels sequences, each with one item, around a Modality; undefined lengths
// closed by delimiters, or defined lengths throughout.
DicomBytes Nest(DicomBytes d, int levels, bool defined)
{
    if (!defined) {
        for (int i = 0; i < levels; ++i)
            d.head(0x0008, 0x1140, "SQ", 0xFFFFFFFFu).item();
        d.el(0x0008, 0x0060, "CS", "CT");
        for (int i = 0; i < levels; ++i)
            d.itemEnd().seqEnd();
        return d;
    }
    // Defined lengths can only be written from the inside out. The explicit Modality takes 10
    // bytes, so the first level writes item length 10 and sequence length 18 and is 30 bytes long;
    // the next level writes 30 and 38. Copying d and clearing only its bytes keeps the byte order
    // and VR mode.
    DicomBytes inner = d;
    inner.b.clear();
    inner.el(0x0008, 0x0060, "CS", "CT");
    for (int i = 0; i < levels; ++i) {
        DicomBytes outer = d;
        outer.b.clear();
        const std::uint32_t itemLength = std::uint32_t(inner.b.size());
        outer.head(0x0008, 0x1140, "SQ", itemLength + 8).item(itemLength);
        outer.b.insert(outer.b.end(), inner.b.begin(), inner.b.end());
        inner = outer;
    }
    d.b.insert(d.b.end(), inner.b.begin(), inner.b.end());
    return d;
}

// A file of the deflated transfer syntax whose data set is d, deflated raw
// (level 0: in stored blocks, the bytes as they are).
std::vector<unsigned char> Deflated(const DicomBytes& d, int level = 9)
{
    z_stream zs{};
    // Negative window bits make zlib write a raw stream, without its own header and checksum.
    EXPECT_EQ(deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives room for the worst case, so a single call with Z_FINISH must reach the
    // end of the stream. The buffer is cut to the bytes really written afterwards.
    std::vector<unsigned char> out(deflateBound(&zs, uLong(d.b.size())));
    zs.next_in = const_cast<unsigned char*>(d.b.data());
    zs.avail_in = uInt(d.b.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    std::vector<unsigned char> file = DicomFile("1.2.840.10008.1.2.1.99", DicomBytes()).b;
    file.insert(file.end(), out.begin(), out.end());
    return file;
}

struct NestingCase
{
    const char* name;
    std::vector<unsigned char> bytes;
    // True when the nesting must be refused. False does not promise that DCMTK can load the file:
    // the empty one and the damaged, shallow one are here too.
    bool refused;
};

// Files nested to the limit or past it, as this reader can follow them and
// where it cannot (no preamble, a damaged element first, deflated).
std::vector<NestingCase> NestingCases()
{
    // A sound Modality, then an element whose VR ZZ does not exist, so the walk breaks off before
    // it reaches the nest appended after it.
    DicomBytes damaged = Explicit();
    damaged.el(0x0008, 0x0060, "CS", "CT").el(0x0008, 0x0070, "ZZ", "AB");
    return {
        {"eight levels", DicomFile(kExplicitLittle, Nest(Explicit(), 8, false)).b, false},
        {"at the limit", DicomFile(kExplicitLittle, Nest(Explicit(), kMaxDicomNesting, false)).b, false},
        {"one past the limit", DicomFile(kExplicitLittle, Nest(Explicit(), kMaxDicomNesting + 1, false)).b, true},
        {"fifty thousand levels", DicomFile(kExplicitLittle, Nest(Explicit(), 50000, false)).b, true},
        {"defined lengths", DicomFile(kExplicitLittle, Nest(Explicit(), 200, true)).b, true},
        {"implicit", DicomFile(kImplicitLittle, Nest(Implicit(), 200, false)).b, true},
        {"big-endian", DicomFile(kExplicitBig, Nest(Explicit(true), 200, false)).b, true},
        {"damaged, then deep", DicomFile(kExplicitLittle, Nest(damaged, 200, false)).b, true},
        {"damaged, then shallow", DicomFile(kExplicitLittle, Nest(damaged, 3, false)).b, false},
        {"no preamble, deep", Nest(Explicit(), 200, false).b, true},
        {"no preamble, shallow", Nest(Explicit(), 3, false).b, false},
        {"deflated, deep", Deflated(Nest(Explicit(), 50000, false)), true},
        {"deflated, shallow", Deflated(Nest(Explicit(), 8, false)), false},
        {"damaged, then fifty thousand levels", DicomFile(kExplicitLittle, Nest(damaged, 50000, false)).b, true},
        {"no preamble, fifty thousand levels", Nest(Explicit(), 50000, false).b, true},
        {"empty", {}, false},
    };
}

} // namespace

// DCMTK's reader recurses once a level without a limit: a file nested deeper
// than any real object is refused before it gets there, also where this
// reader cannot follow the file (no preamble, a damaged element first).
TEST(DicomElementParser, NestingHazard)
{
    for (const NestingCase& c : NestingCases()) {
        ExactBuffer buf(c.bytes.data(), c.bytes.size());
        // An empty string means no objection; otherwise the text starts with the name passed in.
        const QString why = DicomNestingHazard(buf.data.get(), buf.size, QStringLiteral("deep.dcm"));
        EXPECT_EQ(!why.isEmpty(), c.refused) << c.name << ": " << why.toStdString();
        if (c.refused) {
            EXPECT_TRUE(why.startsWith(QStringLiteral("deep.dcm: "))) << c.name << ": " << why.toStdString();
        }
    }
}

// The reader's one load of a file reads its elements' headers once and
// hands DCMTK only what the nesting check accounts for: where the check can
// follow the file it refuses what nests too deep; where it cannot, it
// watches the bytes DCMTK reads and stops DCMTK before it nests too deep.
// Either way such a file is never loaded, and nothing recurses past the
// limit (fifty thousand levels overflow DCMTK's stack).
TEST(DicomElementParser, LoadStopsNestingWhereverItStands)
{
    QTemporaryDir dir;
    for (const NestingCase& c : NestingCases()) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("deep.dcm"));
        {
            // The inner scope closes the file, and so writes it out, before the load opens it.
            // Truncate matters because each case uses the same path again.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(reinterpret_cast<const char*>(c.bytes.data()), qint64(c.bytes.size()));
        }
        DcmFileFormat ff;
        QString hazard;
        const OFCondition status = LoadDicomFile(ff, QFile::encodeName(path).toStdString(), 4096, nullptr, &hazard);
        if (c.refused) {
            EXPECT_TRUE(status.bad());
            // DCMTK stops at the damaged element or the guard stops it in the nest.
            if (!std::strstr(c.name, "damaged")) {
                EXPECT_TRUE(hazard.contains(QStringLiteral("deep.dcm"))) << hazard.toStdString();
            }
        } else {
            // The status is left unchecked, since some of the files that are not refused cannot be
            // loaded for other reasons.
            EXPECT_TRUE(hazard.isEmpty()) << hazard.toStdString();
        }
    }
}

// The guard over what DCMTK reads past the walk: item tags count across the
// border of two reads; a long run of zeros is no element, and a short one
// is; bytes read again after a putback do not count twice.
TEST(DicomElementParser, ReadGuardCountsWhatDcmtkReads)
{
    DicomNestingWalk walk;  // nothing followed: the guard watches from byte 0
    {
        DicomReadGuard guard(walk, QStringLiteral("f.dcm"));
        // The item tag (FFFE,E000) as it stands in little-endian data.
        const unsigned char item[4] = {0xFE, 0xFF, 0x00, 0xE0};
        std::uint64_t at = 0;
        bool passed = true;
        // Feeds up to one item tag more than the limit allows and stops at the first refusal.
        for (int i = 0; i <= kMaxDicomNesting && passed; ++i) {
            // Each tag split over two reads, and read once more after a putback.
            passed = guard.Pass(at, item, 1) && guard.Pass(at + 1, item + 1, 3) && guard.Pass(at, item, 4);
            at += 4;
        }
        EXPECT_FALSE(passed);
        EXPECT_TRUE(guard.Hazard().startsWith(QStringLiteral("f.dcm: "))) << guard.Hazard().toStdString();
    }
    {
        DicomReadGuard guard(walk, QStringLiteral("f.dcm"));
        const std::vector<unsigned char> zeros(4096, 0);
        std::uint64_t at = 0;
        // Stops while the run is still below kZeroRun: the last block added starts more than one
        // block before the limit.
        while (at < DicomReadGuard::kZeroRun - zeros.size() && guard.Pass(at, zeros.data(), zeros.size()))
            at += zeros.size();
        EXPECT_TRUE(guard.Damage().isEmpty()) << "a run shorter than the limit";
        // A Modality header, CS of length 2, which breaks the run so that the zeros after it are
        // counted afresh.
        const unsigned char tag[8] = {0x08, 0x00, 0x60, 0x00, 'C', 'S', 2, 0};
        EXPECT_TRUE(guard.Pass(at, tag, 8));
        at += 8;
        // Ends only when the guard refuses a block, which must happen once the new run is long
        // enough.
        while (guard.Pass(at, zeros.data(), zeros.size()))
            at += zeros.size();
        // Zeros are reported as damage and not as a nesting hazard; the two texts are kept apart.
        EXPECT_TRUE(guard.Damage().contains(QStringLiteral("f.dcm"))) << guard.Damage().toStdString();
        EXPECT_TRUE(guard.Hazard().isEmpty());
    }
}

// A deflated data set holding 64 KiB and more of zeros as a value (black
// pixels), deflated in stored blocks: the deflated bytes hold the zeros as
// they are, yet the data set is sound and is read whole. Zeros where its
// elements should stand, once inflated, are still no data set.
TEST(DicomElementParser, DeflatedZerosCountAsTheDataSetReadsThem)
{
    // 512 rows of 256 columns at 2 bytes each, 262144 bytes.
    const std::uint32_t pixelBytes = 256 * 1024;
    DicomBytes image = Explicit();
    image.el(0x0008, 0x0060, "CS", "CT")
        .us(0x0028, 0x0002, {1})
        .us(0x0028, 0x0010, {512})
        .us(0x0028, 0x0011, {256})
        .us(0x0028, 0x0100, {16})
        .us(0x0028, 0x0101, {16})
        .us(0x0028, 0x0102, {15})
        .us(0x0028, 0x0103, {0})
        .head(0x7FE0, 0x0010, "OW", pixelBytes);
    // The header already declares pixelBytes, so the zeros appended here are its value.
    image.b.resize(image.b.size() + pixelBytes, 0);
    DicomBytes zeros = Explicit();
    zeros.el(0x0008, 0x0060, "CS", "CT");
    // These zeros belong to no value: they stand where the next element's tag should be, and there
    // are four times as many as the guard lets pass.
    zeros.b.resize(zeros.b.size() + 4 * DicomReadGuard::kZeroRun, 0);
    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
        bool read;
    };
    const Case cases[] = {
        {"zero pixels in stored blocks", Deflated(image, 0), true},
        {"zero pixels, compressed", Deflated(image, 9), true},
        {"zeros for elements in stored blocks", Deflated(zeros, 0), false},
        {"zeros for elements, compressed", Deflated(zeros, 9), false},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("deflated.dcm"));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(reinterpret_cast<const char*>(c.bytes.data()), qint64(c.bytes.size()));
        }
        DcmFileFormat ff;
        QString hazard;
        const OFCondition status = LoadDicomFile(ff, QFile::encodeName(path).toStdString(), 4096, nullptr, &hazard);
        // Holds for the refused cases too: their failure arrives through the status and its text.
        EXPECT_TRUE(hazard.isEmpty()) << hazard.toStdString();
        if (c.read) {
            EXPECT_TRUE(status.good()) << status.text();
            const Uint16* pixels = nullptr;
            unsigned long count = 0;
            // The pointer leads into the data set that ff owns, so ff must stay alive while it is
            // used. The count is in 16-bit values, 131072, half the number of bytes.
            ASSERT_TRUE(ff.getDataset()->findAndGetUint16Array(DCM_PixelData, pixels, &count).good());
            EXPECT_EQ(count, pixelBytes / 2);
        } else {
            EXPECT_TRUE(status.bad());
            EXPECT_TRUE(std::strstr(status.text(), "only zeros")) << status.text();
        }
    }
}

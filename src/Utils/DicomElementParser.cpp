/*
 * Walks the bytes of a DICOM file element by element without DCMTK, and uses that walk to bound
 * how deep the file's sequences nest before another reader takes it. Begin checks the preamble,
 * then each Next returns one header and keeps the open sequences and items on a frame stack, until
 * a status other than Element ends the walk. Over plain memory Next can also render values, note
 * the image attributes and find the pixel range; over a Source it follows the structure alone.
 * WalkDicomNesting drives that second form, and the hazard functions and DicomReadGuard count item
 * tags in bytes the walk could not follow. The last functions list a folder's DICOM files in
 * numeric order and look up a decompressor program.
 */
#include "Utils/DicomElementParser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DicomDictionaryTable.h"

namespace {

// The group fills the upper half, so (0028,0100) becomes 0x00280100 and numeric order is DICOM's
// tag order. It is constexpr because TakeImageAttribute uses it in case labels.
constexpr std::uint32_t Tag(std::uint16_t g, std::uint16_t e)
{
    return (std::uint32_t(g) << 16) | e;
}

// Built from single bytes, so neither the alignment of p nor the host's byte order matters. The
// caller must have checked that two bytes are there.
std::uint16_t Read16(const unsigned char* p, bool big)
{
    return big ? std::uint16_t((p[0] << 8) | p[1]) : std::uint16_t(p[0] | (p[1] << 8));
}

std::uint32_t Read32(const unsigned char* p, bool big)
{
    return big ? (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3]
               : std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16)
            | (std::uint32_t(p[3]) << 24);
}

constexpr std::uint32_t kTransferSyntaxTag = Tag(0x0002, 0x0010);
constexpr std::uint32_t kPixelDataTag = Tag(0x7FE0, 0x0010);

// Lower-case letters give -1 as well, and TagIndex drops a row with any such digit.
int Hex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Tag number -> row of the compiled-in dictionary, built once.
struct TagIndex
{
    // Sorted by tag, then by row number; find relies on that order for its binary search.
    std::vector<std::pair<std::uint32_t, int>> rows;
    TagIndex()
    {
        rows.reserve(std::size_t(kDicomDictionaryRowCount));
        for (int i = 0; i < kDicomDictionaryRowCount; ++i) {
            const char* t = kDicomDictionaryRows[i].tag;
            if (std::strlen(t) != 11)
                continue;
            std::uint32_t v = 0;
            bool ok = true;
            // The eight digit places of a tag written like (0028,0010), skipping the brackets and
            // the comma; that text yields 0x00280010.
            for (int k : {1, 2, 3, 4, 6, 7, 8, 9}) {
                const int h = Hex(t[k]);
                ok = ok && h >= 0;
                // A bad digit goes in as 0 just to keep the shift defined; ok is already false, so
                // the value is thrown away.
                v = (v << 4) | std::uint32_t(h < 0 ? 0 : h);
            }
            if (ok)
                rows.emplace_back(v, i);
        }
        // Pairs with equal tags fall in row order, so the earliest row of a repeated tag is the
        // one find returns.
        std::sort(rows.begin(), rows.end());
    }
    const DicomDictionaryRow* find(std::uint32_t tag) const
    {
        // Row numbers start at 0, so -1 sorts before all of them and the search lands on the first
        // entry of the tag.
        const auto it = std::lower_bound(rows.begin(), rows.end(), std::make_pair(tag, -1));
        if (it == rows.end() || it->first != tag)
            return nullptr;
        return &kDicomDictionaryRows[it->second];
    }
};

const TagIndex& Index()
{
    // Built on the first lookup. C++ makes the set-up of a local static thread-safe, which matters
    // because walks run on several loading threads at once.
    static const TagIndex index;
    return index;
}

// VRs of the current standard; the second column marks the long form
// (two reserved bytes and a four-byte length).
struct VrInfo
{
    // Two letters and the closing NUL, which is why Next can copy three bytes and have a
    // terminated text.
    char code[3];
    bool longForm;
};
constexpr VrInfo kVrs[] = {
    {"AE", false}, {"AS", false}, {"AT", false}, {"CS", false}, {"DA", false}, {"DS", false},
    {"DT", false}, {"FD", false}, {"FL", false}, {"IS", false}, {"LO", false}, {"LT", false},
    {"OB", true},  {"OD", true},  {"OF", true},  {"OL", true},  {"OV", true},  {"OW", true},
    {"PN", false}, {"SH", false}, {"SL", false}, {"SQ", true},  {"SS", false}, {"ST", false},
    {"SV", true},  {"TM", false}, {"UC", true},  {"UI", false}, {"UL", false}, {"UN", true},
    {"UR", true},  {"US", false}, {"UT", true},  {"UV", true},
};

// Null for a pair of letters that is not in the table; Next takes that as damage, since the length
// field cannot be placed without knowing the form.
const VrInfo* FindVr(char a, char b)
{
    for (const VrInfo& v : kVrs)
        if (v.code[0] == a && v.code[1] == b)
            return &v;
    return nullptr;
}

bool Is(const char* vr, const char* code)
{
    return vr[0] == code[0] && vr[1] == code[1];
}

bool IsAnyOf(const char* vr, std::initializer_list<const char*> codes)
{
    for (const char* c : codes)
        if (Is(vr, c))
            return true;
    return false;
}

// Blank and the control characters from tab to carriage return, whatever the locale.
bool IsSpace(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Appends to a NUL-terminated text of kValueSize bytes, cutting what does not fit.
void Append(char* text, std::size_t& used, const char* add, std::size_t n)
{
    // One byte stays reserved for the NUL. As used never passes kValueSize - 1, the subtraction
    // cannot wrap.
    const std::size_t room = DicomElementParser::kValueSize - 1 - used;
    n = std::min(n, room);
    std::memcpy(text + used, add, n);
    used += n;
    text[used] = '\0';
}

void SetText(char* text, const QByteArray& value)
{
    std::size_t used = 0;
    text[0] = '\0';
    Append(text, used, value.constData(), std::size_t(value.size()));
}

// Byte i of the result has weight 8 * i bits, so big-endian input is read from its far end: i = 0
// takes p[7].
std::uint64_t U64(const unsigned char* p, bool big)
{
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= std::uint64_t(p[big ? 7 - i : i]) << (8 * i);
    return v;
}

// Lowest and highest of count 16-bit samples, masked to the stored bits and
// sign-extended when signed. The loop runs on 16-bit keys in signed order
// (unsigned values offset by 32768), eight to a vector register.
template <bool Big>
void MinMax16(const unsigned char* p, std::size_t count, std::uint16_t mask, std::uint16_t signBit, bool isSigned,
              std::int32_t& lo, std::int32_t& hi)
{
    const std::uint16_t flip = isSigned ? signBit : 0x8000;
    const std::uint16_t back = isSigned ? signBit : 0;
    // Start values that the first sample replaces. The result means nothing for a count of 0,
    // which ScanPixels turns away beforehand.
    std::int16_t mn = INT16_MAX, mx = INT16_MIN;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint16_t w;
        // Pixel data may start at an odd address, so the sample is copied out rather than read
        // through a 16-bit pointer. Swapping for Big alone presumes a little-endian host.
        std::memcpy(&w, p + 2 * i, 2);
        if (Big)
            w = std::uint16_t((w >> 8) | (w << 8));
        // Signed with 12 bits stored: 0x0FFF ^ 0x0800 is 0x07FF, less 0x0800 gives -1. Unsigned: 0
        // ^ 0x8000 is the key -32768, and 65535 becomes 32767, so signed comparison keeps the
        // unsigned order.
        const std::int16_t k = std::int16_t(std::uint16_t(((w & mask) ^ flip) - back));
        mn = std::min(mn, k);
        mx = std::max(mx, k);
    }
    // Takes the unsigned keys back to sample values: -32768 + 32768 is 0. Signed keys are the
    // values already.
    const std::int32_t offset = isSigned ? 0 : 32768;
    lo = mn + offset;
    hi = mx + offset;
}

} // namespace

// Values are padded to an even length with a blank or a NUL: the 19 characters of
// 1.2.840.10008.1.2.1 take up 20 bytes. Without the cut the transfer syntax comparisons in Next
// would fail. Leading blanks stay.
QByteArray DicomElementParser::TrimmedValue(const unsigned char* bytes, std::size_t size)
{
    std::size_t n = size;
    while (n > 0 && (bytes[n - 1] == ' ' || bytes[n - 1] == '\0'))
        --n;
    return QByteArray(reinterpret_cast<const char*>(bytes), int(n));
}

QString DicomElementParser::FormatTag(std::uint16_t group, std::uint16_t element)
{
    char text[16];
    std::snprintf(text, sizeof text, "(%04X,%04X)", unsigned(group), unsigned(element));
    return QString::fromLatin1(text);
}

// Gives an empty text, not null, for an unknown tag. Item tags and private creators are answered
// first, without a dictionary lookup.
const char* DicomElementParser::ElementName(std::uint16_t group, std::uint16_t element)
{
    if (group == 0xFFFE) {
        if (element == 0xE000)
            return "Item";
        if (element == 0xE00D)
            return "Item Delimitation Item";
        if (element == 0xE0DD)
            return "Sequence Delimitation Item";
    }
    if ((group & 1) && element <= 0x00FF)
        return "Private Creator";
    const DicomDictionaryRow* row = Index().find(Tag(group, element));
    return row ? row->name : "";
}

// Supplies the VR that implicit files do not carry. Private and unknown elements become UN, and
// Next enters a UN of undefined length as a sequence.
const char* DicomElementParser::DictionaryVr(std::uint16_t group, std::uint16_t element)
{
    if (group & 1)
        return "UN";
    const DicomDictionaryRow* row = Index().find(Tag(group, element));
    return row ? row->vr : "UN";
}

// Returns Element to say that Next may be called; no element has been read yet. Pixel attributes
// and rescale are cleared too, so nothing of an earlier file reaches ScanPixels.
DicomElementParser::Status DicomElementParser::Begin(const unsigned char* data, std::size_t size)
{
    // Elements begin at byte 132, after the 128 bytes of preamble and the four of the magic. They
    // begin with the meta group, hence the true.
    Restart(data, size, 132, true);
    m_transferSyntax.clear();
    m_implicit = m_bigEndian = m_encapsulatedSyntax = false;
    m_bitsAllocated = m_bitsStored = m_pixelRepresentation = 0;
    // Slope 1 and intercept 0 leave pixel values as they are when the file names no rescale.
    m_slope = 1.0;
    m_intercept = 0.0;
    if (!data || size < 132 || std::memcmp(data + 128, "DICM", 4) != 0)
        return Fail(Status::NotDicom, tr("The file is not DICOM: there is no \"DICM\" at byte 128."));
    return Status::Element;
}

DicomElementParser::Status DicomElementParser::Begin(Source& source, std::size_t size)
{
    Restart(nullptr, 0, 132, true);
    // Set after Restart, which clears both the source and the size.
    m_source = &source;
    m_size = size;
    // TakeValue and ScanPixels read through m_data, which is null over a source, so both must stay
    // off here.
    m_structureOnly = true;
    m_scanPixels = false;
    m_transferSyntax.clear();
    m_implicit = m_bigEndian = m_encapsulatedSyntax = false;
    const unsigned char* magic = size >= 132 ? Peek(128, 4) : nullptr;
    if (!magic || std::memcmp(magic, "DICM", 4) != 0)
        return Fail(Status::NotDicom, tr("The file is not DICOM: there is no \"DICM\" at byte 128."));
    return Status::Element;
}

// Over memory the range is not checked: the caller keeps at + n within m_size. A source may answer
// null, which callers must test for.
const unsigned char* DicomElementParser::Peek(std::uint64_t at, std::size_t n)
{
    if (m_source)
        return m_source->Bytes(at, n);
    return m_data + at;
}

// Puts the walk at offset with no open frames and no error, and detaches any source. Null data
// counts as size 0, so no offset lies inside it.
void DicomElementParser::Restart(const unsigned char* data, std::size_t size, std::uint64_t offset,
                                 bool metaGroup)
{
    m_data = data;
    m_source = nullptr;
    m_size = data ? size : 0;
    m_offset = offset;
    m_metaGroup = metaGroup;
    m_frames.clear();
    m_status = Status::Element;
    m_error.clear();
}

// Makes the failure final, as Next returns any status but Element unchanged. Offset and frames are
// lost here, so a caller that wants the place of the failure notes it before calling Next, as
// WalkDicomNesting does.
DicomElementParser::Status DicomElementParser::Fail(Status status, const QString& why)
{
    m_status = status;
    m_error = why;
    m_offset = m_size;
    m_frames.clear();
    return status;
}

// Reads straight from m_data, so it serves only walks over memory, and only inside a value whose
// length Next has checked.
std::uint16_t DicomElementParser::U16(std::uint64_t at, bool big) const
{
    const unsigned char* p = m_data + at;
    return big ? std::uint16_t((p[0] << 8) | p[1]) : std::uint16_t(p[0] | (p[1] << 8));
}

std::uint32_t DicomElementParser::U32(std::uint64_t at, bool big) const
{
    const unsigned char* p = m_data + at;
    return big ? (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3]
               : std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16)
            | (std::uint32_t(p[3]) << 24);
}

// The end of the innermost enclosing value of defined length, or of the
// data. Each frame keeps its own, so the cost does not grow with the depth.
std::uint64_t DicomElementParser::Limit() const
{
    // A frame's end may be kOpenEnd, but its limit is a real offset: its own end, or the one taken
    // over from the enclosing frame.
    return m_frames.empty() ? m_size : m_frames.back().limit;
}

// Gives one element, item or delimiter a call. Sequences and items are entered: the offset moves
// just past their header and a frame is pushed. Plain values and pixel fragments are stepped over
// whole. After any other status than Element, e may be partly filled.
DicomElementParser::Status DicomElementParser::Next(Element& e)
{
    if (m_status != Status::Element)
        return m_status;
    e.valueText[0] = '\0';
    e.valueCount = 0;
    e.pixelsScanned = false;
    e.kind = Kind::Value;

    // Values of defined length that end here close without a delimiter.
    while (!m_frames.empty() && m_frames.back().end != kOpenEnd && m_offset >= m_frames.back().end)
        m_frames.pop_back();
    if (m_offset >= m_size) {
        // Frames of defined length ending here were popped above, so the one left on top has an
        // undefined length and its delimiter never came.
        if (!m_frames.empty())
            return Fail(Status::Truncated, tr("The file ends inside a sequence."));
        m_status = Status::End;
        m_offset = m_size;
        return m_status;
    }
    std::uint64_t o = m_offset;
    const std::uint64_t limit = Limit();
    // Eight bytes are the shortest header. The order of the tests matters: with limit below o the
    // unsigned difference would wrap to a huge number.
    if (limit < o || limit - o < 8)
        return Fail(Status::Truncated,
                    tr("An element at byte %1 runs past the end of the data or of its item.").arg(o));

    // The element's header: tag, VR and length, twelve bytes at most.
    const unsigned char* h = Peek(o, std::size_t(std::min<std::uint64_t>(12, limit - o)));
    if (!h)
        return Fail(Status::Truncated, tr("The file cannot be read at byte %1.").arg(o));
    // The meta group is explicit little-endian in every file, so its group number is read that
    // way. The first header of another group switches, once, to the transfer syntax named by then;
    // with none named the rest is read as explicit little-endian.
    if (m_metaGroup && (h[0] | (h[1] << 8)) != 0x0002) {
        m_metaGroup = false;
        const QByteArray& ts = m_transferSyntax;
        // All that follows the meta group is compressed, so its headers cannot be read. The offset
        // noted before this call is where inflating has to start.
        if (ts == "1.2.840.10008.1.2.1.99" || ts == "1.2.840.10008.1.2.4.95")
            return Fail(Status::Deflated, tr("The file is deflated (%1), which this reader does not inflate.")
                                              .arg(QString::fromLatin1(ts)));
        m_implicit = ts == "1.2.840.10008.1.2";
        m_bigEndian = ts == "1.2.840.10008.1.2.2";
        // Any other named syntax counts as one with compressed pixels, so ScanPixels leaves its
        // pixel data alone even when that has a defined length.
        m_encapsulatedSyntax = !ts.isEmpty() && !m_implicit && !m_bigEndian && ts != "1.2.840.10008.1.2.1";
    }
    bool implicit = false, big = false;
    if (!m_metaGroup) {
        // Inside a UN sequence of undefined length the file's own syntax is suspended; big stays
        // false there even in a big-endian file.
        if (!m_frames.empty() && m_frames.back().implicitLittle) {
            implicit = true;
        } else {
            implicit = m_implicit;
            big = m_bigEndian;
        }
    }
    e.group = Read16(h, big);
    e.element = Read16(h + 2, big);
    e.depth = int(m_frames.size());
    e.metaGroup = m_metaGroup;
    e.vrMode = implicit ? 2 : 1;
    e.byteOrder = big ? 2 : 1;
    const std::uint32_t tag = Tag(e.group, e.element);

    // Item tags carry no VR in any syntax, just a four-byte length, so they are dealt with before
    // the VR is looked at.
    if (e.group == 0xFFFE) {
        const std::uint32_t len = Read32(h + 4, big);
        o += 8;
        // DL is not among kVrs; it marks items and delimiters, which have no VR.
        std::memcpy(e.vr, "DL", 3);
        e.length = len;
        e.valueOffset = o;
        e.valueCount = 1;
        const bool inherit = !m_frames.empty() && m_frames.back().implicitLittle;
        switch (e.element) {
        case 0xE000:
            // An item may stand directly in a sequence or in encapsulated pixel data, not at the
            // top level and not straight inside another item.
            if (m_frames.empty() || m_frames.back().type == Frame::Item)
                return Fail(Status::Damaged, tr("An item at byte %1 stands outside a sequence.").arg(m_offset));
            if (len != kUndefinedLength && len > limit - o)
                return Fail(Status::Truncated, tr("The item at byte %1 runs past the end of the data or of "
                                                  "its sequence.").arg(m_offset));
            if (m_frames.back().type == Frame::Encapsulated) {
                if (len == kUndefinedLength)
                    return Fail(Status::Damaged, tr("A pixel data fragment at byte %1 has no length.").arg(m_offset));
                e.kind = Kind::Fragment;
                o += len;  // compressed bytes, never elements
            } else {
                e.kind = Kind::Item;
                // An item of undefined length takes over the enclosing limit; one of defined
                // length ends at its own. The length test above keeps that inside the parent, so
                // limits can only shrink inward.
                m_frames.push_back({Frame::Item, len == kUndefinedLength ? kOpenEnd : o + len,
                                     len == kUndefinedLength ? limit : o + len, inherit});
            }
            break;
        case 0xE00D:
            // The item's length plays no part: a delimiter also closes an item of defined length.
            if (m_frames.empty() || m_frames.back().type != Frame::Item)
                return Fail(Status::Damaged, tr("An item delimiter at byte %1 stands outside an item.").arg(m_offset));
            e.kind = Kind::ItemEnd;
            m_frames.pop_back();
            e.depth = int(m_frames.size()); // the depth of the item it closes
            break;
        case 0xE0DD:
            e.kind = Kind::SequenceEnd;
            // A stray delimiter after the data set's last sequence is passed over.
            if (m_frames.empty())
                break;
            // A delimiter can end a sequence or encapsulated pixel data of undefined length. An
            // open item has to be closed first, and a sequence of defined length ends by its
            // length.
            if (m_frames.back().type == Frame::Item || m_frames.back().end != kOpenEnd)
                return Fail(Status::Damaged,
                            tr("A sequence delimiter at byte %1 stands where its sequence cannot end.").arg(m_offset));
            m_frames.pop_back();
            e.depth = int(m_frames.size());
            break;
        default:
            return Fail(Status::Damaged, tr("Unknown item tag %1 at byte %2.")
                                             .arg(FormatTag(e.group, e.element)).arg(m_offset));
        }
        m_offset = o;
        return Status::Element;
    }

    // Directly inside a sequence or encapsulated pixel data only item tags are allowed, and those
    // were handled above.
    if (!m_frames.empty() && m_frames.back().type != Frame::Item)
        return Fail(Status::Damaged, tr("Element %1 at byte %2 stands where an item should.")
                                         .arg(FormatTag(e.group, e.element)).arg(m_offset));

    std::uint32_t len = 0;
    if (implicit) {
        const char* vr = DictionaryVr(e.group, e.element);
        e.vr[0] = vr[0];
        e.vr[1] = vr[1];
        e.vr[2] = '\0';
        len = Read32(h + 4, false);
        o += 8;
    } else {
        const VrInfo* vr = FindVr(char(h[4]), char(h[5]));
        if (!vr)
            return Fail(Status::Damaged, tr("Element %1 at byte %2 has an unknown VR.")
                                             .arg(FormatTag(e.group, e.element)).arg(m_offset));
        std::memcpy(e.vr, vr->code, 3);
        if (vr->longForm) {
            // Only eight bytes were assured so far. The length at h + 8 may be read once twelve
            // are known to lie within the limit.
            if (limit - o < 12)
                return Fail(Status::Truncated, tr("Element %1 at byte %2 runs past the end of the data or of its item.")
                                                   .arg(FormatTag(e.group, e.element)).arg(m_offset));
            len = Read32(h + 8, big);
            o += 12;
        } else {
            len = Read16(h + 6, big);
            o += 8;
        }
    }
    e.length = len;
    e.valueOffset = o;

    if (len == kUndefinedLength) {
        e.valueCount = 1;
        if (Is(e.vr, "SQ")) {
            e.kind = Kind::Sequence;
            // The flag is set only where the content differs from the file's syntax, that is,
            // below a UN sequence. In an implicit file m_implicit already covers it.
            m_frames.push_back({Frame::Sequence, kOpenEnd, limit, implicit && !m_implicit});
        } else if (Is(e.vr, "UN")) {
            // Its items are implicit VR little-endian, whatever the file's syntax.
            e.kind = Kind::Sequence;
            m_frames.push_back({Frame::Sequence, kOpenEnd, limit, true});
        } else if (tag == kPixelDataTag && IsAnyOf(e.vr, {"OB", "OW"})) {
            e.kind = Kind::Encapsulated;
            m_frames.push_back({Frame::Encapsulated, kOpenEnd, limit, implicit && !m_implicit});
        } else {
            return Fail(Status::Damaged, tr("Element %1 at byte %2 has an undefined length its VR cannot have.")
                                             .arg(FormatTag(e.group, e.element)).arg(m_offset));
        }
        m_offset = o;
        return Status::Element;
    }
    // From here on the whole value is known to lie within the data, so TakeValue and ScanPixels do
    // no range checks of their own.
    if (len > limit - o)
        return Fail(Status::Truncated, tr("The value of %1 at byte %2 runs past the end of the data or of its item.")
                                           .arg(FormatTag(e.group, e.element)).arg(m_offset));
    if (Is(e.vr, "SQ")) {
        // A sequence of defined length is entered too. An empty one gets a frame ending at the
        // current offset, which the next call pops at once.
        e.kind = Kind::Sequence;
        e.valueCount = 1;
        m_frames.push_back({Frame::Sequence, o + len, o + len, implicit && !m_implicit});
        m_offset = o;
        return Status::Element;
    }
    if (!m_structureOnly) {
        TakeValue(e, big);
        // Only the top level describes the image itself. The same tags inside a sequence, such as
        // an icon image, must not replace its values.
        if (e.depth == 0 && !e.metaGroup)
            TakeImageAttribute(e, big);
    }
    // Taken in a structure-only walk as well, because the step out of the meta group depends on
    // it.
    if (tag == kTransferSyntaxTag && e.metaGroup) {
        // A UID of 64 characters at most; what lies past a longer value's
        // start never makes it one.
        const std::size_t n = m_source ? std::min<std::size_t>(len, 4096) : len;
        const unsigned char* v = Peek(o, n);
        if (!v)
            return Fail(Status::Truncated, tr("The file cannot be read at byte %1.").arg(o));
        m_transferSyntax = TrimmedValue(v, n);
    }
    // Data sets are in ascending tag order, so the bit depth, sign and rescale of group 0028 have
    // been noted by the time the pixels arrive.
    if (tag == kPixelDataTag && e.depth == 0 && !e.metaGroup && !m_encapsulatedSyntax && m_scanPixels)
        ScanPixels(e, big);
    m_offset = o + len;
    return Status::Element;
}

// Fills valueText and valueCount for display. Of several binary numbers the text shows the last
// one, of character strings the whole value as far as it fits. The value must lie within m_data.
void DicomElementParser::TakeValue(Element& e, bool big)
{
    const unsigned char* v = m_data + e.valueOffset;
    const std::size_t len = e.length;
    char* text = e.valueText;
    std::size_t used = 0;
    text[0] = '\0';
    const char* vr = e.vr;

    if (IsAnyOf(vr, {"OB", "OD", "OF", "OL", "OV", "OW", "UN"})) {
        e.valueCount = 1;
        // Short binary values are listed as signed bytes with at least two digits: 0x05 gives 05
        // and 0xFF gives -01. Longer ones keep an empty text.
        if (len <= 10) {
            for (std::size_t i = 0; i < len; ++i) {
                char b[8];
                const int n = std::snprintf(b, sizeof b, "%.2d ", int(static_cast<signed char>(v[i])));
                Append(text, used, b, std::size_t(n));
            }
        }
        return;
    }
    if (IsAnyOf(vr, {"UT", "UR"})) {
        e.valueCount = 1;
        std::size_t end = 0;
        while (end < len && v[end] != 0)
            ++end;
        std::size_t begin = 0;
        while (begin < end && IsSpace(v[begin]))
            ++begin;
        while (end > begin && IsSpace(v[end - 1]))
            --end;
        for (std::size_t i = begin; i < end && used < kValueSize - 1; ++i) {
            // One question mark for each byte outside ASCII, so a two-byte UTF-8 character shows
            // as two.
            const char c = v[i] >= 0x80 ? '?' : char(v[i]);
            Append(text, used, &c, 1);
        }
        return;
    }
    if (Is(vr, "AT")) {
        // The count is set but the text stays empty: tag values are not rendered.
        e.valueCount = 1;
        return;
    }
    struct Numeric
    {
        const char* code;
        std::size_t width;
    };
    static const Numeric kNumeric[] = {{"US", 2}, {"SS", 2}, {"UL", 4}, {"SL", 4}, {"FL", 4},
                                       {"FD", 8}, {"UV", 8}, {"SV", 8}};
    for (const Numeric& n : kNumeric) {
        if (!Is(vr, n.code))
            continue;
        // Whole values within the length only.
        const std::size_t count = len / n.width;
        e.valueCount = int(std::min<std::size_t>(count, INT_MAX));
        if (count == 0)
            return;
        // Start of the last whole value. For US with a length of 7, count is 3 and this is
        // valueOffset + 4; the odd byte is ignored.
        const std::uint64_t at = e.valueOffset + (count - 1) * n.width;
        QString s;
        if (Is(vr, "US"))
            s = QString::number(U16(at, big));
        else if (Is(vr, "SS"))
            s = QString::number(std::int16_t(U16(at, big)));
        else if (Is(vr, "UL"))
            s = QString::number(U32(at, big));
        else if (Is(vr, "SL"))
            s = QString::number(std::int32_t(U32(at, big)));
        else if (Is(vr, "FL")) {
            const std::uint32_t bits = U32(at, big);
            float f;
            std::memcpy(&f, &bits, 4);
            // Nine significant digits are enough to get the same float back from the text; a
            // double needs the seventeen used below.
            s = QString::number(double(f), 'g', 9);
        } else {
            const std::uint64_t bits = U64(m_data + at, big);
            if (Is(vr, "FD")) {
                double d;
                std::memcpy(&d, &bits, 8);
                s = QString::number(d, 'g', 17);
            } else if (Is(vr, "UV")) {
                s = QString::number(qulonglong(bits));
            } else {
                s = QString::number(qlonglong(bits));
            }
        }
        SetText(text, s.toLatin1());
        return;
    }
    // Character strings: up to the first NUL, kept as they are.
    std::size_t end = 0;
    while (end < len && v[end] != 0)
        ++end;
    Append(text, used, reinterpret_cast<const char*>(v), end);
    e.valueCount = 1;
    // Backslashes separate values, so 0.5\0.5 counts as 2. Other character VRs keep a count of 1
    // whatever they hold.
    if (IsAnyOf(vr, {"DS", "IS", "LO", "UC"}))
        e.valueCount = 1 + int(std::count(v, v + end, '\\'));
}

// Remembers the attributes ScanPixels needs. An integer of the wrong VR or under two bytes leaves
// the member as it was.
void DicomElementParser::TakeImageAttribute(const Element& e, bool big)
{
    const std::uint32_t tag = Tag(e.group, e.element);
    const bool word = e.length >= 2 && IsAnyOf(e.vr, {"US", "SS"});
    // Text that is no single finite number, such as an empty or multi-valued one, gives the
    // fallback, so the rescale then changes nothing.
    const auto real = [&](double fallback) {
        bool ok = false;
        const double d = TrimmedValue(m_data + e.valueOffset, e.length).trimmed().toDouble(&ok);
        return ok && std::isfinite(d) ? d : fallback;
    };
    switch (tag) {
    case Tag(0x0028, 0x0100):
        if (word)
            m_bitsAllocated = U16(e.valueOffset, big);
        break;
    case Tag(0x0028, 0x0101):
        if (word)
            m_bitsStored = U16(e.valueOffset, big);
        break;
    case Tag(0x0028, 0x0103):
        if (word)
            m_pixelRepresentation = U16(e.valueOffset, big);
        break;
    case Tag(0x0028, 0x1052):
        m_intercept = real(0.0);
        break;
    case Tag(0x0028, 0x1053):
        m_slope = real(1.0);
        break;
    default:
        break;
    }
}

// Finds the lowest and highest rescaled value over all samples of the element, frames and colour
// channels together. When it returns early, pixelsScanned stays false and the range is not set.
void DicomElementParser::ScanPixels(Element& e, bool big)
{
    const int bytes = m_bitsAllocated / 8;
    // Zero and packed sizes such as 1 or 12 bits are left unscanned; what remains is 8, 16 and 32
    // bits.
    if (m_bitsAllocated % 8 != 0 || (bytes != 1 && bytes != 2 && bytes != 4))
        return;
    const std::size_t count = e.length / std::size_t(bytes);
    if (count == 0)
        return;
    // A stored depth that is missing or larger than the allocated one is replaced by the allocated
    // one, so bits is between 1 and 32 and the shifts below are defined.
    const int bits = m_bitsStored > 0 && m_bitsStored <= m_bitsAllocated ? m_bitsStored : m_bitsAllocated;
    const bool sign = m_pixelRepresentation == 1;
    const std::uint64_t mask = bits >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << bits) - 1;
    const std::int64_t signBit = std::int64_t(1) << (bits - 1);
    const unsigned char* p = m_data + e.valueOffset;
    std::int64_t lo = 0, hi = 0;
    const auto value = [&](std::uint64_t raw) {
        const std::int64_t v = std::int64_t(raw & mask);
        // Sign extension from the stored bits: with 12 of them, 0x0FFF is 4095, has bit 0x0800 set
        // and becomes 4095 - 4096 = -1.
        return sign && (v & signBit) ? v - (signBit << 1) : v;
    };
    if (bytes == 2) {
        // The common case, in plain integers the compiler can vectorise.
        std::int32_t mn = 0, mx = 0;
        if (big)
            MinMax16<true>(p, count, std::uint16_t(mask), std::uint16_t(signBit), sign, mn, mx);
        else
            MinMax16<false>(p, count, std::uint16_t(mask), std::uint16_t(signBit), sign, mn, mx);
        lo = mn;
        hi = mx;
    } else {
        lo = INT64_MAX;
        hi = INT64_MIN;
        for (std::size_t i = 0; i < count; ++i) {
            const unsigned char* q = p + std::size_t(bytes) * i;
            const std::uint64_t raw = bytes == 1 ? q[0] : U32(std::uint64_t(q - m_data), big);
            const std::int64_t v = value(raw);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    // The rescale is linear, so the extremes map to the extremes.
    const double a = double(lo) * m_slope + m_intercept;
    const double b = double(hi) * m_slope + m_intercept;
    e.pixelsScanned = true;
    // A negative slope swaps the ends: samples 0 to 100 with slope -1 give a = 0 and b = -100, so
    // both are compared again.
    e.pixelMin = std::min(a, b);
    e.pixelMax = std::max(a, b);
}

namespace {

// Bytes held in memory, as a source.
class MemorySource : public DicomElementParser::Source
{
public:
    MemorySource(const unsigned char* data, std::size_t size) : m_data(data), m_size(size) {}
    const unsigned char* Bytes(std::uint64_t at, std::size_t n) override
    {
        // Comparing n with what is left after at avoids at + n, which could overflow for a large
        // offset.
        return m_data && at <= m_size && n <= m_size - at ? m_data + at : nullptr;
    }

private:
    // Borrowed: the bytes must outlive the source.
    const unsigned char* m_data;
    std::size_t m_size;
};

} // namespace

namespace {

// Item tags (FFFE,E000) in either byte order: no object nests deeper than it
// has items.
std::size_t CountItemTags(const unsigned char* p, std::size_t size)
{
    std::size_t n = 0;
    // Each byte offset is tried, not just even ones, since damaged data may have lost its
    // alignment. Chance matches inside values count too, which can only make the result too high.
    for (std::size_t i = 0; i + 4 <= size; ++i) {
        if (p[i] == 0xFE && p[i + 1] == 0xFF && p[i + 2] == 0x00 && p[i + 3] == 0xE0)
            ++n;
        else if (p[i] == 0xFF && p[i + 1] == 0xFE && p[i + 2] == 0xE0 && p[i + 3] == 0x00)
            ++n;
    }
    return n;
}

// Item tags of a deflated data set, counted as it inflates; stops early once
// past limit. Bytes that do not inflate end the count where DCMTK stops too.
std::size_t CountInflatedItemTags(DicomElementParser::Source& source, std::uint64_t from, std::uint64_t size,
                                  std::size_t limit)
{
    std::size_t count = 0;
    for (const int windowBits : {-MAX_WBITS, MAX_WBITS}) {  // raw, as the standard says; zlib, as some write
        z_stream zs{};
        if (inflateInit2(&zs, windowBits) != Z_OK)
            return 0;
        std::vector<unsigned char> out(1 << 16);
        // The last bytes of one output chunk. Three are enough for a four-byte tag cut by the
        // border, and too few to hold a whole tag, so none is counted twice.
        unsigned char carry[3] = {0, 0, 0};
        std::size_t carried = 0;
        std::uint64_t fed = 0;
        int status = Z_OK;
        count = 0;
        bool inflated = false;
        while (status == Z_OK && count <= limit) {
            if (zs.avail_in == 0 && fed < size) {
                const std::size_t n = std::size_t(std::min<std::uint64_t>(size - fed, 1u << 16));
                const unsigned char* p = source.Bytes(from + fed, n);
                if (!p)
                    break;
                // The cast is for zlib's older interface, which takes a non-const pointer; inflate
                // does not write to its input.
                zs.next_in = const_cast<unsigned char*>(p);
                zs.avail_in = uInt(n);
                fed += n;
            }
            zs.next_out = out.data();
            zs.avail_out = uInt(out.size());
            status = inflate(&zs, Z_NO_FLUSH);
            const std::size_t got = out.size() - zs.avail_out;
            if (got == 0 && (status == Z_BUF_ERROR || zs.avail_in == 0))
                break;
            inflated = inflated || got > 0;
            // Tags across the chunk border count too.
            std::vector<unsigned char> window(carry, carry + carried);
            window.insert(window.end(), out.begin(), out.begin() + std::ptrdiff_t(got));
            count += CountItemTags(window.data(), window.size());
            // Taken from the window, not from the new output alone, so a tag spread over several
            // tiny chunks is still completed.
            carried = std::min<std::size_t>(3, window.size());
            std::memcpy(carry, window.data() + window.size() - carried, carried);
        }
        inflateEnd(&zs);
        // A single byte of output settles the format. The zlib form is tried only when the raw one
        // gave nothing.
        if (inflated)
            return count;
    }
    return count;
}

QString TooDeep(const QString& name)
{
    return QCoreApplication::translate("DicomElementParser",
                                       "%1: its sequences are nested more than %2 levels deep, deeper than any "
                                       "real study; the file is not read.")
        .arg(name)
        .arg(kMaxDicomNesting);
}

} // namespace


DicomNestingWalk WalkDicomNesting(const unsigned char* data, std::size_t size, const QString& name)
{
    MemorySource source(data, data ? size : 0);
    return WalkDicomNesting(source, data ? size : 0, name);
}

// Follows the structure as far as it holds. If the walk is not complete and has no hazard,
// followed is the offset where it stopped and depth the levels open there, from which the callers
// bound the remaining bytes.
DicomNestingWalk WalkDicomNesting(DicomElementParser::Source& source, std::size_t size, const QString& name)
{
    DicomNestingWalk w;
    if (size == 0) {
        w.complete = true;
        return w;
    }
    // A sequence and its item are two levels of the reader.
    const int maxDepth = 2 * kMaxDicomNesting;
    DicomElementParser p;
    DicomElementParser::Element element;  // on the stack: one walk a file, on every loading thread
    DicomElementParser::Element* e = &element;
    DicomElementParser::Status s = p.Begin(source, size);
    if (s == DicomElementParser::Status::NotDicom)
        return w;  // nothing could be followed
    std::uint64_t at = p.Offset();
    bool afterPixels = false;
    while (s == DicomElementParser::Status::Element) {
        // Offset and depth are noted before Next, because a failure in it resets both.
        at = p.Offset();
        w.depth = p.Depth();
        // Eight zero bytes at the top level after the pixel data are taken as padding, not as a
        // damaged element. The bytes from there on count as not followed, and the callers still
        // check them.
        if (afterPixels && w.depth == 0 && size - at >= 8) {
            const unsigned char* next = source.Bytes(at, 8);
            if (next && std::all_of(next, next + 8, [](unsigned char b) { return b == 0; })) {
                w.followed = at;
                w.padding = true;
                return w;
            }
        }
        s = p.Next(*e);
        // Tested after each step, so the walk stops at the first level too many and the frame
        // stack stays small whatever the file holds.
        if (p.Depth() > maxDepth) {
            w.hazard = TooDeep(name);
            return w;
        }
        // An element's depth is taken before its own frame is pushed, so encapsulated pixel data
        // passes here too. The padding test then waits for the depth to be 0 again.
        if (s == DicomElementParser::Status::Element && e->depth == 0 && !e->metaGroup && e->group == 0x7FE0
            && e->element == 0x0010)
            afterPixels = true;
    }
    if (s == DicomElementParser::Status::End) {
        w.followed = size;
        w.complete = true;
        return w;
    }
    w.followed = std::min<std::uint64_t>(at, size);
    w.deflated = s == DicomElementParser::Status::Deflated;
    return w;
}

// An empty text means that no nesting beyond the limit is possible. The walk's verdict stands when
// it followed everything; otherwise the remaining bytes are judged by the item tags in them.
QString DicomNestingHazard(const unsigned char* data, std::size_t size, const QString& name)
{
    const DicomNestingWalk w = WalkDicomNesting(data, size, name);
    if (!w.hazard.isEmpty() || w.complete)
        return w.hazard;
    const std::size_t at = std::size_t(w.followed);
    if (w.deflated) {
        MemorySource source(data, size);
        return DicomDeflatedHazard(source, size, w, name);
    }
    // What the walk could not follow (damaged, not DICOM, padded) is bounded
    // by the items its bytes can hold, as DCMTK reads them all.
    const std::size_t items = CountItemTags(data + at, size - at);
    // Two reader levels make one nesting level, and each remaining tag could open one more: 6 open
    // levels and 10 tags can reach 3 + 10 = 13.
    if (std::size_t(w.depth / 2) + items > std::size_t(kMaxDicomNesting))
        return TooDeep(name);
    return {};
}

QString DicomDeflatedHazard(DicomElementParser::Source& source, std::size_t size, const DicomNestingWalk& walk,
                            const QString& name)
{
    const std::size_t limit = std::size_t(kMaxDicomNesting);
    // The count breaks off soon after the limit, so it is good for this comparison but is no
    // total. The first test keeps the subtraction from wrapping.
    if (walk.followed < size && CountInflatedItemTags(source, walk.followed, size - walk.followed, limit) > limit)
        return TooDeep(name);
    return {};
}

// After a complete walk m_from is the largest offset, so Pass takes all reads as already checked.
// Otherwise counting resumes where the walk stopped, with its open levels. As m_seen is set from
// m_from, m_from must be declared first.
DicomReadGuard::DicomReadGuard(const DicomNestingWalk& walk, const QString& name)
    : m_name(name), m_from(walk.complete ? ~std::uint64_t(0) : walk.followed), m_seen(m_from),
      m_levels(std::size_t(walk.depth / 2))
{
    if (!walk.hazard.isEmpty())
        m_hazard = walk.hazard;
}

// Judges the bytes of one read at file offset at, before they are used. False means the reading
// must end; once a hazard or damage is noted, each later call returns false too.
bool DicomReadGuard::Pass(std::uint64_t at, const unsigned char* p, std::size_t n)
{
    if (!m_hazard.isEmpty() || !m_damage.isEmpty())
        return false;
    const std::uint64_t end = at + n;
    if (end <= m_seen)
        return true;  // accounted for by the walk, or read again after a putback
    // A read that begins in bytes already counted is judged from m_seen on, so no tag or zero is
    // counted twice.
    const std::uint64_t from = std::max(at, m_seen);
    if (from != m_seen) {
        // Bytes between were passed over unread.
        m_tailSize = 0;
        m_zeros = 0;
    }
    const unsigned char* q = p + (from - at);
    const std::size_t k = std::size_t(end - from);
    // Tags across the border of two reads.
    unsigned char border[6];
    // At most three old and three new bytes, for a tag such as FE FF at the end of one read and 00
    // E0 at the start of the next. Neither half can hold a whole tag, so the two counts below do
    // not overlap.
    std::memcpy(border, m_tail, m_tailSize);
    const std::size_t head = std::min<std::size_t>(k, 3);
    std::memcpy(border + m_tailSize, q, head);
    // Levels are added and never taken off when an item ends, so this is an upper bound on the
    // depth, not the depth itself.
    m_levels += CountItemTags(border, m_tailSize + head) + CountItemTags(q, k);
    if (m_levels > std::size_t(kMaxDicomNesting)) {
        m_hazard = TooDeep(m_name);
        return false;
    }
    // The longest run of zeros so far, through this read.
    for (std::size_t i = 0; i < k && !m_inflating; ++i) {
        // Reached only while m_inflating is not set; zeros in compressed bytes say nothing about
        // elements, and PassInflated keeps the run then.
        if (q[i] != 0) {
            m_zeros = 0;
            continue;
        }
        if (++m_zeros >= kZeroRun) {
            // The place reported is the start of the run, which may lie in an earlier read: with
            // from 1000, i = 9 and a run of 10 it is 1000.
            m_damage = QCoreApplication::translate("DicomElementParser",
                                                   "%1: from byte %2 on it holds only zeros where DICOM elements "
                                                   "should stand; it is damaged or no DICOM file, and is not read.")
                           .arg(m_name)
                           .arg(from + i + 1 - m_zeros);
            return false;
        }
    }
    // The last bytes, for a tag that the next read completes.
    unsigned char last[6];
    const std::size_t kept = std::min<std::size_t>(3, m_tailSize + k);
    if (k >= 3) {
        std::memcpy(m_tail, q + k - 3, 3);
    } else {
        std::memcpy(last, m_tail, m_tailSize);
        std::memcpy(last + m_tailSize, q, k);
        // A read of one or two bytes is joined to the old tail and the last three are kept: a tail
        // of 3 and a read of 2 drop the two oldest.
        std::memcpy(m_tail, last + m_tailSize + k - kept, kept);
    }
    m_tailSize = kept;
    m_seen = end;
    return true;
}

// Looks for the zero run in the inflated stream, whose offsets are counted apart in
// m_inflatedSeen. Item tags are not counted here; DicomDeflatedHazard does that.
bool DicomReadGuard::PassInflated(std::uint64_t at, const unsigned char* p, std::size_t n)
{
    if (!m_hazard.isEmpty() || !m_damage.isEmpty())
        return false;
    const std::uint64_t end = at + n;
    if (end <= m_inflatedSeen)
        return true;  // read again after a putback
    // An element's header is read in pieces of at most eight bytes (tag,
    // representation, length); a longer read is a value.
    constexpr std::size_t kLongestHeaderRead = 8;
    // A value may well be all zeros, so it ends the run instead of adding to it.
    if (n > kLongestHeaderRead) {
        m_zeros = 0;
        m_inflatedSeen = end;
        return true;
    }
    const std::uint64_t from = std::max(at, m_inflatedSeen);
    for (std::uint64_t i = from; i < end; ++i) {
        if (p[i - at] != 0) {
            m_zeros = 0;
            continue;
        }
        if (++m_zeros >= kZeroRun) {
            m_damage = QCoreApplication::translate("DicomElementParser",
                                                   "%1: from byte %2 of its inflated data on it holds only zeros "
                                                   "where DICOM elements should stand; it is damaged or no DICOM "
                                                   "file, and is not read.")
                           .arg(m_name)
                           .arg(i + 1 - m_zeros);
            return false;
        }
    }
    m_inflatedSeen = end;
    return true;
}

QString DicomReadHazard(const QString& path)
{
    return DicomReadHazardNative(QFile::encodeName(path).toStdString());
}

// Gives the reason not to read the file, or an empty text. That is also the answer when it is
// empty or cannot be opened, which is left to the reader to report.
QString DicomReadHazardNative(const std::string& path)
{
    const QString name = QDir::toNativeSeparators(QFile::decodeName(path.c_str()));
    // Plain system calls: when memory runs out, nothing here fails inside a
    // Qt destructor, where it could not be caught.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return {};  // the reader says so itself
    // A FIFO or a device would block the reader for good.
    if (!S_ISREG(st.st_mode))
        return QCoreApplication::translate("DicomElementParser", "%1 is not a regular file; it is not read.")
            .arg(name);
    // The path may have become a FIFO since the stat above; O_NONBLOCK keeps open from waiting on
    // it. The fstat below then checks the file really opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {};
    // Closes the descriptor on every way out, including an exception when memory runs out.
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // The size is taken from the open descriptor. An empty file ends here, as mmap refuses a
    // length of 0.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0)
        return {};
    const std::size_t size = std::size_t(st.st_size);
    if (void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0); map != MAP_FAILED) {
        // Declared after closer, so the mapping goes first. The returned text is built before that
        // and does not point into the mapping.
        struct Unmapper
        {
            void* at;
            std::size_t size;
            ~Unmapper() { ::munmap(at, size); }
        } unmapper{map, size};
        return DicomNestingHazard(static_cast<const unsigned char*>(map), size, name);
    }
    // Where the file cannot be mapped it is read whole into memory instead.
    std::vector<unsigned char> bytes(size);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, bytes.data() + got, size - got, off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        // An error or an early end, as when the file has shrunk. What was read so far is still
        // judged, by its real length got.
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    return DicomNestingHazard(bytes.data(), got, name);
}

namespace {

// The first run of digits in a name, without leading zeros; empty when none.
QString FirstNumber(const QString& name)
{
    int i = 0;
    while (i < name.size() && !name.at(i).isDigit())
        ++i;
    int j = i;
    while (j < name.size() && name.at(j).isDigit())
        ++j;
    // Stops before the last digit, so 000 becomes 0 and not an empty text. IM_0012_3.dcm gives 12.
    while (i + 1 < j && name.at(i) == QLatin1Char('0'))
        ++i;
    return name.mid(i, j - i);
}

} // namespace

// Picks files by suffix alone, in any letter case, and does not look into subfolders. The order is
// that of the first number in each name.
QStringList ListDicomFiles(const QString& folder)
{
    struct Entry
    {
        QString number;
        QString name;
        QString path;
    };
    std::vector<Entry> entries;
    const QFileInfoList infos = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& fi : infos) {
        const QString suffix = fi.suffix().toLower();
        if (suffix != QLatin1String("dcm") && suffix != QLatin1String("dicom"))
            continue;
        entries.push_back({FirstNumber(fi.fileName()), fi.fileName(), fi.filePath()});
    }
    // Numbers of any length compare by their digits, so none overflows.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // Without leading zeros the shorter text is the smaller number: 9 comes before 10. Names
        // without digits have an empty number and come first.
        if (a.number.size() != b.number.size())
            return a.number.size() < b.number.size();
        // With equal lengths the order of the texts is the order of the numbers.
        if (a.number != b.number)
            return a.number < b.number;
        return a.name < b.name;
    });
    QStringList paths;
    for (const Entry& e : entries)
        paths << e.path;
    return paths;
}

// Gives the absolute path of a runnable file, or an empty text. An absolute setting is tested as
// it stands; a bare name is looked up in the folders of pathEnv, and the first match wins.
QString FindDecompressorProgram(const QString& setting, const QByteArray& pathEnv)
{
    const auto runnable = [](const QString& path) {
        const QFileInfo fi(path);
        return fi.isFile() && fi.isExecutable() ? fi.absoluteFilePath() : QString();
    };
    if (setting.isEmpty())
        return {};
    if (QDir::isAbsolutePath(setting))
        return runnable(setting);
    if (setting.contains(QLatin1Char('/')))
        return {};  // relative to the working directory: never
    const QStringList dirs = QString::fromLocal8Bit(pathEnv).split(QLatin1Char(':'));
    for (const QString& dir : dirs) {
        // An empty or relative entry would stand for a place under the working directory, so it is
        // passed over for the same reason as a relative setting.
        if (dir.isEmpty() || !QDir::isAbsolutePath(dir))
            continue;
        const QString found = runnable(QDir(dir).filePath(setting));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

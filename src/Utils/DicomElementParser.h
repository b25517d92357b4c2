#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The built-in DICOM element reader: a cursor over a file held in memory that
// gives one data element a call. It knows the three native transfer syntaxes,
// walks sequences and items of both length kinds, passes over encapsulated
// fragments, and never reads outside the data: every length is checked
// against the bytes left and against its enclosing item. Each call takes at
// least a tag and a length, so n bytes end after at most n / 8 + 1 calls.

// Results of the file passes of the application object.
enum DicomPassResult : int {
    DicomPassOk = 0,
    DicomPassMissing = 1,     // no such file
    DicomPassRefused = 2,     // not DICOM, deflated, truncated or damaged; reason kept
    DicomPassLoadFailed = -2147467259, // E_FAIL: the file could not be read into memory
};

class DicomElementParser
{
    Q_DECLARE_TR_FUNCTIONS(DicomElementParser)
public:
    enum class Status {
        Element,   // an element was read
        End,       // the data set ended where it should
        NotDicom,  // no "DICM" at byte 128
        Deflated,  // a deflated transfer syntax, which this reader does not inflate
        Truncated, // a length runs past the data or its enclosing item
        Damaged,   // an unknown VR or an element where none can stand
    };

    enum class Kind {
        Value,         // an element with its value
        Sequence,      // SQ, or UN of undefined length: its items follow
        Encapsulated,  // Pixel Data of undefined length: fragments follow
        Item,          // (FFFE,E000) opening an item of a sequence
        Fragment,      // (FFFE,E000) holding a fragment of encapsulated pixel data
        ItemEnd,       // (FFFE,E00D)
        SequenceEnd,   // (FFFE,E0DD)
    };

    static constexpr std::uint32_t kUndefinedLength = 0xFFFFFFFFu;
    static constexpr std::size_t kNameSize = 64;
    static constexpr std::size_t kValueSize = 1024;

    struct Element
    {
        std::uint16_t group = 0;
        std::uint16_t element = 0;
        char vr[3] = {};
        Kind kind = Kind::Value;
        std::uint32_t length = 0;      // as read; kUndefinedLength when undefined
        std::uint64_t valueOffset = 0; // offset of the value's first byte
        int depth = 0;                 // 0: the data set itself
        bool metaGroup = false;
        int vrMode = 1;                // 1 explicit, 2 implicit
        int byteOrder = 1;             // 1 little-endian, 2 big-endian
        int valueCount = 0;
        char valueText[kValueSize] = {}; // NUL-terminated, cut to fit
        // Native top-level Pixel Data: the lowest and highest rescaled value.
        bool pixelsScanned = false;
        double pixelMin = 0, pixelMax = 0;
    };

    // Bytes of a file that is not held in memory, asked for as a walk needs
    // them: [at, at + n), valid until the next call, or null when they
    // cannot be read.
    class Source
    {
    public:
        virtual ~Source() = default;
        virtual const unsigned char* Bytes(std::uint64_t at, std::size_t n) = 0;
    };

    // Starts a file: checks the preamble's "DICM" and puts the cursor on the
    // first element of the file meta group. The data must outlive the reading.
    Status Begin(const unsigned char* data, std::size_t size);
    // The same over size bytes of a source: structure only (no value texts,
    // image attributes or pixel range), so that a walk reads the elements'
    // headers and nothing else. The source must outlive the reading.
    Status Begin(Source& source, std::size_t size);
    // Goes on at a top-level offset of the same data (the caller's own loop).
    void Restart(const unsigned char* data, std::size_t size, std::uint64_t offset, bool metaGroup);

    // Reads the next element. Anything but Status::Element ends the pass and
    // puts the cursor on the end of the data, so loops bounded by the size end.
    Status Next(Element& out);

    const unsigned char* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }
    std::uint64_t Offset() const { return m_offset; }
    bool MetaGroup() const { return m_metaGroup; }
    int VrMode() const { return m_implicit ? 2 : 1; }
    int ByteOrder() const { return m_bigEndian ? 2 : 1; }
    // The file's transfer syntax UID without its padding.
    const QByteArray& TransferSyntax() const { return m_transferSyntax; }
    Status LastStatus() const { return m_status; }
    // Sequences and items open around the cursor.
    int Depth() const { return int(m_frames.size()); }
    // Off: top-level Pixel Data is passed over without its value range.
    void SetScanPixels(bool scan) { m_scanPixels = scan; }
    // On: the elements' structure only, without their value texts or the
    // image attributes (the transfer syntax is still taken).
    void SetStructureOnly(bool only) { m_structureOnly = only; }
    // Why the pass ended early; empty after a complete pass.
    QString ErrorText() const { return m_error; }

    // Tag text "(gggg,eeee)".
    static QString FormatTag(std::uint16_t group, std::uint16_t element);
    // The element's name: item and delimiter names, "Private Creator", else
    // the dictionary's, empty when the tag is not in it.
    static const char* ElementName(std::uint16_t group, std::uint16_t element);
    // The dictionary's VR of a tag; "UN" for private and unknown tags.
    static const char* DictionaryVr(std::uint16_t group, std::uint16_t element);
    // A UID or code string without trailing blanks and NULs.
    static QByteArray TrimmedValue(const unsigned char* bytes, std::size_t size);

private:
    struct Frame
    {
        enum Type { Sequence, Item, Encapsulated } type;
        std::uint64_t end;  // one past the last byte; kOpenEnd for undefined lengths
        std::uint64_t limit; // the nearest defined end around it, this one's included
        bool implicitLittle; // content in implicit VR little-endian (UN of undefined length)
    };
    static constexpr std::uint64_t kOpenEnd = ~std::uint64_t(0);

    Status Fail(Status status, const QString& why);
    // n bytes at an offset, from the data or the source; null when unreadable.
    const unsigned char* Peek(std::uint64_t at, std::size_t n);
    std::uint16_t U16(std::uint64_t at, bool big) const;
    std::uint32_t U32(std::uint64_t at, bool big) const;
    std::uint64_t Limit() const;
    void TakeValue(Element& e, bool big);
    void TakeImageAttribute(const Element& e, bool big);
    void ScanPixels(Element& e, bool big);

    const unsigned char* m_data = nullptr;
    Source* m_source = nullptr;
    std::size_t m_size = 0;
    std::uint64_t m_offset = 0;
    bool m_metaGroup = false;
    bool m_implicit = false;
    bool m_bigEndian = false;
    bool m_encapsulatedSyntax = false;
    bool m_scanPixels = true;
    bool m_structureOnly = false;
    QByteArray m_transferSyntax;
    std::vector<Frame> m_frames;
    Status m_status = Status::End;
    QString m_error;
    // Image attributes of the data set, for the pixel scan.
    int m_bitsAllocated = 0;
    int m_bitsStored = 0;
    int m_pixelRepresentation = 0;
    double m_slope = 1.0;
    double m_intercept = 0.0;
};

// Sequences nested deeper than this are refused before DCMTK reads a file:
// its reader recurses once a level without a limit of its own, and real
// objects nest a few levels only.
constexpr int kMaxDicomNesting = 64;

// Why a file must not be handed to DCMTK, naming it: not a regular file (a
// FIFO or a device would block the read), or sequences nested deeper than
// kMaxDicomNesting. Empty when it can be read.
QString DicomReadHazard(const QString& path);
// The same for a path in the bytes the system spells it with (a name that
// is not UTF-8 cannot pass through a QString).
QString DicomReadHazardNative(const std::string& path);
// The same for bytes in memory; name stands for the file in the reason.
QString DicomNestingHazard(const unsigned char* data, std::size_t size, const QString& name);

// How far the nesting check could follow a file's elements, for a reader
// that hands DCMTK only what the check accounts for. Nothing is read past
// the elements' headers: values are passed over by their lengths.
struct DicomNestingWalk
{
    QString hazard;            // nested too deep: not to be read at all
    std::uint64_t followed = 0; // where the elements could be followed to
    int depth = 0;             // sequences and items open there
    bool complete = false;     // followed to the end of the data
    // Eight zero bytes where the next element of the data set should stand,
    // after its Pixel Data: zeros a writer padded the file with, not elements.
    bool padding = false;
    bool deflated = false;     // the data set from `followed` on is deflated
};
DicomNestingWalk WalkDicomNesting(const unsigned char* data, std::size_t size, const QString& name);
// The same over size bytes a source reads as the walk asks for them.
DicomNestingWalk WalkDicomNesting(DicomElementParser::Source& source, std::size_t size, const QString& name);
// Where the walk found the data set deflated: why it must not be read when,
// inflated, it nests too deep; empty when it may be.
QString DicomDeflatedHazard(DicomElementParser::Source& source, std::size_t size, const DicomNestingWalk& walk,
                            const QString& name);

// Watches the bytes DCMTK reads of a file beyond where the walk could follow
// them. DCMTK nests one level an item, so the item tags among the bytes it
// reads bound how deep it can go; and a long run of zeros is no element at
// all (DCMTK would take every eight zero bytes for one, gigabytes of them
// for minutes). Of a deflated data set the zeros are those DCMTK reads as
// elements once inflated: the deflated bytes themselves may hold any run
// (a stored block of zero pixels), and the values it reads may be zeros.
class DicomReadGuard
{
public:
    // Zero bytes in a row past which what DCMTK reads is no DICOM element.
    static constexpr std::uint64_t kZeroRun = 64 * 1024;

    DicomReadGuard(const DicomNestingWalk& walk, const QString& name);
    // Whether bytes [at, at + n) may be read; once false it stays false.
    bool Pass(std::uint64_t at, const unsigned char* p, std::size_t n);
    // A skip: the bytes passed over are never parsed.
    void Skipped() { m_zeros = 0; }
    // From here on the bytes Pass sees are deflated: their zeros say nothing.
    void Inflating() { m_inflating = true; m_zeros = 0; }
    // The inflated bytes [at, at + n) of the data set DCMTK reads, at its
    // offset in the inflated data; whether they may be read. A read longer
    // than any element's header is a value, which ends a run.
    bool PassInflated(std::uint64_t at, const unsigned char* p, std::size_t n);
    // Why not: too deep (a hazard) or not elements (the file is damaged).
    const QString& Hazard() const { return m_hazard; }
    const QString& Damage() const { return m_damage; }

private:
    QString m_name;
    std::uint64_t m_from = 0;  // bytes before this the walk accounted for
    std::uint64_t m_seen = 0;  // bytes up to this were counted
    std::size_t m_levels = 0;  // levels at m_from, then one per item tag
    std::uint64_t m_zeros = 0;
    bool m_inflating = false;
    std::uint64_t m_inflatedSeen = 0;  // inflated bytes up to this were counted
    unsigned char m_tail[3] = {0, 0, 0};
    std::size_t m_tailSize = 0;
    QString m_hazard, m_damage;
};

// The files of a series folder: "*.dcm" and "*.dicom" in any case, each once,
// ordered by the first number in its name, then by its name.
QStringList ListDicomFiles(const QString& folder);

// The program a decompressor setting names: an absolute path to an
// executable file, or a bare name looked up in the absolute folders of
// pathEnv. Empty when there is none; never a path relative to the working
// directory.
QString FindDecompressorProgram(const QString& setting, const QByteArray& pathEnv);

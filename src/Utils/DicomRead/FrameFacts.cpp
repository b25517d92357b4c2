/*
 * Turns a parsed DICOM file into the plain facts that a study read groups, orders and checks files
 * by. TakeFileFacts calls TakeFacts, which walks the dataset once, notes the elements it needs and
 * fills a FileFacts from them; the shown-image verdict and the geometry text are then worked out
 * from those facts. Number texts go through a few strict parsers, so the frame helpers, the
 * spacing checks and the damage messages agree on what counts as a number. A text that is returned
 * as a QString problem is empty when nothing is wrong. The frame helpers look in a frame's own
 * functional group first, then in the shared group, then mostly in the top level of the dataset.
 */
#include "Utils/DicomRead/FrameFacts.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>

#include <dcmtk/dcmdata/dccodec.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcuid.h>

#include "Utils/DcmtkVolumeReader.h"
#include "Utils/DicomReaderHelpers.h"
#include "Utils/DicomRead/PersonName.h"
#include "Utils/DicomRead/ReadCommon.h"

namespace solvane::dicomread {

namespace {

// A value without the spaces DICOM pads it with.
std::string_view Unpadded(std::string_view text)
{
    // Spaces alone count as padding here, and those between other characters stay, so "1 2" later
    // fails as a number instead of being read as 12.
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Length of the run of ASCII digits that starts at at. A start at or past the end gives 0, so
// callers may pass the place after a point or an exponent letter without testing it first.
std::size_t Digits(std::string_view t, std::size_t at)
{
    std::size_t n = 0;
    while (at + n < t.size() && t[at + n] >= '0' && t[at + n] <= '9')
        ++n;
    return n;
}

} // namespace

// A missing or unreadable name gives the empty string, which SameKnown takes as unknown. The
// character set is optional: without one, an empty set goes to ComparedPersonName along with the
// raw bytes.
std::string ComparedName(DcmElement* name, DcmElement* characterSet)
{
    OFString raw, set;
    if (!name || name->getOFStringArray(raw).bad())
        return std::string();
    if (characterSet)
        characterSet->getOFStringArray(set);
    return ComparedPersonName(std::string_view(raw.c_str(), raw.length()), std::string_view(set.c_str(), set.length()));
}

// An empty side means unknown and agrees with everything. The relation is therefore not
// transitive: "A" agrees with "" and "" with "B", yet "A" does not agree with "B", so it cannot
// serve as an equality for sorting or hashing.
bool SameKnown(const std::string& a, const std::string& b)
{
    return a.empty() || b.empty() || a == b;
}

// A value longer than DICOM's 16 (or, for integers, 12) characters is still
// the number it spells: some writers give a double's every digit, and such a
// study reads exactly.
bool DecimalStringValue(std::string_view text, double& out)
{
    std::string_view t = Unpadded(text);
    // Sign, digits with an optional point, an optional exponent; read
    // without the language setting, whose decimal mark may be a comma.
    std::size_t at = 0;
    if (at < t.size() && (t[at] == '+' || t[at] == '-'))
        ++at;
    // Trace of "+1.50E2": the sign puts at on 1, one whole digit moves it to 2, the point and two
    // digits to 5, and the exponent to 7, the length of the text. The plus is then dropped and 150
    // is read.
    const std::size_t whole = Digits(t, at);
    at += whole;
    std::size_t fraction = 0;
    if (at < t.size() && t[at] == '.') {
        fraction = Digits(t, at + 1);
        at += 1 + fraction;
    }
    // One digit on either side of the point is enough, so "5." and ".5" pass while "." and a lone
    // sign do not. This also turns away "inf" and "nan", which from_chars would accept.
    if (whole + fraction == 0)
        return false;
    if (at < t.size() && (t[at] == 'e' || t[at] == 'E')) {
        std::size_t sign = at + 1 < t.size() && (t[at + 1] == '+' || t[at + 1] == '-') ? 1 : 0;
        const std::size_t exponent = Digits(t, at + 1 + sign);
        // An exponent letter must be followed by digits, so "1e" and "1e+" are refused here
        // instead of being read as 1.
        if (exponent == 0)
            return false;
        at += 1 + sign + exponent;
    }
    // Something is left over, such as a unit or a second number after a space. The whole text has
    // to be the number.
    if (at != t.size())
        return false;
    // from_chars takes no leading plus. t has at least one digit by now, so front() is valid.
    if (t.front() == '+')
        t.remove_prefix(1);
    double d = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), d, std::chars_format::general);
    // A well-formed text can still lie outside a double's range, as "1e999" does; from_chars
    // reports that in ec. out is written after this test, so a failed call leaves the caller's
    // value as it was.
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(d))
        return false;
    out = d;
    return true;
}

namespace {

// A sign and decimal digits, padded with spaces, within what a long holds.
bool WholeNumber(std::string_view text, long& out)
{
    std::string_view t = Unpadded(text);
    const std::size_t sign = !t.empty() && (t.front() == '+' || t.front() == '-') ? 1 : 0;
    // Refuses an empty text, a lone sign and anything besides digits, "1.0" included. The size
    // test also makes the front() below valid, since t then holds at least one digit.
    if (t.size() == sign || Digits(t, sign) != t.size() - sign)
        return false;
    // from_chars takes a minus but no plus.
    if (t.front() == '+')
        t.remove_prefix(1);
    long n = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), n, 10);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size())
        return false;
    out = n;
    return true;
}

} // namespace

// Narrows WholeNumber to 32 bits whatever the width of long, which is what lets FramesOf cast its
// result to int. out stays untouched on failure.
bool IntegerStringValue(std::string_view text, long& out)
{
    long n = 0;
    if (!WholeNumber(text, n) || n < INT32_MIN || n > INT32_MAX)
        return false;
    out = n;
    return true;
}

// Accepts more than IntegerStringValue: a whole number of a long's size, or a decimal whose value
// is whole. "12" is taken at the first step, "12.0" and "1.2e1" give 12 through the double, and
// "12.5" is refused because it differs from its floor.
bool InstanceNumberValue(std::string_view text, long& out)
{
    if (WholeNumber(text, out))
        return true;
    // Beyond 2^53 a double no longer holds each whole number: numbers that
    // differ only past it read alike, and the order tells them as equal.
    double d = 0;
    // The bound is 2^63, the first positive value that a 64-bit long cannot hold. It is tested
    // before the cast, since converting a double outside the target's range is undefined.
    if (!DecimalStringValue(text, d) || d != std::floor(d) || std::fabs(d) >= 9223372036854775808.0)
        return false;
    out = long(d);
    return true;
}

// Reads value number pos, counted from 0, of a multi-valued element. A null element gives false,
// so TakeFacts can pass on its pointers without asking whether the element was found.
bool ElementDecimal(DcmElement* element, unsigned long pos, double& out)
{
    if (!element)
        return false;
    // A string element is read in place, without a copy of its value.
    char* in = nullptr;
    if (element->isaString() && element->getString(in).good()) {
        std::string_view rest(in ? in : "");
        // Each turn drops one value and its backslash. For "10\20\30" and pos 1 the rest becomes
        // "20\30", and the cut at the next backslash leaves "20". Too few values give false, and
        // an empty value fails in DecimalStringValue.
        for (unsigned long i = 0; i < pos; ++i) {
            const std::size_t at = rest.find('\\');
            if (at == std::string_view::npos)
                return false;
            rest.remove_prefix(at + 1);
        }
        return DecimalStringValue(rest.substr(0, rest.find('\\')), out);
    }
    OFString v;
    if (element->getOFString(v, pos).bad())
        return false;
    return DecimalStringValue(std::string_view(v.c_str(), v.length()), out);
}

bool DecimalValue(DcmItem* item, const DcmTagKey& tag, unsigned long pos, double& out)
{
    DcmElement* element = nullptr;
    return item->findAndGetElement(tag, element).good() && ElementDecimal(element, pos, out);
}

// The values are written one after another, so after a false return p may hold some new
// coordinates and some old ones. Use it only when the result is true.
bool Position(DcmItem* item, double p[3])
{
    return DecimalValue(item, DCM_ImagePositionPatient, 0, p[0])
        && DecimalValue(item, DCM_ImagePositionPatient, 1, p[1])
        && DecimalValue(item, DCM_ImagePositionPatient, 2, p[2]);
}

// The first item of a macro sequence as it applies to one frame, with frame counted from 0. The
// frame's own group wins over the shared one, and null means that neither has the macro. The item
// still belongs to the dataset.
DcmItem* MacroItem(DcmItem* ds, int frame, const DcmTagKey& macro)
{
    DcmItem* group = nullptr;
    DcmItem* item = nullptr;
    if (ds->findAndGetSequenceItem(DCM_PerFrameFunctionalGroupsSequence, group, frame).good() && group
        && group->findAndGetSequenceItem(macro, item, 0).good() && item)
        return item;
    group = nullptr;
    if (ds->findAndGetSequenceItem(DCM_SharedFunctionalGroupsSequence, group, 0).good() && group
        && group->findAndGetSequenceItem(macro, item, 0).good() && item)
        return item;
    return nullptr;
}

// Falls back to the top level both when the macro is absent and when its value cannot be read. In
// a file without functional groups this is the same as DecimalValue on the dataset.
bool FrameDecimal(DcmItem* ds, int frame, const DcmTagKey& macro, const DcmTagKey& tag, unsigned long pos,
                  double& out)
{
    if (DcmItem* m = MacroItem(ds, frame, macro))
        if (DecimalValue(m, tag, pos, out))
            return true;
    return DecimalValue(ds, tag, pos, out);
}

// Looks the macro up once for all values, but falls back value by value: if the second of three
// cannot be read in the macro, that one is taken from the top level. On failure, out keeps the
// values already read.
bool FrameDecimals(DcmItem* ds, int frame, const DcmTagKey& macro, const DcmTagKey& tag, int count, double* out)
{
    DcmItem* m = MacroItem(ds, frame, macro);
    for (int i = 0; i < count; ++i)
        if (!(m && DecimalValue(m, tag, unsigned(i), out[i])) && !DecimalValue(ds, tag, unsigned(i), out[i]))
            return false;
    return true;
}

// With ownOnly the position must stand in the frame's own group. A shared or top-level position
// would give every frame the same place, so a caller that needs to tell frames apart by position
// has to be able to rule it out.
bool FramePosition(DcmItem* ds, int frame, bool ownOnly, double p[3])
{
    if (ownOnly) {
        DcmItem* group = nullptr;
        DcmItem* item = nullptr;
        if (ds->findAndGetSequenceItem(DCM_PerFrameFunctionalGroupsSequence, group, frame).bad() || !group
            || group->findAndGetSequenceItem(DCM_PlanePositionSequence, item, 0).bad() || !item)
            return false;
        return Position(item, p);
    }
    return FrameDecimals(ds, frame, DCM_PlanePositionSequence, DCM_ImagePositionPatient, 3, p);
}

bool FrameOrientation(DcmItem* ds, int frame, double o[6])
{
    return FrameDecimals(ds, frame, DCM_PlaneOrientationSequence, DCM_ImageOrientationPatient, 6, o);
}

// Gives 1 for an absent, blank or zero count, -1 for one that is damaged, and the number
// otherwise: "24" gives 24, while "-3", "2.5" and "24\24" give -1. Callers must test for -1 before
// they multiply by the result.
int FramesOf(DcmElement* numberOfFrames)
{
    OFString v;
    if (!numberOfFrames || numberOfFrames->getOFString(v, 0).bad())
        return 1;
    // Tested ahead of the number check, so that a blank value counts as one frame and not as
    // damage.
    if (Unpadded(std::string_view(v.c_str(), v.length())).empty())
        return 1;
    long n = 0;
    if (numberOfFrames->getVM() != 1 || !IntegerStringValue(std::string_view(v.c_str(), v.length()), n) || n < 0)
        return -1;
    return n > 1 ? int(n) : 1;
}

int FrameCount(DcmItem* ds)
{
    DcmElement* element = nullptr;
    return ds->findAndGetElement(DCM_NumberOfFrames, element).good() ? FramesOf(element) : 1;
}

// Limits in millimetres, both included: 0.0001 to 1000. Zero, negative and non-finite distances
// fail.
bool UsableDistance(double mm)
{
    return std::isfinite(mm) && mm >= 1e-4 && mm <= 1e3;
}

// Chooses by whether the tag is there, not by whether its value can be read. FrameDecimal would
// pass over a damaged macro value and use the top level; the checks built on this one report the
// damaged value instead.
DcmItem* DecimalHolder(DcmItem* ds, int frame, const DcmTagKey& macro, const DcmTagKey& tag)
{
    if (DcmItem* m = MacroItem(ds, frame, macro))
        if (m->tagExists(tag))
            return m;
    return ds->tagExists(tag) ? ds : nullptr;
}

// Precondition: the tag is present in the frame's macro or at the top level, so that DecimalHolder
// finds a holder. text, and values if asked for, are set before the checks on the numbers, so a
// caller can quote them in PixelSpacingProblem after a false return.
bool CheckedDistances(DcmItem* ds, int frame, const DcmTagKey& macro, const DcmTagKey& tag, int count,
                      double* out, QString& text, unsigned long* values)
{
    DcmItem* holder = DecimalHolder(ds, frame, macro, tag);
    OFString whole;
    holder->findAndGetOFStringArray(tag, whole);
    text = QString::fromLatin1(whole.c_str());
    DcmElement* element = nullptr;
    if (holder->findAndGetElement(tag, element).bad() || !element)
        return false;
    if (values)
        *values = element->getVM();
    if (element->getVM() < unsigned(count))
        return false;
    for (int i = 0; i < count; ++i)
        if (!DecimalValue(holder, tag, unsigned(i), out[i]) || !UsableDistance(out[i]))
            return false;
    return true;
}

QString PixelSpacingProblem(const QString& who, const QString& text, unsigned long values)
{
    // Too few values is reported apart from an unusable distance, because text alone may look like
    // a good number: "0.5" is usable, yet it is one value of two.
    if (values < 2)
        return DcmtkVolumeReader::tr("%1: its pixel spacing \"%2\" holds only %3 of the 2 values it must hold; "
                                     "the file is damaged.")
            .arg(who, text)
            .arg(values);
    return DcmtkVolumeReader::tr("%1: its pixel spacing \"%2\" is not a usable distance; the file is damaged.")
        .arg(who, text);
}

bool IsImage(DcmItem* item)
{
    Uint16 rows = 0, cols = 0;
    return item->tagExists(DCM_PixelData) && item->findAndGetUint16(DCM_Rows, rows).good()
        && item->findAndGetUint16(DCM_Columns, cols).good() && rows > 0 && cols > 0;
}

Uint16 U16(DcmItem* item, const DcmTagKey& tag, Uint16 fallback)
{
    Uint16 v = fallback;
    // The fallback is returned by name, since a failed read may have overwritten v.
    if (item->findAndGetUint16(tag, v).bad())
        return fallback;
    return v;
}

// A lower bound for the compressed size of one frame, used to tell a truncated file. For 512 x 512
// pixels, 262144 in number, it is 32768 bytes in the first group and 1024 in the second; for RLE
// at 2 bytes a pixel it is 8192. Other syntaxes give 0, which switches the size test off.
quint64 LeastCompressedFrameBytes(E_TransferSyntax xfer, int rows, int cols, int bytesPerPixel)
{
    const quint64 pixels = quint64(rows) * quint64(cols);
    switch (xfer) {
    case EXS_JPEGProcess14:
    case EXS_JPEGProcess14SV1: return pixels / 8;
    case EXS_JPEGProcess1:
    case EXS_JPEGProcess2_4: return pixels / 256;
    case EXS_RLELossless: return pixels * quint64(bytesPerPixel) / 64;
    default: return 0;
    }
}

// Compares the fragments held with the frames stated, without decoding. Whatever it cannot look
// into (no element, no DcmPixelData, no encapsulated sequence) gives an empty text, which here
// means not checked.
QString CheckCompressedFrames(const std::string& name, int frames, DcmElement* element, int rows, int cols,
                              int bytesPerPixel)
{
    if (!element)
        return QString();
    auto* pixels = dynamic_cast<DcmPixelData*>(element);
    E_TransferSyntax current = EXS_Unknown;
    const DcmRepresentationParameter* parameter = nullptr;
    DcmPixelSequence* sequence = nullptr;
    if (!pixels)
        return QString();
    // Asks for the representation the element holds now, not the one the file was read with: an
    // element whose current form is native has no fragments to count.
    pixels->getCurrentRepresentationKey(current, parameter);
    if (!DcmXfer(current).isEncapsulated() || pixels->getEncapsulatedRepresentation(current, parameter, sequence).bad()
        || !sequence)
        return QString();
    // The first item is the offset table.
    const unsigned long items = sequence->card();
    // An empty sequence has no offset table either; the test keeps the unsigned subtraction from
    // wrapping round to a huge count.
    const quint64 fragments = items > 0 ? items - 1 : 0;
    quint64 compressed = 0;
    for (unsigned long k = 1; k < items; ++k) {
        DcmPixelItem* item = nullptr;
        if (sequence->getItem(item, k).good() && item)
            compressed += item->getLength();
    }
    // A frame takes at least one fragment but may be split over several, so fewer fragments than
    // frames is an error and more is not.
    if (fragments < quint64(frames))
        return DcmtkVolumeReader::tr("%1: its pixel data holds %2 frames where the file states %3")
            .arg(Q(name))
            .arg(fragments)
            .arg(frames);
    // Ten 512 x 512 frames of lossless JPEG need at least 10 x 32768 = 327680 bytes. The product
    // is taken in 64 bits, since a stated frame count can be very large.
    const quint64 least = LeastCompressedFrameBytes(current, rows, cols, bytesPerPixel) * quint64(frames);
    if (compressed < least)
        return DcmtkVolumeReader::tr("%1: its %2 bytes of compressed pixel data cannot hold %3 frames of %4 x %5 "
                                     "pixels; the file is damaged.")
            .arg(Q(name))
            .arg(compressed)
            .arg(frames)
            .arg(cols)
            .arg(rows);
    return QString();
}

// Checks the stated frames against the pixel data before memory is reserved for them. Native data
// is measured by its length; compressed data first needs a decoder and then goes to
// CheckCompressedFrames. frames must not be negative, which TakeFacts sees to.
QString CheckPixelData(const std::string& name, int frames, DcmDataset* ds, DcmElement* pixels, int rows, int cols,
                       int allocated)
{
    const E_TransferSyntax xfer = ds->getOriginalXfer();
    const DcmXfer x(xfer);
    if (!x.isEncapsulated() && pixels) {
        // Native pixel data says how many frames it holds.
        const quint64 frame = quint64(rows) * quint64(cols) * quint64(allocated / 8);
        // At 512 x 512 and 16 bits a frame is 524288 bytes. With 10 frames stated, lengths from
        // 5242880 up to, but not including, 5767168 pass, so a padding byte is no error. Fewer
        // than 8 bits allocated make the frame size 0 and skip the test.
        const quint64 length = pixels->getLength();
        // Too much is another frame; too little a file cut short or a
        // size no memory need be reserved for.
        if (frame > 0 && (length >= frame * quint64(frames + 1) || length < frame * quint64(frames)))
            return DcmtkVolumeReader::tr("%1: its pixel data holds %2 frames where the file states %3")
                .arg(Q(name))
                .arg(length / frame)
                .arg(frames);
    }
    // The answer depends on the codecs registered with DCMTK at the time of the call, so the
    // decoders have to be registered before files are checked.
    if (x.isEncapsulated() && !DcmCodecList::canChangeCoding(xfer, EXS_LittleEndianExplicit))
        return DcmtkVolumeReader::tr("%1: no decoder for the transfer syntax %2")
            .arg(Q(name), QString::fromLatin1(x.getXferName()));
    if (x.isEncapsulated())
        return CheckCompressedFrames(name, frames, pixels, rows, cols, allocated / 8);
    return QString();
}

// Decodes the frame into a buffer that is then thrown away, so it costs as much as a real read of
// that frame. It finds damage that the size checks cannot see.
bool CanDecode(DcmDataset* ds, int frame)
{
    DcmElement* element = nullptr;
    if (ds->findAndGetElement(DCM_PixelData, element).bad() || !element)
        return false;
    auto* pixels = dynamic_cast<DcmPixelData*>(element);
    Uint32 size = 0;
    // The upper limit leaves room for the extra byte added below, so that the buffer's size still
    // fits the Uint32 it is passed as.
    if (!pixels || pixels->getUncompressedFrameSize(ds, size).bad() || size == 0 || size > 0xFFFFFFF0u)
        return false;
    // An odd frame size is rounded up to an even one, as DCMTK's frame decoding asks: 262143 bytes
    // get a buffer of 262144.
    std::vector<unsigned char> buffer(std::size_t(size) + (size & 1u));
    // Starting at fragment 0 leaves it to the decoder to find where the frame begins.
    Uint32 fragment = 0;
    OFString colorModel;
    return pixels->getUncompressedFrame(ds, Uint32(frame), fragment, buffer.data(), Uint32(buffer.size()), colorModel)
        .good();
}

bool IsShownImage(const FileFacts& f)
{
    // shownImage holds an earlier verdict: 1 for yes, 0 for no, negative for not yet decided. A
    // change to the facts below has no effect on the answer until it is set back to -1.
    if (f.shownImage >= 0)
        return f.shownImage == 1;
    if (!f.image || f.doseGrid)
        return false;
    // A file without a SOP class is not refused here; its modality decides below. RT images are
    // named apart because their class does count as image storage.
    if (!f.sopClass.empty()
        && (!dcmIsImageStorageSOPClassUID(f.sopClass.c_str()) || f.sopClass == UID_RTImageStorage))
        return false;
    // Modalities of objects that are no slices of the patient's image.
    static const char* const kNotShown[] = {"SEG", "RTSTRUCT", "RTDOSE", "RTPLAN", "RTRECORD", "RTIMAGE", "SR",
                                            "PR",  "KO",       "DOC",    "REG",    "FID",      "RWV",     "PLAN"};
    // An exact comparison, which relies on TakeFacts having trimmed the modality and put it in
    // upper case.
    return std::none_of(std::begin(kNotShown), std::end(kNotShown),
                        [&](const char* m) { return f.modality == m; });
}

bool MakesAVolume(const FileFacts& f)
{
    // Without a SOP class there is nothing to hold against the file, so it passes. A class that is
    // stated must be in the list, which means a new kind of volume has to be added there.
    if (f.sopClass.empty())
        return true;
    static const char* const kVolumes[] = {UID_CTImageStorage,
                                           UID_EnhancedCTImageStorage,
                                           UID_LegacyConvertedEnhancedCTImageStorage,
                                           UID_MRImageStorage,
                                           UID_EnhancedMRImageStorage,
                                           UID_LegacyConvertedEnhancedMRImageStorage,
                                           UID_PositronEmissionTomographyImageStorage,
                                           UID_EnhancedPETImageStorage,
                                           UID_LegacyConvertedEnhancedPETImageStorage,
                                           UID_NuclearMedicineImageStorage,
                                           UID_XRay3DCraniofacialImageStorage,
                                           UID_XRay3DAngiographicImageStorage,
                                           UID_BreastTomosynthesisImageStorage};
    return std::any_of(std::begin(kVolumes), std::end(kVolumes), [&](const char* uid) { return f.sopClass == uid; });
}

// An absent photometric interpretation counts as grey as long as there is one sample per pixel. A
// palette image also has one sample, but its interpretation is stated and matches neither name.
bool IsGreyscale(const FileFacts& f)
{
    const std::string& pi = f.layout.photometric;
    return f.layout.samples == 1 && (pi.empty() || pi == "MONOCHROME1" || pi == "MONOCHROME2");
}

bool IsVolumeSlice(const FileFacts& f)
{
    return MakesAVolume(f) && IsGreyscale(f) && !f.secondary && !f.localizer;
}

QString KindOf(const FileFacts& f)
{
    // A class DCMTK has no name for falls back to the modality, and to the bare UID if there is no
    // modality either.
    const char* name = f.sopClass.empty() ? nullptr : dcmFindNameOfUID(f.sopClass.c_str(), nullptr);
    if (!name)
        return QString::fromLatin1((f.modality.empty() ? f.sopClass : f.modality).c_str());
    // "CTImageStorage" reads "CT Image".
    const QString n = QString::fromLatin1(name);
    QString spaced;
    for (int i = 0; i < n.size(); ++i) {
        if (i > 0 && n[i].isUpper()
            && (n[i - 1].isLower() || (i + 1 < n.size() && n[i + 1].isLower() && n[i - 1].isUpper())))
            spaced += QLatin1Char(' ');
        spaced += n[i];
    }
    if (spaced.endsWith(QLatin1String(" Storage")))
        spaced.chop(8);
    return spaced;
}

std::string SeriesUidOf(DcmFileFormat* file)
{
    OFString uid;
    if (file)
        file->getDataset()->findAndGetOFString(DCM_SeriesInstanceUID, uid);
    return std::string(uid.c_str());
}

// Goes by the stated class alone, whatever pixel data is there. The meta header is asked first and
// the dataset second, the reverse of the order in which TakeFacts settles sopClass.
bool ClaimsImage(DcmFileFormat& file)
{
    OFString uid;
    if (file.getMetaInfo()->findAndGetOFString(DCM_MediaStorageSOPClassUID, uid).bad() || uid.empty())
        file.getDataset()->findAndGetOFString(DCM_SOPClassUID, uid);
    return !uid.empty() && dcmIsImageStorageSOPClassUID(uid.c_str());
}

namespace {

// Which parser a value must pass: DecimalStringValue, IntegerStringValue or InstanceNumberValue,
// in this order.
enum class Grammar { Decimal, Integer, Instance };

// The number elements the read takes, with as many values as each must have
// (values past them place nothing, and are not read), and whether the volume
// needs them: a value that places, orders or scales nothing is read as
// absent where it cannot be read, and refuses only where it stands in for
// one that does.
struct NumberElement
{
    DcmTagKey tag;
    unsigned long count;
    Grammar grammar;
    bool needed;
    // Kept untranslated, since the table is static; NumberProblem translates it when a message is
    // built. The context in the table must stay the one whose tr is called there, or the lookup
    // finds no translation.
    const char* what;
};

// A tag that is not listed here is not checked by MalformedNumbers. The instance number's row must
// stay: TakeFacts dereferences the result of NumberKind for it without a test. Pixel spacing is
// absent because it has checks of its own, which also test the range.
const NumberElement kNumberElements[] = {
    {DCM_ImagePositionPatient, 3, Grammar::Decimal, true, QT_TRANSLATE_NOOP("DcmtkVolumeReader", "image position")},
    {DCM_ImageOrientationPatient, 6, Grammar::Decimal, true,
     QT_TRANSLATE_NOOP("DcmtkVolumeReader", "image orientation")},
    {DCM_RescaleSlope, 1, Grammar::Decimal, true, QT_TRANSLATE_NOOP("DcmtkVolumeReader", "rescale slope")},
    {DCM_RescaleIntercept, 1, Grammar::Decimal, true, QT_TRANSLATE_NOOP("DcmtkVolumeReader", "rescale intercept")},
    {DCM_SliceThickness, 1, Grammar::Decimal, false, QT_TRANSLATE_NOOP("DcmtkVolumeReader", "slice thickness")},
    {DCM_SpacingBetweenSlices, 1, Grammar::Decimal, false,
     QT_TRANSLATE_NOOP("DcmtkVolumeReader", "spacing between slices")},
    {DCM_InstanceNumber, 1, Grammar::Instance, false, QT_TRANSLATE_NOOP("DcmtkVolumeReader", "instance number")},
    {DCM_ImagesInAcquisition, 1, Grammar::Integer, false,
     QT_TRANSLATE_NOOP("DcmtkVolumeReader", "images in acquisition")},
};

const NumberElement* NumberKind(const DcmTagKey& tag)
{
    for (const NumberElement& k : kNumberElements)
        if (tag == k.tag)
            return &k;
    return nullptr;
}

// Why a number element cannot be read: its first values, as many as it
// must have, each a number as DICOM writes it. Empty when it can, or holds
// nothing.
QString NumberProblem(DcmElement* e, const NumberElement& kind, const std::string& name)
{
    if (e->getLength() == 0)
        return QString();
    // The whole text, which holds every value: read in place where the
    // element holds a string.
    OFString whole;
    // Stays null unless the text is read in place. Further down it thus also tells whether whole
    // still has to be filled for the message.
    char* in = nullptr;
    std::string_view rest;
    if (e->isaString() && e->getString(in).good()) {
        rest = in ? in : "";
    } else {
        e->getOFStringArray(whole);
        rest = std::string_view(whole.c_str(), whole.length());
    }
    if (Unpadded(rest).empty())
        return QString();
    const unsigned long values = e->getVM();
    bool numbers = true;
    for (unsigned long i = 0; i < std::min(values, kind.count) && numbers; ++i) {
        double d = 0;
        long n = 0;
        // The last value has no backslash after it, so find gives npos and the minimum turns that
        // into the end of the text. For "1\2" the first turn reads "1" and drops two characters;
        // the second reads "2" and leaves rest empty.
        const std::size_t end = std::min(rest.find('\\'), rest.size());
        const std::string_view text = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        numbers = kind.grammar == Grammar::Decimal ? DecimalStringValue(text, d)
            : kind.grammar == Grammar::Integer     ? IntegerStringValue(text, n)
                                                   : InstanceNumberValue(text, n);
    }
    // Both conditions count: an orientation of "1\0\0\0\1" is all numbers, but has 5 values where
    // 6 are needed and gets the message about missing values.
    if (numbers && values >= kind.count)
        return QString();
    if (in)
        e->getOFStringArray(whole);
    // A damaged element can be long: enough of it to recognise.
    QString shown = QString::fromLatin1(whole.c_str());
    if (shown.size() > 64)
        shown = shown.left(64) + QChar(0x2026);
    const QString what = DcmtkVolumeReader::tr(kind.what);
    if (!numbers)
        return DcmtkVolumeReader::tr("%1: its %2 \"%3\" is not a number; the file is damaged.")
            .arg(Q(name), what, shown);
    return DcmtkVolumeReader::tr("%1: its %2 \"%3\" holds only %4 of the %5 values it must hold; the file is damaged.")
        .arg(Q(name), what, shown)
        .arg(values)
        .arg(kind.count);
}

// Why a number element the volume needs cannot be read; one it does not
// need is read as absent, and the debugging line says so.
QString MalformedNumbers(DcmElement* e, const std::string& name)
{
    const NumberElement* kind = NumberKind(e->getTag());
    if (!kind)
        return QString();
    const QString why = NumberProblem(e, *kind, name);
    if (why.isEmpty() || kind->needed)
        return why;
    qCDebug(lcDicomRead).noquote() << why << "- read as absent: it places, orders and scales nothing";
    return QString();
}

// The first number element of the macros of a functional-group sequence
// that cannot be read.
QString MalformedNumbersInGroups(DcmElement* groups, const std::string& name)
{
    // If the element is no sequence the cast gives null, and the loop condition ends the walk at
    // once. The levels are frame group, macro, macro item, element; sequences nested deeper are
    // passed over.
    auto* sequence = dynamic_cast<DcmSequenceOfItems*>(groups);
    for (unsigned long g = 0; sequence && g < sequence->card(); ++g) {
        DcmItem* group = sequence->getItem(g);
        for (DcmObject* o = group->nextInContainer(nullptr); o; o = group->nextInContainer(o)) {
            auto* macro = dynamic_cast<DcmSequenceOfItems*>(o);
            for (unsigned long i = 0; macro && i < macro->card(); ++i) {
                DcmItem* item = macro->getItem(i);
                for (DcmObject* e = item->nextInContainer(nullptr); e; e = item->nextInContainer(e))
                    if (e->ident() != EVR_SQ) {
                        const QString why = MalformedNumbers(static_cast<DcmElement*>(e), name);
                        if (!why.isEmpty())
                            return why;
                    }
            }
        }
    }
    return QString();
}

} // namespace

// Unlike MalformedNumbers this reports a value the table marks as not needed too, for a caller
// about to rely on it. A tag that is absent, or not in the table, gives an empty text.
QString UnreadableFrameNumber(DcmItem* ds, int frame, const DcmTagKey& macro, const DcmTagKey& tag,
                              const std::string& name)
{
    DcmItem* holder = DecimalHolder(ds, frame, macro, tag);
    DcmElement* e = nullptr;
    const NumberElement* kind = NumberKind(tag);
    if (!holder || !kind || holder->findAndGetElement(tag, e).bad() || !e)
        return QString();
    return NumberProblem(e, *kind, name);
}

// Expects a fresh FileFacts: many fields are written only when the file states them, and a reused
// one would keep values of the file before. The element pointers gathered here belong to the
// dataset and are not kept.
void TakeFacts(DcmFileFormat& file, const std::string& name, FileFacts& f)
{
    DcmDataset* ds = file.getDataset();
    DcmElement *series = nullptr, *rows = nullptr, *cols = nullptr, *frames = nullptr, *instance = nullptr;
    DcmElement *orientation = nullptr, *position = nullptr, *slope = nullptr, *intercept = nullptr;
    DcmElement *samples = nullptr, *allocated = nullptr, *photometric = nullptr, *pixels = nullptr;
    DcmElement* spacing = nullptr;
    DcmElement *sopClass = nullptr, *modality = nullptr, *imageType = nullptr;
    DcmElement *sopInstance = nullptr, *patientId = nullptr, *patientName = nullptr, *birthDate = nullptr;
    DcmElement *study = nullptr, *imagesInAcquisition = nullptr, *characterSet = nullptr, *acquisition = nullptr;
    bool groups = false;
    // One pass in place of a search for each tag. Only top-level elements are met, so a tag inside
    // a sequence cannot be mistaken for the file's own.
    for (DcmObject* o = ds->nextInContainer(nullptr); o; o = ds->nextInContainer(o)) {
        const DcmTagKey key = o->getTag();
        auto* e = static_cast<DcmElement*>(o);
        if (key == DCM_SeriesInstanceUID)
            series = e;
        else if (key == DCM_Rows)
            rows = e;
        else if (key == DCM_Columns)
            cols = e;
        else if (key == DCM_PixelData)
            pixels = e;
        else if (key == DCM_SamplesPerPixel)
            samples = e;
        else if (key == DCM_BitsAllocated)
            allocated = e;
        else if (key == DCM_PhotometricInterpretation)
            photometric = e;
        else if (key == DCM_NumberOfFrames)
            frames = e;
        else if (key == DCM_InstanceNumber)
            instance = e;
        else if (key == DCM_ImageOrientationPatient)
            orientation = e;
        else if (key == DCM_ImagePositionPatient)
            position = e;
        else if (key == DCM_RescaleSlope)
            slope = e;
        else if (key == DCM_RescaleIntercept)
            intercept = e;
        else if (key == DCM_PixelSpacing)
            spacing = e;
        else if (key == DCM_SOPClassUID)
            sopClass = e;
        else if (key == DCM_Modality)
            modality = e;
        else if (key == DCM_ImageType)
            imageType = e;
        else if (key == DCM_SOPInstanceUID)
            sopInstance = e;
        else if (key == DCM_PatientID)
            patientId = e;
        else if (key == DCM_PatientName)
            patientName = e;
        else if (key == DCM_PatientBirthDate)
            birthDate = e;
        else if (key == DCM_StudyInstanceUID)
            study = e;
        else if (key == DCM_ImagesInAcquisition)
            imagesInAcquisition = e;
        else if (key == DCM_SpecificCharacterSet)
            characterSet = e;
        else if (key == DCM_AcquisitionNumber)
            acquisition = e;
        else if (key == DCM_PerFrameFunctionalGroupsSequence || key == DCM_SharedFunctionalGroupsSequence)
            groups = true;
        // The first problem found is kept, and later elements are then no longer checked.
        // Sequences other than the two of functional groups are left out, as their numbers do not
        // describe this image.
        if (f.numbers.isEmpty() && o->ident() != EVR_SQ)
            f.numbers = MalformedNumbers(e, name);
        else if (f.numbers.isEmpty()
                 && (key == DCM_PerFrameFunctionalGroupsSequence || key == DCM_SharedFunctionalGroupsSequence))
            f.numbers = MalformedNumbersInGroups(e, name);
    }
    if (series) {
        f.named = true;
        OFString uid;
        series->getOFString(uid, 0);
        f.uid = uid.c_str();
    }
    OFString text;
    std::string ownClass, metaClass;
    const bool ownStated = sopClass && sopClass->getOFString(text, 0).good() && !text.empty();
    if (ownStated)
        ownClass = TrimString(text.c_str(), kBlanks);
    if (file.getMetaInfo()->findAndGetOFString(DCM_MediaStorageSOPClassUID, text).good())
        metaClass = TrimString(text.c_str(), kBlanks);
    // The dataset's own class wins over the meta header's. Both are kept up to here because the
    // dose test below looks at each: a file that either of them calls a dose grid is one.
    f.sopClass = ownStated ? ownClass : metaClass;
    if (modality && modality->getOFString(text, 0).good()) {
        f.modality = TrimString(text.c_str(), kBlanks);
        // Taken as unsigned char because toupper is undefined for negative values, which a plain
        // char can have for bytes above 127.
        std::transform(f.modality.begin(), f.modality.end(), f.modality.begin(),
                       [](unsigned char ch) { return char(std::toupper(ch)); });
    }
    // An RT dose grid, by its SOP class or its modality: its values are doses,
    // not the patient's densities, and shown as a study they would read as HU.
    f.doseGrid = ownClass == UID_RTDoseStorage || metaClass == UID_RTDoseStorage || f.modality == "RTDOSE";
    // Texts and UIDs as compared, without their padding (a NUL ends the text),
    // read in place where the element holds a string.
    const auto whole = [](DcmElement* e) {
        char* in = nullptr;
        if (e && e->getString(in).good() && in) {
            const std::string_view t(in);
            const std::size_t first = t.find_first_not_of(kBlanks);
            return first == std::string_view::npos ? std::string()
                                                   : std::string(t.substr(first, t.find_last_not_of(kBlanks) - first + 1));
        }
        OFString v;
        if (!e || e->getOFStringArray(v).bad())
            return std::string();
        return TrimString(v.c_str(), kBlanks);
    };
    f.instanceUid = whole(sopInstance);
    f.patientId = whole(patientId);
    f.patientName = ComparedName(patientName, characterSet);
    f.birthDate = whole(birthDate);
    // The old ACR-NEMA form "1970.01.01" is the date "19700101".
    if (f.birthDate.size() == 10 && f.birthDate[4] == '.' && f.birthDate[7] == '.')
        f.birthDate = f.birthDate.substr(0, 4) + f.birthDate.substr(5, 2) + f.birthDate.substr(8, 2);
    f.studyUid = whole(study);
    // Values are counted from 0. "ORIGINAL\PRIMARY\LOCALIZER" makes the test of value 2 true and
    // that of value 1 false, so the file is a localizer but not secondary. A missing value is
    // simply no match.
    const auto imageTypeSays = [&](unsigned long value, const char* word) {
        return imageType && imageType->getOFString(text, value).good()
            && QString::fromLatin1(text.c_str()).trimmed().compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    };
    f.localizer = imageTypeSays(2, "LOCALIZER");
    f.secondary = imageTypeSays(1, "SECONDARY");
    Uint16 r = 0, c = 0;
    f.image = pixels != nullptr && rows && cols && rows->getUint16(r).good() && cols->getUint16(c).good() && r > 0 && c > 0;
    // A file without a usable image keeps its identity, class and number problems; the layout,
    // frame count and geometry fields stay as they were passed in.
    if (!f.image)
        return;
    f.rows = r;
    f.cols = c;
    f.frames = FramesOf(frames);
    FileLayout& l = f.layout;
    l.rows = r;
    l.cols = c;
    // As U16 and GetTagValue read them.
    if (!samples || samples->getUint16(l.samples).bad())
        l.samples = 1;
    if (!allocated || allocated->getUint16(l.allocated).bad())
        l.allocated = 0;
    OFString pi;
    if (photometric && photometric->getOFString(pi, 0).good())
        l.photometric = TrimString(pi.c_str(), kBlanks);
    // A damaged frame count, -1, skips this check, since the frame arithmetic in CheckPixelData
    // needs a count that is not negative.
    if (f.frames >= 0)
        l.pixelData = CheckPixelData(name, f.frames, ds, pixels, r, c, l.allocated);
    OFString inst;
    // A blank instance number is the same as none. One with text that cannot be read leaves
    // hasInstance false and its reason in instanceProblem, so the two cases can be told apart
    // later.
    if (instance && instance->getOFString(inst, 0).good() && !TrimString(inst.c_str(), kBlanks).empty()) {
        f.hasInstance = InstanceNumberValue(std::string_view(inst.c_str(), inst.length()), f.instance);
        if (!f.hasInstance)
            f.instanceProblem = NumberProblem(instance, *NumberKind(DCM_InstanceNumber), name);
    }
    long stated = 0;
    if (imagesInAcquisition && imagesInAcquisition->getOFString(text, 0).good()
        && IntegerStringValue(std::string_view(text.c_str(), text.length()), stated) && stated > 0)
        f.statedImages = stated;
    f.hasAcquisition = acquisition && acquisition->getOFString(text, 0).good()
        && IntegerStringValue(std::string_view(text.c_str(), text.length()), f.acquisition);
    double v = 0;
    // With functional groups, frame 0 speaks for the whole file here. The return below leaves the
    // layout's spacing fields unset, since the top-level spacing is read only for files without
    // groups.
    if (groups) {
        f.hasOrientation = FrameOrientation(ds, 0, f.orientation);
        f.hasPosition = FramePosition(ds, 0, false, f.position);
        // A slope of 0 would turn every pixel into the intercept, so it is passed over and f.slope
        // keeps its earlier value.
        if (FrameDecimal(ds, 0, DCM_PixelValueTransformationSequence, DCM_RescaleSlope, 0, v) && v != 0)
            f.slope = v;
        if (FrameDecimal(ds, 0, DCM_PixelValueTransformationSequence, DCM_RescaleIntercept, 0, v))
            f.intercept = v;
        return;
    }
    // As CheckedDistances reads it.
    l.spacing = 0;
    if (spacing) {
        OFString whole;
        spacing->getOFStringArray(whole);
        l.spacingText = QString::fromLatin1(whole.c_str());
        l.spacingValues = spacing->getVM();
        // spacing is 0 for absent, 1 for usable and 2 for unusable. "0.5\0.5" stays at 1; "0.5"
        // has too few values and "0.5\0" a zero distance, so both end at 2.
        l.spacing = l.spacingValues >= 2 ? 1 : 2;
        for (unsigned long i = 0; i < 2 && l.spacing == 1; ++i)
            if (!ElementDecimal(spacing, i, l.pixelSpacing[i]) || !UsableDistance(l.pixelSpacing[i]))
                l.spacing = 2;
    }
    // Assumed true until a value fails, which also ends the loop. An absent element fails at the
    // first value. The values read before a failure stay in the array, so the flag has to be asked
    // before they are used as an orientation.
    f.hasOrientation = true;
    for (unsigned long i = 0; i < 6 && f.hasOrientation; ++i)
        f.hasOrientation = ElementDecimal(orientation, i, f.orientation[i]);
    f.hasPosition = true;
    for (unsigned long i = 0; i < 3 && f.hasPosition; ++i)
        f.hasPosition = ElementDecimal(position, i, f.position[i]);
    if (ElementDecimal(slope, 0, v) && v != 0)
        f.slope = v;
    if (ElementDecimal(intercept, 0, v))
        f.intercept = v;
}

void TakeFileFacts(DcmFileFormat& file, const std::string& name, FileFacts& f)
{
    TakeFacts(file, name, f);
    // Cleared first, or IsShownImage would return the stored verdict instead of judging the facts
    // just taken. It must also come after TakeFacts, which supplies the class, modality and image
    // flag it judges by.
    f.shownImage = -1;
    f.shownImage = IsShownImage(f) ? 1 : 0;
    if (!f.image)
        return;
    // A text by which files of like size and orientation can be matched. An axial 512 x 512 slice
    // gives "512x512 1.00 0.00 0.00 0.00 1.00 0.00"; rounding to two decimals makes 0.001 and
    // 0.002 read alike.
    f.geometry = std::to_string(f.rows) + "x" + std::to_string(f.cols);
    for (const double o : f.orientation) {
        // Two decimals with a point, whatever the language setting.
        char text[32];
        const auto r = std::to_chars(text, text + sizeof text, o, std::chars_format::fixed, 2);
        f.geometry += ' ';
        f.geometry.append(text, r.ptr);
    }
}

} // namespace solvane::dicomread

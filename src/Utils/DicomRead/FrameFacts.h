#pragma once

#include <QString>

#include <string>
#include <string_view>

#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcxfer.h>

// The facts of one DICOM file and of its frames, as the series read takes
// them: decimal values, positions and orientations (from the functional
// groups of an enhanced object where it has them), frame counts, and
// whether the pixel data can hold what the header states.
namespace solvane::dicomread {

// A file's own pixel layout, taken on the thread that loaded it.
struct FileLayout
{
    Uint16 rows = 0, cols = 0, samples = 1, allocated = 0;
    std::string photometric;  // trimmed
    // Why its pixel data cannot hold the frames it states, or cannot be
    // decoded here; empty when it can.
    QString pixelData;
    // Its Pixel Spacing, where a file without functional groups has its one
    // place: 0 none, 1 usable distances, 2 not; -1 not taken here.
    int spacing = -1;
    double pixelSpacing[2] = {0, 0};
    QString spacingText;
    unsigned long spacingValues = 0;
};

// What the series choice and the slice list read of a file, taken on the
// thread that loaded it, so that the serial part of the read only compares.
struct FileFacts
{
    FileLayout layout;
    bool image = false;  // Pixel Data and a size
    bool doseGrid = false;  // an RT dose grid, no image of the patient
    bool named = false;  // it names its series
    std::string uid;     // its series
    std::string geometry;  // its size and orientation, as the series choice groups files
    Uint16 rows = 0, cols = 0;
    int frames = 1;      // as FrameCount answers
    long instance = 0;
    bool hasInstance = false;  // it states an Instance Number that can be read
    // Why the Instance Number it states cannot be read; it then orders
    // nothing, and only a series that must be stacked by its numbers refuses.
    QString instanceProblem;
    long statedImages = 0;  // its Images in Acquisition, 0 where none can be read
    bool hasAcquisition = false;  // it states an Acquisition Number that can be read
    long acquisition = 0;
    std::string instanceUid;   // its SOP Instance UID, trimmed
    // Whose image it is: Patient ID, Patient's Name, Patient's Birth Date and
    // Study Instance UID, trimmed; the name as ComparedName gives it, the date
    // as YYYYMMDD. Empty where the file does not say.
    std::string patientId, patientName, birthDate, studyUid;
    bool hasOrientation = false;
    double orientation[6] = {0, 0, 0, 0, 0, 0};  // of frame 0, as far as it could be read
    // Frame 0, which is the slice of a single-frame file.
    bool hasPosition = false;
    double position[3] = {0, 0, 0};
    double slope = 1, intercept = 0;
    std::string sopClass;  // from the data set, else the meta header; trimmed
    std::string modality;  // upper case, trimmed
    bool localizer = false;  // its Image Type says LOCALIZER
    bool secondary = false;  // its Image Type says SECONDARY: a screenshot or capture
    // IsShownImage as TakeFileFacts told it, on the thread that loaded the
    // file; -1 where it was not (the facts were put together otherwise).
    signed char shownImage = -1;
    // Why one of the number elements the read takes (position, orientation,
    // rescale, slice spacing, numbering) is no number as DICOM writes it, or
    // has too few or too many values; the text names the file. Empty when
    // each can be read.
    QString numbers;
};

// A Patient's Name as compared (ComparedPersonName), decoded by the file's
// Specific Character Set.
std::string ComparedName(DcmElement* name, DcmElement* characterSet);

// Two values that agree where both are known (an empty one is unknown).
bool SameKnown(const std::string& a, const std::string& b);

// One value of a decimal string (DS) as DICOM writes it: padded with spaces,
// a sign, digits with an optional point and an optional exponent; nothing
// else ("0x1p-2", "inf", "1,5"). Read the same whatever the language setting.
bool DecimalStringValue(std::string_view text, double& out);

// One value of an integer string (IS): padded with spaces, a sign and decimal
// digits, within 32 bits.
bool IntegerStringValue(std::string_view text, long& out);

// An Instance Number as writers give it: an integer of any size a long holds,
// or a decimal of a whole value ("1.0", "1.5E15"), as near as a double holds it.
bool InstanceNumberValue(std::string_view text, long& out);

// One value of a decimal element, as DecimalStringValue reads it.
bool ElementDecimal(DcmElement* element, unsigned long pos, double& out);

bool DecimalValue(DcmItem* item, const DcmTagKey& tag, unsigned long pos, double& out);

bool Position(DcmItem* item, double p[3]);

// The item of a functional-group macro for one frame of an enhanced
// multi-frame object: the frame's own first, else the shared one.
DcmItem* MacroItem(DcmItem* ds, int frame, const DcmTagKey& macro);

// A decimal value of one frame: from its functional-group macro where the
// file has one, else from the dataset itself.
bool FrameDecimal(DcmItem* ds, int frame, const DcmTagKey& macro, const DcmTagKey& tag, unsigned long pos,
                  double& out);

// Values [0, count) of a decimal element of one frame, each from its
// functional-group macro where the file has it there, else from the dataset;
// the macro item is looked up once.
bool FrameDecimals(DcmItem* ds, int frame, const DcmTagKey& macro, const DcmTagKey& tag, int count, double* out);

bool FramePosition(DcmItem* ds, int frame, bool ownOnly, double p[3]);

bool FrameOrientation(DcmItem* ds, int frame, double o[6]);

// Frames of a file: 1 when Number of Frames is missing, -1 when it is not
// a number (the file's frames cannot be told).
int FramesOf(DcmElement* numberOfFrames);

int FrameCount(DcmItem* ds);

// Distances in mm a series can have: below a tenth of a micrometre or above
// a metre the views would show nothing or overflow.
bool UsableDistance(double mm);

// Where a decimal element stands for a frame: its functional-group macro
// item, else the dataset; null when it is in neither.
DcmItem* DecimalHolder(DcmItem* ds, int frame, const DcmTagKey& macro, const DcmTagKey& tag);

// A distance element of a frame that is present: its first count values,
// each a usable distance (values past them place nothing); false with the
// element's text and its number of values when they are not.
bool CheckedDistances(DcmItem* ds, int frame, const DcmTagKey& macro, const DcmTagKey& tag, int count,
                      double* out, QString& text, unsigned long* values = nullptr);

// Why a Pixel Spacing of who (a file or a frame) cannot be read: too few
// values, or one that is no usable distance.
QString PixelSpacingProblem(const QString& who, const QString& text, unsigned long values);

// Why a number element of a frame, present, cannot be read (as the series
// would refuse it); empty when it can or is absent.
QString UnreadableFrameNumber(DcmItem* ds, int frame, const DcmTagKey& macro, const DcmTagKey& tag,
                              const std::string& name);

// A file that carries an image: Pixel Data and a non-zero size.
bool IsImage(DcmItem* item);

Uint16 U16(DcmItem* item, const DcmTagKey& tag, Uint16 fallback);

// The fewest compressed bytes a frame can take in a syntax whose codes
// have a floor: lossless JPEG spends at least one bit per pixel, baseline
// and extended JPEG two bits per 8 x 8 block, RLE two bytes per 128 bytes
// of a byte plane. 0 where the syntax has no floor.
quint64 LeastCompressedFrameBytes(E_TransferSyntax xfer, int rows, int cols, int bytesPerPixel);

// Compressed pixel data must hold the frames its header declares: at least
// one fragment each, and no fewer bytes than the codec can write them in.
// Checked before a volume is reserved for them.
QString CheckCompressedFrames(const std::string& name, int frames, DcmElement* element, int rows, int cols,
                              int bytesPerPixel);

// Whether a file's pixel data can hold the frames it states, of the size it
// states, and be decoded here; answers why not, or an empty text.
QString CheckPixelData(const std::string& name, int frames, DcmDataset* ds, DcmElement* pixels, int rows, int cols,
                       int allocated);

// Whether one frame's pixel data can be decoded at all.
bool CanDecode(DcmDataset* ds, int frame);

// Whether a file's image can be a slice of the series the viewer shows, and
// so take part in the series choice: image storage (by its SOP class, where
// it states one) of a modality the viewer shows. A segmentation, an RT dose
// grid, structure set, plan or RT image, a report, a presentation state, an
// encapsulated document or a key object is none, whatever it holds.
bool IsShownImage(const FileFacts& f);

// Whether a shown image is of a kind that makes a volume: a slice of CT (the
// study's kind), MR, PET, nuclear medicine or a 3D X-ray reconstruction, by
// its SOP class where it states one. A secondary capture, a radiograph, a
// photograph or another single picture is none, whatever it holds.
bool MakesAVolume(const FileFacts& f);

// Whether a shown image is greyscale, as a slice of a volume is.
bool IsGreyscale(const FileFacts& f);

// Whether a shown image is a slice of a volume by the facts the reader has
// of it: of a kind that makes one, greyscale, and by its Image Type no
// screenshot, capture or localizer. A reconstruction (DERIVED\PRIMARY) is.
bool IsVolumeSlice(const FileFacts& f);

// The kind of object a file is, as the user reads it: its SOP class by name
// ("CT Image", "Segmentation"), else its modality.
QString KindOf(const FileFacts& f);

// The series a file names; empty when it names none.
std::string SeriesUidOf(DcmFileFormat* file);

// Whether a file says it is an image, by its SOP class (in its meta header
// or its dataset), whatever it holds.
bool ClaimsImage(DcmFileFormat& file);

// The facts of a file that loaded, read as FrameOrientation, FramePosition,
// FrameDecimal and the others read them. DCMTK finds an element by walking
// the data set's list, a missing one by walking all of it: the elements are
// taken in one pass, and a file with functional groups (an enhanced
// multi-frame object) goes the long way.
void TakeFacts(DcmFileFormat& file, const std::string& name, FileFacts& f);

// The facts of a file that loaded, and its geometry for the series choice.
void TakeFileFacts(DcmFileFormat& file, const std::string& name, FileFacts& f);

} // namespace solvane::dicomread

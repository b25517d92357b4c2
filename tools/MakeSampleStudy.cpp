// Writes the bundled sample study: a synthetic dental CBCT phantom of
// 280 x 280 x 200 voxels of 0.3 mm, stored unsigned with intercept -1024.
// Usage: MakeSampleStudy <output folder>
#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

namespace {

// Computes each voxel of the phantom from plain geometry and saves one CT file per slice. The
// jaw's outline in the xy plane does not depend on height, so BuildPlane works out once, for each
// pixel, its distance to the arch, its position along it and the tooth over it. Hu combines that
// map with z to give a Hounsfield value, and main shifts the value by 1024 into unsigned pixels.
// The slices share their study, series and frame identifiers, which are therefore made before the
// slice loop.
constexpr int kCols = 280, kRows = 280, kSlices = 200;
constexpr double kSpacing = 0.3;
constexpr int kTeeth = 14;

struct Plane
{
    // The three vectors hold one entry per pixel at index y * kCols + x, the order main also uses
    // for the pixel data.
    std::vector<float> dist;  // distance to the arch curve, voxels
    std::vector<float> along; // arch parameter of the nearest point, 0..1
    std::vector<int> tooth;   // tooth index or -1
};

// The arch: a parabola opening towards the back of the head.
void ArchPoint(double t, double& x, double& y)
{
    const double u = 2 * t - 1;  // -1 .. 1 from one side to the other
    // x runs from 45 to 235; y is 60 in the middle, the front of the jaw, and 190 at both ends.
    x = 140 + 95 * u;
    y = 60 + 130 * u * u;
}

Plane BuildPlane()
{
    // 600 steps keep neighbouring samples less than a voxel apart: at the steep ends a step is
    // 95/300 in x and 260/300 in y, about 0.92 voxel. So the nearest sample can stand for the
    // nearest point of the curve.
    constexpr int kSamples = 600;
    std::vector<double> px(kSamples + 1), py(kSamples + 1);
    for (int i = 0; i <= kSamples; ++i)
        ArchPoint(double(i) / kSamples, px[std::size_t(i)], py[std::size_t(i)]);
    std::vector<double> tx(kTeeth), ty(kTeeth);
    for (int i = 0; i < kTeeth; ++i)
        ArchPoint((i + 0.5) / kTeeth, tx[std::size_t(i)], ty[std::size_t(i)]);

    Plane p;
    p.dist.resize(std::size_t(kCols) * kRows);
    p.along.resize(p.dist.size());
    p.tooth.assign(p.dist.size(), -1);
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kCols; ++x) {
            const std::size_t i = std::size_t(y) * kCols + std::size_t(x);
            // Squared distances are compared and the root is taken once at the end. The start
            // value exceeds any squared distance in the plane, so the first sample always replaces
            // it.
            double best = 1e9;
            int at = 0;
            for (int s = 0; s <= kSamples; ++s) {
                const double dx = x - px[std::size_t(s)], dy = y - py[std::size_t(s)];
                const double d = dx * dx + dy * dy;
                if (d < best) {
                    best = d;
                    at = s;
                }
            }
            p.dist[i] = float(std::sqrt(best));
            p.along[i] = float(double(at) / kSamples);
            for (int t = 0; t < kTeeth; ++t) {
                const double dx = x - tx[std::size_t(t)], dy = y - ty[std::size_t(t)];
                // A tooth is a disc of radius 10 voxels, 3 mm. Front centres lie about 13.6 voxels
                // apart, so their discs overlap and the higher index wins; Hu tests only for -1,
                // so this does not change the image.
                if (dx * dx + dy * dy <= 10.0 * 10.0)
                    p.tooth[i] = t;
            }
        }
    return p;
}

// The first matching test wins, so the order matters: air, teeth, jaw, then soft tissue. Teeth and
// jaw overlap from z = 95 to 129, and testing the jaw first would hide the roots in bone.
double Hu(const Plane& p, int x, int y, int z)
{
    const std::size_t i = std::size_t(y) * kCols + std::size_t(x);
    const double ex = (x - 140) / 128.0, ey = (y - 135) / 122.0;
    if (ex * ex + ey * ey > 1.0)
        return -1000;  // air
    const double d = p.dist[i];
    // Teeth: roots in the bone, crowns of enamel above it.
    if (p.tooth[i] >= 0 && z >= 95 && z < 165)
        return z >= 128 ? 2500 : 1800;
    // Mandible: cortical shell around cancellous bone.
    if (d <= 15 && z >= 30 && z < 130) {
        const double t = p.along[i];
        // Nerve canal in each posterior half of the arch.
        const double dz = z - (55 + 10 * std::abs(2 * t - 1));
        // A tube of radius 3 voxels whose centre rises from z = 58 at t = 0.35 to 65 at t = 0.
        // That keeps it well below the roots, which start at z = 95.
        if ((t < 0.35 || t > 0.65) && d * d + dz * dz <= 3.0 * 3.0)
            return 30;
        // The shell is 4 voxels thick: d from 11 to 15 at the sides, slices 30 to 33 below and 126
        // to 129 above.
        const bool cortex = d > 11 || z < 34 || z >= 126;
        // The remainder gives a repeatable grain from 700 to 760 instead of a flat value.
        return cortex ? 1500 : 700 + 10 * ((x + y + z) % 7);
    }
    return 40;  // soft tissue
}

std::string NewUid(const char* root)
{
    char uid[100];
    return dcmGenerateUniqueIdentifier(uid, root);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QFile::decodeName(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    const Plane plane = BuildPlane();
    const std::string study = NewUid(SITE_STUDY_UID_ROOT);
    const std::string series = NewUid(SITE_SERIES_UID_ROOT);
    const std::string frame = NewUid(SITE_SERIES_UID_ROOT);
    std::vector<Uint16> pixels(std::size_t(kCols) * kRows);
    for (int z = 0; z < kSlices; ++z) {
        // Hu returns -1000 to 2500, stored as 24 to 3524. A new tissue value must stay within
        // -1024 to 3071 to fit the 12 unsigned bits declared below.
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kCols; ++x)
                pixels[std::size_t(y) * kCols + std::size_t(x)] = Uint16(Hu(plane, x, y, z) + 1024);
        DcmFileFormat file;
        DcmDataset* ds = file.getDataset();
        ds->putAndInsertString(DCM_SpecificCharacterSet, "ISO_IR 192");
        ds->putAndInsertString(DCM_SOPClassUID, UID_CTImageStorage);
        ds->putAndInsertString(DCM_SOPInstanceUID, NewUid(SITE_INSTANCE_UID_ROOT).c_str());
        ds->putAndInsertString(DCM_StudyInstanceUID, study.c_str());
        ds->putAndInsertString(DCM_SeriesInstanceUID, series.c_str());
        ds->putAndInsertString(DCM_FrameOfReferenceUID, frame.c_str());
        ds->putAndInsertString(DCM_Modality, "CT");
        ds->putAndInsertString(DCM_PatientName, "SAMPLE^PHANTOM");
        ds->putAndInsertString(DCM_PatientID, "SAMPLE0001");
        ds->putAndInsertString(DCM_PatientBirthDate, "19700101");
        ds->putAndInsertString(DCM_PatientAge, "056Y");
        ds->putAndInsertString(DCM_PatientSex, "O");
        ds->putAndInsertString(DCM_StudyDate, "20260101");
        ds->putAndInsertString(DCM_StudyTime, "090000");
        ds->putAndInsertString(DCM_StudyDescription, "Sample dental phantom");
        ds->putAndInsertString(DCM_SeriesDescription, "Synthetic CBCT 0.3 mm");
        ds->putAndInsertString(DCM_KVP, "90");
        ds->putAndInsertString(DCM_XRayTubeCurrent, "8");
        ds->putAndInsertString(DCM_SeriesNumber, "1");
        ds->putAndInsertString(DCM_InstanceNumber, std::to_string(z + 1).c_str());
        // As std::to_string wrote it, with a point whatever the language setting.
        const std::string pos = "-42\\-42\\" + QByteArray::number(z * kSpacing, 'f', 6).toStdString();
        // -42 is -140 * 0.3, which puts column and row 140 at zero. This text and the 0.3 strings
        // below do not follow kCols, kRows or kSpacing, so change them together.
        ds->putAndInsertString(DCM_ImagePositionPatient, pos.c_str());
        ds->putAndInsertString(DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0");
        ds->putAndInsertString(DCM_PixelSpacing, "0.3\\0.3");
        ds->putAndInsertString(DCM_SliceThickness, "0.3");
        ds->putAndInsertUint16(DCM_SamplesPerPixel, 1);
        ds->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
        ds->putAndInsertUint16(DCM_Rows, kRows);
        ds->putAndInsertUint16(DCM_Columns, kCols);
        ds->putAndInsertUint16(DCM_BitsAllocated, 16);
        ds->putAndInsertUint16(DCM_BitsStored, 12);
        ds->putAndInsertUint16(DCM_HighBit, 11);
        ds->putAndInsertUint16(DCM_PixelRepresentation, 0);
        ds->putAndInsertString(DCM_RescaleIntercept, "-1024");
        ds->putAndInsertString(DCM_RescaleSlope, "1");
        ds->putAndInsertString(DCM_RescaleType, "HU");
        ds->putAndInsertString(DCM_WindowCenter, "500");
        ds->putAndInsertString(DCM_WindowWidth, "3000");
        // The length counts 16-bit words, not bytes. DCMTK copies the array, so the next slice can
        // reuse the buffer.
        ds->putAndInsertUint16Array(DCM_PixelData, pixels.data(), unsigned(pixels.size()));
        // Padding to four digits, IM0001 to IM0200, makes name order equal slice order.
        const QString name = QStringLiteral("IM%1").arg(z + 1, 4, 10, QLatin1Char('0'));
        const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
        const OFCondition c = file.saveFile(path.constData(), EXS_LittleEndianExplicit);
        if (c.bad()) {
            std::fprintf(stderr, "cannot write %s: %s\n", path.constData(), c.text());
            return 1;
        }
    }
    return 0;
}

/*
 * Pins the content of the DICOM tag table and the name lookup built on it. Names are asked of one
 * shared dictionary through FindName, while VRs are read from the raw rows, because the lookup
 * does not give them; expectRows joins the two for the lists of expected rows. Other tests walk
 * the whole table to check uniqueness, spelling rules and row counts. A change to the table can
 * therefore fail here in several places, and the lists and counts have to be kept in step with it.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QString>

#include <cstring>
#include <memory>

#include "DicomDictionary.h"
#include "DicomDictionaryTable.h"

namespace {

// Created on the first call and kept until the program ends, so the reference stays valid across
// tests. Since they share it, a lookup that altered its state would show up in later ones.
const DicomDictionary& dictionary()
{
    // Built once: the same object serves every lookup, as in the program.
    static const std::unique_ptr<DicomDictionary> dict = std::make_unique<DicomDictionary>();
    return *dict;
}

// The compiled-in row of a tag text, or null; the dictionary itself gives no VR.
const DicomDictionaryRow* tableRow(const char* tag)
{
    // A plain scan that compares the text exactly, including case and brackets, and stops at the
    // first match. The result points into the static table, so it is not to be freed and stays
    // valid after the text passed in is gone.
    for (int i = 0; i < kDicomDictionaryRowCount; ++i)
        if (std::strcmp(kDicomDictionaryRows[i].tag, tag) == 0)
            return &kDicomDictionaryRows[i];
    return nullptr;
}

// One expected entry, made of pointers to string literals, so that the lists below can be written
// as plain arrays.
struct Row
{
    const char* tag;
    const char* name;
    const char* vr; // nullptr: the registry's VR, not checked here
};

// Checks the half-open range from begin up to, but not including, end. A tag without a row ends
// this function, leaving the remaining rows of the list unchecked, but the calling test goes on; a
// wrong name or VR is only recorded and the loop continues.
void expectRows(const Row* begin, const Row* end)
{
    for (const Row* r = begin; r != end; ++r) {
        SCOPED_TRACE(r->tag);
        EXPECT_EQ(dictionary().FindName(QString::fromLatin1(r->tag)), QString::fromLatin1(r->name));
        const DicomDictionaryRow* row = tableRow(r->tag);
        // Has to stop here on null, since row is dereferenced next.
        ASSERT_NE(row, nullptr);
        if (r->vr) {
            EXPECT_STREQ(row->vr, r->vr);
        }
    }
}

TEST(DicomDictionary, LookupEdgeCases)
{
    struct Case { QString tag; QString name; };
    // The key is the exact text: upper-case digits, both brackets and no blanks around it. A
    // lower-case "(7fe0,0010)" or a trailing blank finds nothing. The same goes for a private tag,
    // for the item and delimiter tags of group FFFE, and for the second overlay group 6002,
    // although 6000 is present.
    const Case cases[] = {
        {"(0010,0010)", "Patient's Name"},
        {"(7FE0,0010)", "Pixel Data"},
        {"(0004,1220)", "Directory Record Sequence"},
        {"(0002,0000)", "Group 0002 Length"},
        {"(0000,0000)", "Group 0000 Length"},
        {"(5000,0000)", "Group 50xx Length"},
        {"(6000,0010)", "Overlay Rows"},
        {"(6002,0010)", QString()},
        {"(1010,0000)", "Zonal Map"},
        {"(1010,0001)", QString()},
        {"(FFFE,E000)", QString()},
        {"(FFFE,E00D)", QString()},
        {"(FFFE,E0DD)", QString()},
        {"(0009,0010)", QString()},
        {"(7fe0,0010)", QString()},
        {"7FE0,0010", QString()},
        {"(7FE0,0010) ", QString()},
        {" (7FE0,0010)", QString()},
        {"", QString()},
        {QString(), QString()},
        {"(0040,E031)", "Repository Unique ID"},
        {"(0040,E030)", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag.toStdString());
        const QString name = dictionary().FindName(c.tag);
        EXPECT_EQ(name, c.name);
        // Qt treats a null and an empty QString as equal, so the comparison above would accept ""
        // for an unknown tag. This line demands a null string, which lets callers tell "no such
        // tag" from a name.
        EXPECT_EQ(name.isNull(), c.name.isNull());
    }
}

TEST(DicomDictionary, EveryTagFindsItsOwnNonEmptyName)
{
    // Holds the tags met so far, so a repeat is noticed at its second row.
    QSet<QString> seen;
    for (int i = 0; i < kDicomDictionaryRowCount; ++i) {
        const DicomDictionaryRow& row = kDicomDictionaryRows[i];
        SCOPED_TRACE(row.tag);
        const QString tag = QString::fromLatin1(row.tag);
        // With two rows for one tag, a lookup by tag could return just one of the names and the
        // other row would be out of reach.
        EXPECT_FALSE(seen.contains(tag)) << "tag text in two rows";
        seen.insert(tag);
        // Goes through the dictionary rather than the row, so each row is checked for being loaded
        // and for being filed under its own tag.
        const QString name = dictionary().FindName(tag);
        EXPECT_FALSE(name.isEmpty());
        EXPECT_EQ(name, QString::fromLatin1(row.name));
    }
}

TEST(DicomDictionary, TagTextsNamesAndVrsFollowTheTableConventions)
{
    // Anchored at both ends, with upper-case hexadecimal digits only. The first capture is the
    // group: "(7FE0,0010)" gives 7FE0, which is 32736 and even.
    static const QRegularExpression tagForm("^\\(([0-9A-F]{4}),([0-9A-F]{4})\\)$");
    // Each row has to carry exactly one of these 26 codes. A combined entry such as "US or SS"
    // fails, and so does a code outside the set, such as UN.
    const QSet<QString> vrCodes = {"AE", "AS", "AT", "CS", "DA", "DS", "DT", "FD", "FL",
                                   "IS", "LO", "LT", "OB", "OF", "OW", "PN", "SH", "SL",
                                   "SQ", "SS", "ST", "TM", "UI", "UL", "US", "UT"};
    for (int i = 0; i < kDicomDictionaryRowCount; ++i) {
        const DicomDictionaryRow& row = kDicomDictionaryRows[i];
        SCOPED_TRACE(row.tag);
        const QRegularExpressionMatch m = tagForm.match(QString::fromLatin1(row.tag));
        // Ends the test at the first malformed tag, because the group is taken from the match
        // below.
        ASSERT_TRUE(m.hasMatch());
        const uint group = m.captured(1).toUInt(nullptr, 16);
        // Odd groups belong to private elements, as in 0009, whose remainder is 1.
        EXPECT_EQ(group % 2, 0u) << "private group";
        EXPECT_NE(group, 0xFFFEu) << "item and delimitation elements are named by the reader";
        EXPECT_TRUE(vrCodes.contains(QString::fromLatin1(row.vr))) << row.vr;
        // Accepts the blank up to the tilde. Where char is signed, a byte above 7F is negative and
        // fails the first comparison; where it is unsigned, it fails the second. An empty name
        // passes this loop and is caught by the test of non-empty names instead.
        for (const char* c = row.name; *c; ++c)
            EXPECT_TRUE(*c >= 0x20 && *c < 0x7F) << "name not plain ASCII: " << row.name;
    }
}

TEST(DicomDictionary, NamesKeptWithPluralAndMicroForms)
{
    // The "(s)" is part of the name and is compared literally. Micro units are written with a
    // plain u, as in "uAs", since a real micro sign would break the ASCII rule checked above.
    const Row rows[] = {
        {"(0008,1048)", "Physician(s) of Record", "PN"},
        {"(0008,1049)", "Physician(s) of Record Identification Sequence", "SQ"},
        {"(0008,1060)", "Name of Physician(s) Reading Study", "PN"},
        {"(0008,1062)", "Physician(s) Reading Study Identification Sequence", "SQ"},
        {"(0008,2130)", "Event Elapsed Time(s)", "DS"},
        {"(0008,2132)", "Event Timer Name(s)", "LO"},
        {"(0018,0086)", "Echo Number(s)", "IS"},
        {"(0018,1019)", "Secondary Capture Device Software Version(s)", "LO"},
        {"(0018,1020)", "Software Version(s)", "LO"},
        {"(0018,1149)", "Field of View Dimension(s)", "IS"},
        {"(0018,1190)", "Focal Spot(s)", "DS"},
        {"(0018,7026)", "Detector Active Dimension(s)", "DS"},
        {"(0018,9428)", "Intensifier Active Dimension(s)", "FL"},
        {"(0018,9461)", "Field of View Dimension(s) in Float", "FL"},
        {"(0018,9801)", "Depth(s) of Focus", "FD"},
        {"(0028,6030)", "Mask Pointer(s)", "US"},
        {"(0018,1153)", "Exposure in uAs", "IS"},
        {"(0018,8150)", "Exposure Time in uS", "DS"},
        {"(0018,8151)", "X-Ray Tube Current in uA", "DS"},
    };
    expectRows(std::begin(rows), std::end(rows));
}

TEST(DicomDictionary, NamesWithTrialOrRetiredMark)
{
    // The mark is part of the stored name and comes in three spellings: "(Trial)", "- Trial" and
    // "(Retired)". Dropping it or unifying the spelling changes what FindName returns.
    const Row rows[] = {
        {"(0008,2251)", "Anatomic Structure Space Or Region Code Sequence (Trial)", "SQ"},
        {"(0008,2253)", "Anatomic Portal Of Entrance Code Sequence (Trial)", "SQ"},
        {"(0008,2255)", "Anatomic Approach Direction Code Sequence (Trial)", "SQ"},
        {"(0008,2256)", "Anatomic Perspective Description (Trial)", "ST"},
        {"(0008,2257)", "Anatomic Perspective Code Sequence (Trial)", "SQ"},
        {"(0008,2258)", "Anatomic Location Of Examining Instrument Description (Trial)", "ST"},
        {"(0008,2259)", "Anatomic Location Of Examining Instrument Code Sequence (Trial)", "SQ"},
        {"(0008,225A)", "Anatomic Structure Space Or Region Modifier Code Sequence (Trial)", "SQ"},
        {"(0008,225C)", "OnAxis Background Anatomic Structure Code Sequence (Trial)", "SQ"},
        {"(0018,9096)", "Parallel Reduction Factor In-plane (Retired)", "FD"},
        {"(0040,0552)", "Specimen Description Sequence - Trial", "SQ"},
        {"(0040,0553)", "Specimen Description - Trial", "ST"},
        {"(0040,09F8)", "Vital Stain Code Sequence - Trial", "SQ"},
        {"(0040,A353)", "Address - Trial", "ST"},
        {"(0040,A354)", "Telephone Number - Trial", "LO"},
        {"(0070,0040)", "Image Rotation (Retired)", "IS"},
        {"(0070,0050)", "Displayed Area Top Left Hand Corner (Trial)", "US"},
        {"(0070,0051)", "Displayed Area Bottom Right Hand Corner (Trial)", "US"},
    };
    expectRows(std::begin(rows), std::end(rows));

    // No other row carries such a mark.
    int marked = 0;
    // Counts over the whole table. A name has one ending, so a row adds at most 1. As the 18 rows
    // above are already checked one by one, a total of 18 means that there are no others.
    for (int i = 0; i < kDicomDictionaryRowCount; ++i) {
        const QString name = QString::fromLatin1(kDicomDictionaryRows[i].name);
        if (name.endsWith("(Trial)") || name.endsWith("- Trial") || name.endsWith("(Retired)"))
            ++marked;
    }
    EXPECT_EQ(marked, int(std::size(rows)));
}

TEST(DicomDictionary, NamesWrittenTheEditionsWay)
{
    // The comparison is case-sensitive, so uneven spelling has to stay: (0018,1312) has "In-Plane"
    // while (0018,9231) has "in-Plane", and "Zero fills" keeps its small f. Tidying the capitals
    // or hyphens in the table fails here.
    const Row rows[] = {
        {"(0000,0400)", "FIND Location", "AE"},
        {"(0000,0800)", "Data Set Type", "US"},
        {"(0000,1020)", "Number of Remaining Suboperations", "US"},
        {"(0000,1021)", "Number of Completed Suboperations", "US"},
        {"(0000,1022)", "Number of Failed Suboperations", "US"},
        {"(0000,1023)", "Number of Warning Suboperations", "US"},
        {"(0000,4000)", "DIALOG Receiver", "AT"},
        {"(0000,5180)", "Magnification Type", "CS"},
        {"(0008,1167)", "Multi-Frame Source SOP Instance UID", "UI"},
        {"(0008,9237)", "Referenced Presentation State Sequence", "SQ"},
        {"(0018,1180)", "Collimator/Grid Name", "SH"},
        {"(0018,1312)", "In-Plane Phase Encoding Direction", "CS"},
        {"(0018,9066)", "Number of Zero fills", "US"},
        {"(0018,9069)", "Parallel Reduction Factor In-Plane", "FD"},
        {"(0018,9168)", "Parallel Reduction Factor Second In-Plane", "FD"},
        {"(0018,9231)", "MR Acquisition Phase Encoding Steps in-Plane", "US"},
        {"(0020,9162)", "In-Concatenation Number", "US"},
        {"(0020,9163)", "In-Concatenation Total Number", "US"},
        {"(0022,0037)", "Along-Scan Spatial Resolution", "FL"},
        {"(0022,0038)", "Maximum Along-Scan Distortion", "FL"},
        {"(0022,0048)", "Across-Scan Spatial Resolution", "FL"},
        {"(0022,0049)", "Maximum Across-Scan Distortion", "FL"},
        {"(0028,9505)", "Multi-Frame Presentation Sequence", "SQ"},
        {"(0040,072A)", "X offset in Slide Coordinate System", "DS"},
        {"(0040,073A)", "Y offset in Slide Coordinate System", "DS"},
        {"(0040,074A)", "Z offset in Slide Coordinate System", "DS"},
        {"(0040,1006)", "Placer Order Number/Procedure", "SH"},
        {"(0040,1007)", "Filler Order Number/Procedure", "SH"},
        {"(0040,A050)", "Continuity of Content", "CS"},
        {"(0062,0002)", "DICOM Segment Sequence", "SQ"},
        {"(0062,0004)", "DICOM Segment Number", "US"},
        {"(0062,0006)", "DICOM Segment Description", "ST"},
        {"(0074,1216)", "UPS Performed Procedure Sequence", "SQ"},
        {"(0074,1246)", "UPS List Status", "CS"},
        // rows given in full
        {"(0018,1810)", "Acquisition Time Stamp", "DT"},
        {"(0018,9430)", "Position of Isocenter Projection", "US"},
        {"(0040,A0A0)", "Type of Reference", "CS"},
        {"(0040,A290)", "Coordinate Geometric Type", "LO"},
        {"(0040,A29A)", "Pixel Coordinate Set", "US"},
        {"(0040,E031)", "Repository Unique ID", "UI"},
        {"(0040,E032)", "Home Community ID", "UI"},
        {"(0074,100A)", "Contact URI", "ST"},
    };
    expectRows(std::begin(rows), std::end(rows));
}

TEST(DicomDictionary, RetiredElementsKeepThePlainName)
{
    // The twelve names that stand in two rows, a retired and a current one.
    const Row rows[] = {
        {"(0000,0800)", "Data Set Type", "US"},
        {"(0008,0040)", "Data Set Type", "US"},
        {"(0018,6039)", "Doppler Sample Volume X Position", "SL"},
        {"(0018,6038)", "Doppler Sample Volume X Position", "UL"},
        {"(0018,603B)", "Doppler Sample Volume Y Position", "SL"},
        {"(0018,603A)", "Doppler Sample Volume Y Position", "UL"},
        {"(0018,603D)", "TM-Line Position X0", "SL"},
        {"(0018,603C)", "TM-Line Position X0", "UL"},
        {"(0018,603F)", "TM-Line Position Y0", "SL"},
        {"(0018,603E)", "TM-Line Position Y0", "UL"},
        {"(0018,6041)", "TM-Line Position X1", "SL"},
        {"(0018,6040)", "TM-Line Position X1", "UL"},
        {"(0018,6043)", "TM-Line Position Y1", "SL"},
        {"(0018,6042)", "TM-Line Position Y1", "UL"},
        {"(0028,2110)", "Lossy Image Compression", "CS"},
        {"(0008,2110)", "Lossy Image Compression", "CS"},
        {"(0040,2016)", "Placer Order Number/Imaging Service Request", "LO"},
        {"(0040,2006)", "Placer Order Number/Imaging Service Request", "SH"},
        {"(0040,2017)", "Filler Order Number/Imaging Service Request", "LO"},
        {"(0040,2007)", "Filler Order Number/Imaging Service Request", "SH"},
        {"(2010,0060)", "Magnification Type", "CS"},
        {"(0000,5180)", "Magnification Type", "CS"},
        {"(2010,0510)", "Referenced Image Box Sequence", "SQ"},
        {"(2040,0500)", "Referenced Image Box Sequence", "SQ"},
    };
    expectRows(std::begin(rows), std::end(rows));
}

TEST(DicomDictionary, FirstOfSeveralVrs)
{
    // For an element that may have more than one VR, the row holds a single one: US where US or SS
    // is possible, OB for Pixel Data. The table alone thus does not settle how a value is to be
    // read: the bytes FF FF are 65535 as US but -1 as SS.
    const Row rows[] = {
        {"(0028,0106)", "Smallest Image Pixel Value", "US"},
        {"(0028,0120)", "Pixel Padding Value", "US"},
        {"(0028,1101)", "Red Palette Color Lookup Table Descriptor", "US"},
        {"(0028,1102)", "Green Palette Color Lookup Table Descriptor", "US"},
        {"(0028,1103)", "Blue Palette Color Lookup Table Descriptor", "US"},
        {"(0028,1111)", "Large Red Palette Color Lookup Table Descriptor", "US"},
        {"(0028,1112)", "Large Green Palette Color Lookup Table Descriptor", "US"},
        {"(0028,1113)", "Large Blue Palette Color Lookup Table Descriptor", "US"},
        {"(0028,3002)", "LUT Descriptor", "US"},
        {"(0040,9211)", "Real World Value Last Value Mapped", "US"},
        {"(0040,9216)", "Real World Value First Value Mapped", "US"},
        {"(0060,3004)", "Histogram First Bin Value", "US"},
        {"(0060,3006)", "Histogram Last Bin Value", "US"},
        {"(0028,3006)", "LUT Data", "US"},
        {"(0028,1200)", "Gray Lookup Table Data", "US"},
        {"(7FE0,0010)", "Pixel Data", "OB"},
        {"(6000,3000)", "Overlay Data", "OB"},
        {"(5000,3000)", "Curve Data", "OB"},
        {"(5000,200C)", "Audio Sample Data", "OB"},
        {"(7F00,0010)", "Variable Pixel Data", "OB"},
        {"(5400,0110)", "Channel Minimum Value", "OB"},
        {"(5400,0112)", "Channel Maximum Value", "OB"},
        {"(5400,100A)", "Waveform Padding Value", "OB"},
        {"(5400,1010)", "Waveform Data", "OB"},
        {"(0028,7FE0)", "Pixel Data Provider URL", "UT"},
        {"(0040,E010)", "Retrieve URI", "UT"},
        {"(0066,0023)", "Triangle Point Index List", "OW"},
    };
    expectRows(std::begin(rows), std::end(rows));
}

TEST(DicomDictionary, GroupLengthRows)
{
    // Groups with a length row of their own. Group 1010 is in neither list of this test, because
    // its element 0000 is the Zonal Map.
    const char* const withLength[] = {
        "0000", "0002", "0004", "0008", "0010", "0012", "0018", "0020", "0028", "0032",
        "0038", "003A", "0040", "0050", "0054", "0060", "0070", "0074", "0088", "0100",
        "0400", "1000", "2000", "2010", "2020", "2030", "2040", "2050", "2100", "2110",
        "2120", "2130", "3002", "3004", "3006", "3008", "300A", "300C", "300E", "4000",
        "4008", "4FFE", "5400", "7FE0"};
    for (const char* group : withLength) {
        // Tag and name are both built from the group text: "0008" gives "(0008,0000)" and "Group
        // 0008 Length".
        const QString tag = QString("(%1,0000)").arg(group);
        SCOPED_TRACE(tag.toStdString());
        EXPECT_EQ(dictionary().FindName(tag), QString("Group %1 Length").arg(group));
        // The temporary byte array lives until the end of this statement, which is long enough, as
        // the returned row points into the table and not into it.
        const DicomDictionaryRow* row = tableRow(tag.toLatin1().constData());
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->vr, "UL");
    }
    // These two need literal rows: the name says "50xx", whereas the pattern above would give
    // "Group 5000 Length".
    const Row repeating[] = {
        {"(5000,0000)", "Group 50xx Length", "UL"},
        {"(6000,0000)", "Group 60xx Length", "UL"},
    };
    expectRows(std::begin(repeating), std::end(repeating));

    // Groups that have no length row. Their length tag has to give a null name, so no general
    // "Group ... Length" text may be made up for an unlisted group.
    const char* const withoutLength[] = {
        "0022", "0042", "0044", "0046", "0062", "0064", "0066", "0072",
        "2200", "5200", "5600", "7F00", "FFFA", "FFFC"};
    for (const char* group : withoutLength)
        EXPECT_TRUE(dictionary().FindName(QString("(%1,0000)").arg(group)).isNull()) << group;
}

TEST(DicomDictionary, RepeatingGroupsEnteredOnceWithFixedDigits)
{
    // A repeating element is entered once, under its lowest group or element number, with real
    // digits in place of the variable ones. The stored tag is thus an ordinary key, and the lookup
    // needs no pattern matching.
    const Row rows[] = {
        {"(5000,0005)", "Curve Dimensions", "US"},
        {"(5000,1001)", "Curve Activation Layer", "CS"},
        {"(6000,0010)", "Overlay Rows", "US"},
        {"(6000,4000)", "Overlay Comments", "LT"},
        {"(7F00,0011)", "Variable Next Data Group", "US"},
        {"(7F00,0040)", "Variable Coefficients SDDN", "OW"},
        {"(0020,3100)", "Source Image IDs", "CS"},
        {"(0028,0410)", "Rows For Nth Order Coefficients", "US"},
        {"(0028,0413)", "Coefficient Coding Pointers", "AT"},
        {"(0028,0800)", "Code Label", "CS"},
        {"(0028,0808)", "Image Data Location", "AT"},
        {"(1000,1110)", "Escape Triplet", "US"},
        {"(1000,1115)", "Shift Table Triplet", "US"},
        {"(1010,0000)", "Zonal Map", "US"},
    };
    expectRows(std::begin(rows), std::end(rows));

    // Further members of the same families, which are valid in a file but have no row.
    // "(5002,0005)" is not led back to "(5000,0005)", so a caller that wants its name has to map
    // the group itself.
    const char* const otherMembers[] = {
        "(5002,0005)", "(50FE,3000)", "(6002,0010)", "(60FE,3000)", "(7F02,0010)",
        "(0020,3101)", "(0028,0420)", "(0028,0810)", "(1000,1100)", "(1000,1120)",
        "(1010,1234)"};
    for (const char* tag : otherMembers)
        EXPECT_TRUE(dictionary().FindName(tag).isNull()) << tag;

    // Row counts of the fixed repeating groups: the group length row and
    // every member element, nothing more.
    int curve = 0, overlay = 0, variable = 0;
    for (int i = 0; i < kDicomDictionaryRowCount; ++i) {
        const char* tag = kDicomDictionaryRows[i].tag;
        // Six characters cover the bracket, the four group digits and the comma. The comparison
        // yields true or false, which adds 1 or 0.
        curve += std::strncmp(tag, "(5000,", 6) == 0;
        overlay += std::strncmp(tag, "(6000,", 6) == 0;
        variable += std::strncmp(tag, "(7F00,", 6) == 0;
    }
    // The 27 curve rows and the 41 overlay rows each include one group length row. Group 7F00 has
    // none, so its five rows are all elements.
    EXPECT_EQ(curve, 27);
    EXPECT_EQ(overlay, 41);
    EXPECT_EQ(variable, 5);
}

TEST(DicomDictionary, LaterElementFamiliesAreAbsent)
{
    // A mixture of whole groups without rows, such as 0024 and 0048, and single elements from
    // groups that do have some, such as (0008,0300). Adding any of them to the table fails this
    // test.
    const char* const absent[] = {
        "(0024,0010)", "(0048,0001)", "(0068,6210)", "(0022,1007)", "(0022,1250)",
        "(0018,9250)", "(0018,925E)", "(0018,9541)", "(0018,9559)", "(0018,9361)",
        "(0074,1020)", "(0074,1057)", "(0008,0300)", "(0008,030A)", "(0010,0033)",
        "(0010,0035)", "(0040,E025)", "(7FE0,0008)", "(7FE0,0009)", "(0040,A007)",
        "(0040,A992)", "(0040,A125)", "(0014,0023)", "(0066,0040)", "(0070,1101)"};
    // Null is demanded, so an entry with an empty name would not pass as absent.
    for (const char* tag : absent)
        EXPECT_TRUE(dictionary().FindName(tag).isNull()) << tag;

    // The newest families that stand in the table, first and last members.
    const Row present[] = {
        {"(0022,0001)", "Light Path Filter Pass-Through Wavelength", nullptr},
        {"(0022,0058)", "Mydriatic Agent Sequence", nullptr},
        {"(0018,9701)", "Decay Correction DateTime", nullptr},
        {"(0018,9772)", "Patient Physiological State Code Sequence", nullptr},
        {"(0018,980F)", "Transducer Application Code Sequence", nullptr},
        {"(0020,9301)", "Image Position (Volume)", nullptr},
        {"(0020,9313)", "Table Frame of Reference UID", nullptr},
        {"(0008,0051)", "Issuer of Accession Number Sequence", nullptr},
        {"(0012,0085)", "Consent for Distribution Flag", nullptr},
        {"(0074,1000)", "Procedure Step State", nullptr},
        {"(0040,4041)", "Input Readiness State", nullptr},
        {"(0040,E024)", "XDS Retrieval Sequence", nullptr},
        {"(0040,A010)", "Relationship Type", nullptr},
    };
    // The VRs in this list are null, so for these rows only the name and the existence of the row
    // are checked.
    expectRows(std::begin(present), std::end(present));
    // Lies between (0020,9301) and (0020,9313), which are both present: a family's first and last
    // members do not mean that every number between them has a row.
    EXPECT_TRUE(dictionary().FindName("(0020,930B)").isNull());

    // Counts the rows of group 7FE0, the length row and Pixel Data among them. The fixed total
    // also catches an added element that the absent list does not name.
    int pixelGroup = 0;
    for (int i = 0; i < kDicomDictionaryRowCount; ++i)
        pixelGroup += std::strncmp(kDicomDictionaryRows[i].tag, "(7FE0,", 6) == 0;
    EXPECT_EQ(pixelGroup, 5);
}

} // namespace

#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <vector>

// A Person Name value decoded by the Specific Character Set of its file, in
// every character set DICOM allows: the single-byte sets, UTF-8, GB18030 and
// GBK, and the ISO 2022 code extensions switched by their escape sequences
// (Japanese, Korean and Chinese multi-byte sets among them). The system's own
// conversion decodes them, whatever DCMTK's build can.
namespace solvane::dicomread {

// One component group of a name: its characters, or its bytes where they fit
// no character of the sets in force (an undeclared set, a damaged sequence).
struct NameGroup
{
    QString text;
    bool decoded = true;
    std::string bytes;  // as written, where it could not be decoded
};

// The component groups of a Person Name value (alphabetic, ideographic,
// phonetic), split where "=" delimits them (never inside a multi-byte
// character). characterSet is the whole Specific Character Set value, its
// terms separated by backslashes; empty where the file states none.
std::vector<NameGroup> DecodePersonName(std::string_view bytes, std::string_view characterSet);

// A text value (a name, an ID) as it reads, where every group of it can be
// decoded; false where any cannot.
bool DecodeDicomText(std::string_view bytes, std::string_view characterSet, QString& out);

// A name as compared: each group without case, spaces or empty last
// components, in Unicode normal form C (a name composed on one file and
// decomposed on another is one name); a group that could not be decoded is
// kept as its bytes, marked apart from any decoded text. Empty last groups
// dropped; groups joined by "=".
std::string ComparedPersonName(std::string_view bytes, std::string_view characterSet);

// What two compared names say of their patients.
enum class NameMatch
{
    Unknown,  // nothing to compare: one is empty, or they have no group in common
    One,      // they share a group and agree on every group both have
    Apart,    // a group both have differs
};

// A decoded group and one that could not be decoded say nothing of each
// other; two undecoded groups compare by their bytes.
NameMatch CompareNames(const std::string& a, const std::string& b);

// Whether a compared name holds any group at all.
bool NameKnown(const std::string& compared);

} // namespace solvane::dicomread

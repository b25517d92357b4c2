#!/usr/bin/env python3
"""Generates the built-in DICOM data dictionary table.

Reads the registry of data elements that GDCM installs (Part6.xml, which
pulls in the command elements of Part7a.xml and Part7b.xml) and writes a
static table {tag, name, vr} of string literals, shaped to the edition the
program was built against: later element families are left out, repeating
groups are entered once with fixed digits, group length rows are added and
names and VRs follow the program's own conventions (see the tables below).

Usage:
  gen_dicom_dictionary.py --xml-dir DIR --out-cpp FILE --out-header FILE
  gen_dicom_dictionary.py --xml-dir DIR --report
"""

import argparse
import collections
import html
import os
import re
import sys

# ---------------------------------------------------------------------------
# Edition shape
# ---------------------------------------------------------------------------

# Groups of the table and their row counts in the reference edition. The
# counts are only used by --report; the table is whatever the rules give.
REFERENCE_GROUP_COUNTS = collections.OrderedDict((g, int(n)) for g, n in (x.split() for x in """
0000 46, 0002 10, 0004 20, 0008 172, 0010 51, 0012 21, 0018 680, 0020 115,
0022 48, 0028 188, 0032 28, 0038 29, 003A 39, 0040 250, 0042 5, 0044 14,
0046 49, 0050 17, 0054 80, 0060 8, 0062 15, 0064 8, 0066 45, 0070 63,
0072 106, 0074 23, 0088 8, 0100 5, 0400 25, 1000 7, 1010 1, 2000 22,
2010 27, 2020 12, 2030 3, 2040 13, 2050 4, 2100 11, 2110 5, 2120 4, 2130 10,
2200 16, 3002 26, 3004 24, 3006 50, 3008 92, 300A 339, 300C 32, 300E 5,
4000 3, 4008 28, 4FFE 2, 5000 27, 5200 2, 5400 8, 5600 2, 6000 41, 7F00 5,
7FE0 5, FFFA 1, FFFC 1""".replace("\n", " ").split(",")))

TABLE_GROUPS = set(REFERENCE_GROUP_COUNTS)

# Groups that carry a (gggg,0000) group length row.
GROUP_LENGTH_GROUPS = """0000 0002 0004 0008 0010 0012 0018 0020 0028 0032 0038 003A 0040
0050 0054 0060 0070 0074 0088 0100 0400 1000 2000 2010 2020 2030 2040 2050
2100 2110 2120 2130 3002 3004 3006 3008 300A 300C 300E 4000 4008 4FFE 5000
5400 6000 7FE0""".split()
GROUP_LENGTH_NAMES = {"5000": "Group 50xx Length", "6000": "Group 60xx Length"}

# Repeating groups and element ranges, entered once with fixed digits.
REPEATING_GROUPS = {"50XX": "5000", "60XX": "6000", "7FXX": "7F00"}
REPEATING_ELEMENTS = {
    ("0020", "31XX"): "3100",
    ("0028", "04X0"): "0410", ("0028", "04X1"): "0411",
    ("0028", "04X2"): "0412", ("0028", "04X3"): "0413",
    ("0028", "08X0"): "0800", ("0028", "08X2"): "0802", ("0028", "08X3"): "0803",
    ("0028", "08X4"): "0804", ("0028", "08X8"): "0808",
    ("1000", "XXX0"): "1110", ("1000", "XXX1"): "1111", ("1000", "XXX2"): "1112",
    ("1000", "XXX3"): "1113", ("1000", "XXX4"): "1114", ("1000", "XXX5"): "1115",
    ("1010", "XXXX"): "0000",
}

# Elements the registry gained after the reference edition (found by
# comparing registry editions), as (group, first element, last element);
# single elements have first == last. (0040,A171) was still a retired trial
# element in that edition.
def _ranges(spec):
    out = []
    for line in spec.strip().splitlines():
        group, rest = line.split(":")
        for item in rest.split():
            lo, _, hi = item.partition("-")
            out.append((group.strip(), int(lo, 16), int(hi or lo, 16)))
    return out

LATER_FAMILIES = _ranges("""
0002: 0017 0018 0026-0028
0008: 0015 0053 0055 009C-009D 0101 0108 0118-0124 0220-0222 0300-0310 1190 119A 3011-3012
0010: 0026-0028 0033-0035 0200-0201 0212-0219 1021-1024 1100 2155
0012: 0086-0087
0018: 0013 0042 1009-100A 11A4 1202 1271-1272 1320 1411-1413 2041-2046 7036 7038 7056 7058
0018: 9250-9260 9297-9298 9353 9361-93FF 9541-9559 9621-9624 9810 9900-99FF
0020: 00AA 103F 9154-9155 9170-9172 930B
0022: 001E 0028 1000-FFFF
0028: 0122-0125 0302-0304 1224 1230-1232 2002 7000-702E
0038: 0101-0102
0040: 1104 2011 4070-4074 9092 9213-9214 9220 A161-A163 A171 E025 E030
0046: 0200-02FF
0054: 0501 1006
0062: 0007 0011-0012 0020-0021
0066: 0037-FFFF
0070: 0207-0295 030B 031F 1100-FFFF
0072: 005E-005F 0061 0063 0065 0067 0069 006B 006D 006F 0071 0073 0075 007F 0705
0074: 0120-0121 1020-1057 1224 1300-14FF
3004: 0005
3006: 0018 00B9
3008: 0067 0171-0173
300A: 008B-0092 00C5 00DE 00EF 0131-0133 0150-0155 021B-021C 0309 0355 038F 0391 0393 0395
300A: 0425 0431-0443 0450-0453 0501-0512
300C: 0111-0113
7FE0: 0001-000F 0011-001F 0021-002F 0031-003F 0041-FFFF
""")

# The 26 value representations the table uses.
VR_CODES = set("AE AS AT CS DA DS DT FD FL IS LO LT OB OF OW PN SH SL SQ SS ST TM UI UL US UT".split())
# Later VRs of elements that stand in the table, written as the edition did.
VR_OLD_FORM = {"UR": "UT"}

# Rows whose name (and, where given, VR) is written as the edition wrote it.
# A row listed here that the registry lacks is added.
EXPLICIT_ROWS = {
    # plural names kept with "(s)"
    "0008,1048": ("Physician(s) of Record", None),
    "0008,1049": ("Physician(s) of Record Identification Sequence", None),
    "0008,1060": ("Name of Physician(s) Reading Study", None),
    "0008,1062": ("Physician(s) Reading Study Identification Sequence", None),
    "0008,2130": ("Event Elapsed Time(s)", None),
    "0008,2132": ("Event Timer Name(s)", None),
    "0018,0086": ("Echo Number(s)", None),
    "0018,1019": ("Secondary Capture Device Software Version(s)", None),
    "0018,1020": ("Software Version(s)", None),
    "0018,1149": ("Field of View Dimension(s)", None),
    "0018,1190": ("Focal Spot(s)", None),
    "0018,7026": ("Detector Active Dimension(s)", None),
    "0018,9428": ("Intensifier Active Dimension(s)", None),
    "0018,9461": ("Field of View Dimension(s) in Float", None),
    "0018,9801": ("Depth(s) of Focus", None),
    "0028,6030": ("Mask Pointer(s)", None),
    # micro sign written as "u"
    "0018,1153": ("Exposure in uAs", None),
    "0018,8150": ("Exposure Time in uS", None),
    "0018,8151": ("X-Ray Tube Current in uA", None),
    # names that keep a trial or retired mark
    "0008,2251": ("Anatomic Structure Space Or Region Code Sequence (Trial)", "SQ"),
    "0008,2253": ("Anatomic Portal Of Entrance Code Sequence (Trial)", "SQ"),
    "0008,2255": ("Anatomic Approach Direction Code Sequence (Trial)", "SQ"),
    "0008,2256": ("Anatomic Perspective Description (Trial)", "ST"),
    "0008,2257": ("Anatomic Perspective Code Sequence (Trial)", "SQ"),
    "0008,2258": ("Anatomic Location Of Examining Instrument Description (Trial)", "ST"),
    "0008,2259": ("Anatomic Location Of Examining Instrument Code Sequence (Trial)", "SQ"),
    "0008,225A": ("Anatomic Structure Space Or Region Modifier Code Sequence (Trial)", "SQ"),
    "0008,225C": ("OnAxis Background Anatomic Structure Code Sequence (Trial)", "SQ"),
    "0018,9096": ("Parallel Reduction Factor In-plane (Retired)", "FD"),
    "0040,0552": ("Specimen Description Sequence - Trial", "SQ"),
    "0040,0553": ("Specimen Description - Trial", "ST"),
    "0040,09F8": ("Vital Stain Code Sequence - Trial", "SQ"),
    "0040,A353": ("Address - Trial", "ST"),
    "0040,A354": ("Telephone Number - Trial", "LO"),
    "0070,0040": ("Image Rotation (Retired)", "IS"),
    "0070,0050": ("Displayed Area Top Left Hand Corner (Trial)", "US"),
    "0070,0051": ("Displayed Area Bottom Right Hand Corner (Trial)", "US"),
    # names written the edition's way
    "0000,0400": ("FIND Location", "AE"),
    "0000,0800": ("Data Set Type", "US"),
    "0000,1020": ("Number of Remaining Suboperations", "US"),
    "0000,1021": ("Number of Completed Suboperations", "US"),
    "0000,1022": ("Number of Failed Suboperations", "US"),
    "0000,1023": ("Number of Warning Suboperations", "US"),
    "0000,4000": ("DIALOG Receiver", "AT"),
    "0000,5180": ("Magnification Type", "CS"),
    "0008,1167": ("Multi-Frame Source SOP Instance UID", "UI"),
    "0008,9237": ("Referenced Presentation State Sequence", "SQ"),
    "0018,1180": ("Collimator/Grid Name", "SH"),
    "0018,1312": ("In-Plane Phase Encoding Direction", "CS"),
    "0018,9066": ("Number of Zero fills", "US"),
    "0018,9069": ("Parallel Reduction Factor In-Plane", "FD"),
    "0018,9168": ("Parallel Reduction Factor Second In-Plane", "FD"),
    "0018,9231": ("MR Acquisition Phase Encoding Steps in-Plane", "US"),
    "0020,9162": ("In-Concatenation Number", "US"),
    "0020,9163": ("In-Concatenation Total Number", "US"),
    "0022,0037": ("Along-Scan Spatial Resolution", "FL"),
    "0022,0038": ("Maximum Along-Scan Distortion", "FL"),
    "0022,0048": ("Across-Scan Spatial Resolution", "FL"),
    "0022,0049": ("Maximum Across-Scan Distortion", "FL"),
    "0028,9505": ("Multi-Frame Presentation Sequence", "SQ"),
    "0040,072A": ("X offset in Slide Coordinate System", "DS"),
    "0040,073A": ("Y offset in Slide Coordinate System", "DS"),
    "0040,074A": ("Z offset in Slide Coordinate System", "DS"),
    "0040,1006": ("Placer Order Number/Procedure", "SH"),
    "0040,1007": ("Filler Order Number/Procedure", "SH"),
    "0040,A050": ("Continuity of Content", "CS"),
    "0062,0002": ("DICOM Segment Sequence", "SQ"),
    "0062,0004": ("DICOM Segment Number", "US"),
    "0062,0006": ("DICOM Segment Description", "ST"),
    "0074,1216": ("UPS Performed Procedure Sequence", "SQ"),
    "0074,1246": ("UPS List Status", "CS"),
    # rows given in full
    "0018,1810": ("Acquisition Time Stamp", "DT"),
    "0018,9430": ("Position of Isocenter Projection", "US"),
    "0040,A0A0": ("Type of Reference", "CS"),
    "0040,A290": ("Coordinate Geometric Type", "LO"),
    "0040,A29A": ("Pixel Coordinate Set", "US"),
    "0040,E031": ("Repository Unique ID", "UI"),
    "0040,E032": ("Home Community ID", "UI"),
    "0074,100A": ("Contact URI", "ST"),
}

TRIAL_MARK = " (Trial)"
RETIRED_MARK = " (Retired)"

# ---------------------------------------------------------------------------


class Error(Exception):
    pass


def read_entries(xml_dir):
    """Yields (group, element, name, vr) of every entry of the registry."""
    files = ["Part6.xml", "Part7a.xml", "Part7b.xml"]
    entry_re = re.compile(r"<entry\s([^>]*?)/?>")
    attr_re = re.compile(r'(\w+)="([^"]*)"')
    for file_name in files:
        path = os.path.join(xml_dir, file_name)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for m in entry_re.finditer(text):
            attrs = dict(attr_re.findall(m.group(1)))
            if "group" not in attrs or "element" not in attrs:
                continue
            yield (attrs["group"].upper(), attrs["element"].upper(),
                   html.unescape(attrs.get("name", "")).strip(), attrs.get("vr", ""))


def in_later_family(group, element):
    value = int(element, 16)
    return any(g == group and lo <= value <= hi for g, lo, hi in LATER_FAMILIES)


def plain_name(name):
    name = name.replace("\u00b5", "u")
    if name.endswith(RETIRED_MARK):
        name = name[: -len(RETIRED_MARK)]
    return name.replace(" / ", "/")


def first_vr(vr):
    vr = vr.split("_")[0]
    return VR_OLD_FORM.get(vr, vr)


def build_rows(xml_dir):
    rows = {}
    for group, element, name, vr in read_entries(xml_dir):
        group = REPEATING_GROUPS.get(group, group)
        element = REPEATING_ELEMENTS.get((group, element), element)
        if "X" in group or "X" in element:
            raise Error("unhandled repeating tag (%s,%s)" % (group, element))
        tag = "%s,%s" % (group, element)
        if group not in TABLE_GROUPS or int(group, 16) % 2:
            continue
        if element == "0000" and group != "1010":
            continue  # group length rows are written below
        if not name or in_later_family(group, element):
            continue
        if name.endswith(TRIAL_MARK) and tag not in EXPLICIT_ROWS:
            continue  # retired trial elements the edition had already dropped
        if tag in rows:
            raise Error("registry lists %s twice" % tag)
        rows[tag] = [plain_name(name), first_vr(vr)]

    for group in GROUP_LENGTH_GROUPS:
        rows["%s,0000" % group] = [GROUP_LENGTH_NAMES.get(group, "Group %s Length" % group), "UL"]

    for tag, (name, vr) in EXPLICIT_ROWS.items():
        row = rows.setdefault(tag, [None, None])
        row[0] = name
        if vr:
            row[1] = vr
        if row[1] is None:
            raise Error("no VR for %s" % tag)

    result = []
    for tag in sorted(rows, key=lambda t: (int(t[:4], 16), int(t[5:], 16))):
        name, vr = rows[tag]
        if vr not in VR_CODES:
            raise Error("VR %r of %s is not one of the table's codes" % (vr, tag))
        if not name or any(ord(c) > 126 or ord(c) < 32 for c in name):
            raise Error("name %r of %s is not plain ASCII" % (name, tag))
        result.append(("(%s)" % tag, name, vr))
    return result


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def write_outputs(rows, out_cpp, out_header):
    header_name = os.path.basename(out_header)
    header = (
        "// Generated by tools/gen_dicom_dictionary.py. Do not edit.\n"
        "#pragma once\n\n"
        "struct DicomDictionaryRow\n{\n"
        "    const char* tag;\n    const char* name;\n    const char* vr;\n};\n\n"
        "constexpr int kDicomDictionaryRowCount = %d;\n\n"
        "extern const DicomDictionaryRow kDicomDictionaryRows[kDicomDictionaryRowCount];\n"
        % len(rows))
    lines = ["// Generated by tools/gen_dicom_dictionary.py. Do not edit.",
             '#include "%s"' % header_name, "",
             "const DicomDictionaryRow kDicomDictionaryRows[kDicomDictionaryRowCount] = {"]
    for tag, name, vr in rows:
        lines.append("    {%s, %s, %s}," % (c_string(tag), c_string(name), c_string(vr)))
    lines.append("};")
    write_if_changed(out_header, header)
    write_if_changed(out_cpp, "\n".join(lines) + "\n")


def report(rows):
    counts = collections.Counter(tag[1:5] for tag, _, _ in rows)
    total_ref = sum(REFERENCE_GROUP_COUNTS.values())
    print("rows: %d (reference edition: %d)" % (len(rows), total_ref))
    for group in sorted(set(counts) | TABLE_GROUPS, key=lambda g: int(g, 16)):
        ours, ref = counts.get(group, 0), REFERENCE_GROUP_COUNTS.get(group, 0)
        if ours != ref:
            print("  group %s: %d rows, reference %d (%+d)" % (group, ours, ref, ours - ref))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--xml-dir", required=True)
    parser.add_argument("--out-cpp")
    parser.add_argument("--out-header")
    parser.add_argument("--report", action="store_true")
    args = parser.parse_args()
    try:
        rows = build_rows(args.xml_dir)
    except (Error, OSError) as e:
        print("gen_dicom_dictionary: %s" % e, file=sys.stderr)
        return 1
    if args.report:
        report(rows)
    if args.out_cpp and args.out_header:
        write_outputs(rows, args.out_cpp, args.out_header)
    elif not args.report:
        parser.error("--out-cpp and --out-header are needed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

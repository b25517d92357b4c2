#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Writes DICOM bytes by hand, so that the tests can say exactly what a file
// holds, lengths that lie included. Records where each length field stands.
namespace solvane::test {

struct DicomBytes
{
    std::vector<unsigned char> b;
    bool big = false;
    bool implicit = false;
    std::vector<std::pair<std::size_t, int>> lengthFields; // offset, width (negative: big-endian)

    DicomBytes& u16(unsigned v)
    {
        if (big) {
            b.push_back((v >> 8) & 0xFF);
            b.push_back(v & 0xFF);
        } else {
            b.push_back(v & 0xFF);
            b.push_back((v >> 8) & 0xFF);
        }
        return *this;
    }
    DicomBytes& u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(big ? (v >> (24 - 8 * i)) & 0xFF : (v >> (8 * i)) & 0xFF);
        return *this;
    }
    DicomBytes& bytes(const std::string& s)
    {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    DicomBytes& tag(unsigned g, unsigned e) { return u16(g).u16(e); }
    DicomBytes& len16(unsigned v)
    {
        lengthFields.emplace_back(b.size(), big ? -2 : 2);
        return u16(v);
    }
    DicomBytes& len32(std::uint32_t v)
    {
        lengthFields.emplace_back(b.size(), big ? -4 : 4);
        return u32(v);
    }

    static bool LongForm(const std::string& vr)
    {
        for (const char* l : {"OB", "OD", "OF", "OL", "OV", "OW", "SQ", "SV", "UC", "UN", "UR", "UT", "UV"})
            if (vr == l)
                return true;
        return false;
    }
    // The header of an element: tag, VR (explicit) and length.
    DicomBytes& head(unsigned g, unsigned e, const std::string& vr, std::uint32_t length)
    {
        tag(g, e);
        if (implicit)
            return len32(length);
        bytes(vr);
        if (LongForm(vr)) {
            u16(0);
            return len32(length);
        }
        return len16(length);
    }
    DicomBytes& el(unsigned g, unsigned e, const std::string& vr, const std::string& value)
    {
        head(g, e, vr, std::uint32_t(value.size()));
        return bytes(value);
    }
    DicomBytes& us(unsigned g, unsigned e, std::initializer_list<unsigned> values)
    {
        head(g, e, "US", std::uint32_t(2 * values.size()));
        for (unsigned v : values)
            u16(v);
        return *this;
    }
    DicomBytes& item(std::uint32_t length = 0xFFFFFFFFu) { return tag(0xFFFE, 0xE000).len32(length); }
    DicomBytes& itemEnd() { return tag(0xFFFE, 0xE00D).len32(0); }
    DicomBytes& seqEnd() { return tag(0xFFFE, 0xE0DD).len32(0); }
    DicomBytes& append(const DicomBytes& o)
    {
        for (const auto& f : o.lengthFields)
            lengthFields.emplace_back(f.first + b.size(), f.second);
        b.insert(b.end(), o.b.begin(), o.b.end());
        return *this;
    }
};

// Preamble, "DICM" and a file meta group naming the transfer syntax (its
// value padded to even length with a NUL, as UIDs are), then the data set.
inline DicomBytes DicomFile(const std::string& transferSyntax, const DicomBytes& dataSet)
{
    DicomBytes f;
    f.b.assign(128, 0);
    f.bytes("DICM");
    std::string ts = transferSyntax;
    if (ts.size() % 2)
        ts.push_back('\0');
    f.el(0x0002, 0x0010, "UI", ts);
    f.append(dataSet);
    return f;
}

// A heap copy of exactly the given size, so that AddressSanitizer sees any
// read past its end.
struct ExactBuffer
{
    std::unique_ptr<unsigned char[]> data;
    std::size_t size = 0;
    ExactBuffer(const unsigned char* p, std::size_t n) : data(new unsigned char[n ? n : 1]), size(n)
    {
        if (n)
            std::memcpy(data.get(), p, n);
    }
};

constexpr const char* kExplicitLittle = "1.2.840.10008.1.2.1";
constexpr const char* kImplicitLittle = "1.2.840.10008.1.2";
constexpr const char* kExplicitBig = "1.2.840.10008.1.2.2";
constexpr const char* kJpegLossless = "1.2.840.10008.1.2.4.70";

} // namespace solvane::test

#pragma once

#include <string>
#include <vector>

// Three floats: the DICOM reader's vector type.
struct Float3
{
    float x = 0, y = 0, z = 0;

    void Set(float ax, float ay, float az)
    {
        x = ax;
        y = ay;
        z = az;
    }
    void Clear() { x = y = z = 0; }

    static Float3 Cross(const Float3& a, const Float3& b)
    {
        Float3 r;
        r.Set(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
        return r;
    }
    static float Dot(const Float3& a, const Float3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
};

// A named kind of volume (the series' modality in lower case). Every name
// constructed is kept once in a process-wide list of known names.
class VolumeModality
{
public:
    explicit VolumeModality(const std::string& name = std::string());
    const std::string& Name() const { return m_name; }
    static std::vector<std::string> KnownNames();

private:
    std::string m_name;
};

// Removes the characters of set from both ends of text.
std::string TrimString(std::string text, const std::string& set);

// True when path names an existing directory.
bool IsDirectory(const std::string& path);

// Names (not paths) of the regular files directly in folder, as the bytes
// the file system holds; hidden files are listed, folders, FIFOs, sockets and
// devices are not. sorted orders them by their bytes.
std::vector<std::string> ListDirectory(const std::string& folder, bool sorted);

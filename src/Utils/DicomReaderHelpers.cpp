#include "Utils/DicomReaderHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <mutex>

#include <dirent.h>
#include <sys/stat.h>

namespace {

std::mutex& NamesMutex()
{
    static std::mutex m;
    return m;
}

std::vector<std::string>& Names()
{
    static std::vector<std::string> names;
    return names;
}

void AddName(const std::string& name)
{
    if (name.empty())
        return;
    std::lock_guard<std::mutex> lock(NamesMutex());
    auto& names = Names();
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
}

const bool kPredefined = [] {
    for (const char* n : {"2nd_derivatives", "ambient occlusion", "any", "bricked volume", "ct",
                          "directions", "direction x", "direction y", "direction z",
                          "dynamic occlusion", "eep volume", "flow", "gradients",
                          "gradient_magnitudes", "index volume", "lense volume", "masking", "mr",
                          "normals", "pet", "segmentation", "unknown", "us"})
        AddName(n);
    return true;
}();

} // namespace

VolumeModality::VolumeModality(const std::string& name)
    : m_name(name)
{
    (void)kPredefined;
    AddName(name);
}

std::vector<std::string> VolumeModality::KnownNames()
{
    std::lock_guard<std::mutex> lock(NamesMutex());
    return Names();
}

std::string TrimString(std::string text, const std::string& set)
{
    const auto first = text.find_first_not_of(set);
    if (first == std::string::npos)
        return std::string();
    const auto last = text.find_last_not_of(set);
    return text.substr(first, last - first + 1);
}

bool IsDirectory(const std::string& path)
{
    if (path.empty())
        return false;
    return QFileInfo(QFile::decodeName(path.c_str())).isDir();
}

std::vector<std::string> ListDirectory(const std::string& folder, bool sorted)
{
    std::vector<std::string> out;
    if (folder.empty())
        return out;
    // The names as bytes: one that is not in the system's encoding stays
    // itself, so that the reader can say what it is.
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return out;
    const std::string prefix = folder.back() == '/' ? folder : folder + '/';
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // Regular files only: a FIFO, socket or device would block whoever
        // reads it. A link counts as what it points to. The entry's type,
        // where the file system gives it, spares a stat of every file.
        if (entry->d_type == DT_REG) {
            out.push_back(name);
            continue;
        }
        if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
            continue;
        struct stat st;
        if (::stat((prefix + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            out.push_back(name);
    }
    ::closedir(dir);
    if (sorted)
        std::sort(out.begin(), out.end());
    return out;
}

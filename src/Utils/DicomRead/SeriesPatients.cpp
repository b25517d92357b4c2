#include "Utils/DicomRead/SeriesPatients.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "Utils/DicomRead/PersonName.h"

namespace solvane::dicomread {

namespace {

// The groups of two compared names together: a decoded group before one kept
// as its bytes.
std::string NamesTogether(const std::string& a, const std::string& b)
{
    const auto split = [](const std::string& name) {
        std::vector<std::string> groups;
        std::size_t at = 0;
        while (!name.empty()) {
            const std::size_t end = std::min(name.find('=', at), name.size());
            groups.push_back(name.substr(at, end - at));
            if (end == name.size())
                break;
            at = end + 1;
        }
        return groups;
    };
    std::vector<std::string> ga = split(a);
    const std::vector<std::string> gb = split(b);
    ga.resize(std::max(ga.size(), gb.size()));
    for (std::size_t i = 0; i < gb.size(); ++i)
        if (!gb[i].empty() && (ga[i].empty() || (ga[i].front() == '\x01' && gb[i].front() != '\x01')))
            ga[i] = gb[i];
    std::string out;
    for (std::size_t i = 0; i < ga.size(); ++i)
        out += (i > 0 ? "=" : "") + ga[i];
    return out;
}

bool Differ(const std::string& a, const std::string& b)
{
    return !a.empty() && !b.empty() && a != b;
}

} // namespace

SeriesPatients TellPatients(const std::vector<const FileFacts*>& files)
{
    SeriesPatients out;
    out.of.assign(files.size(), SeriesPatients::kNotInSeries);
    // The files that say most first: those with an ID, then those with more
    // name groups, so that a file with one group joins the patient whose
    // other files hold it with others.
    const auto groups = [](const FileFacts& f) {
        long n = 0;
        bool inGroup = false;
        for (const char c : f.patientName) {
            n += c != '=' && !inGroup;
            inGroup = c != '=';
        }
        return n;
    };
    // Each file's place in that order, counted once rather than at every
    // comparison of the sort.
    std::vector<std::size_t> order;
    std::vector<std::pair<bool, long>> says(files.size());
    for (std::size_t i = 0; i < files.size(); ++i)
        if (files[i]) {
            order.push_back(i);
            says[i] = {!files[i]->patientId.empty(), groups(*files[i])};
        }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return says[a] > says[b]; });
    // byBirth: where no file has an ID or a name, the birth dates are all
    // that tell the patients apart.
    const auto tell = [&](bool byBirth) {
        for (const std::size_t i : order) {
            const FileFacts& f = *files[i];
            const bool says = byBirth ? !f.birthDate.empty() : !f.patientId.empty() || NameKnown(f.patientName);
            if (!says) {
                out.of[i] = SeriesPatients::kUntold;
                continue;
            }
            int fits = -1;
            bool unsure = false;
            for (std::size_t p = 0; p < out.patients.size(); ++p) {
                const SeriesPatients::Patient& o = out.patients[p];
                const NameMatch name = CompareNames(f.patientName, o.name);
                if (Differ(f.patientId, o.id) || name == NameMatch::Apart || Differ(f.birthDate, o.birthDate))
                    continue;
                const bool same = byBirth || (!f.patientId.empty() && f.patientId == o.id) || name == NameMatch::One;
                if (!same)
                    continue;
                unsure = fits >= 0;
                fits = int(p);
                if (unsure)
                    break;
            }
            if (unsure) {
                out.of[i] = SeriesPatients::kUnsure;
                continue;
            }
            if (fits < 0) {
                fits = int(out.patients.size());
                out.patients.push_back({f.patientId, std::string(), std::string(), 0, i});
            }
            SeriesPatients::Patient& p = out.patients[std::size_t(fits)];
            if (f.patientName != p.name)
                p.name = NamesTogether(p.name, f.patientName);
            if (p.birthDate.empty())
                p.birthDate = f.birthDate;
            p.slices += std::max(1, f.frames);
            p.first = std::min(p.first, i);
            out.of[i] = fits;
        }
    };
    tell(false);
    if (out.patients.empty())
        tell(true);
    for (std::size_t p = 0; p < out.patients.size(); ++p) {
        const SeriesPatients::Patient& o = out.patients[p];
        if (out.shown < 0 || o.slices > out.patients[std::size_t(out.shown)].slices
            || (o.slices == out.patients[std::size_t(out.shown)].slices
                && o.first < out.patients[std::size_t(out.shown)].first))
            out.shown = int(p);
    }
    // The study of the files shown: the patient's, and those that say
    // nothing of theirs where it is the only one.
    std::vector<std::pair<std::string, long>> studies;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const bool shown = out.of[i] >= 0 ? out.of[i] == out.shown
                                          : out.of[i] == SeriesPatients::kUntold && out.patients.size() <= 1;
        if (!shown || files[i]->studyUid.empty())
            continue;
        auto s = std::find_if(studies.begin(), studies.end(), [&](const auto& x) { return x.first == files[i]->studyUid; });
        if (s == studies.end())
            s = studies.insert(studies.end(), {files[i]->studyUid, 0});
        ++s->second;
    }
    long most = 0;
    for (const auto& s : studies)
        if (s.second > most) {
            most = s.second;
            out.studyUid = s.first;
        }
    return out;
}

} // namespace solvane::dicomread

#pragma once

#include <array>

#include <QString>
#include <QWidget>

// Running totals of feature use, kept in "UserLog.xml" below the base folder.
// The totals of a run are merged into the file once: the current counts are
// totals since their sources were created, so a second merge would add them
// again.
class UserLog : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kCounterCount = 75;
    // The tool panel's twelve use counters, from "PanoramaView0" to "Filip".
    static constexpr int kFirstToolPanelCounter = 9;
    static constexpr int kFirstPanoramaViewCounter = 21; // "pa_" leaves
    static constexpr int kFirstTangentViewCounter = 57;  // "PT_" leaves

    explicit UserLog(QWidget* parent = nullptr);
    ~UserLog() override;

    // Gathers the current counts, then reads and rewrites the file. Runs once
    // per run; later calls do nothing and return false.
    bool GatherCounters();
    void ReadLogFile();
    void WriteLogFile();

    // The sources hand their counts in here before the merge.
    void SetCurrentCount(int index, int count);
    int GetStoredCount(int index) const;

    static QString LogFilePath();
    // Leaf element name of counter index.
    static QString LeafName(int index);

private:
    std::array<int, kCounterCount> m_nCurrentCount{};
    std::array<int, kCounterCount> m_nStoredCount{};
    bool m_bMerged = false;
};

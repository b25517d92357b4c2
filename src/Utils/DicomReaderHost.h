#pragma once

#include <QString>

#include "Utils/SystemMemory.h"

#include <array>

// Texts of the study the reader hands over, in the order of the study record.
enum class StudyText {
    StudyDate,
    Modality,
    PatientName,
    PatientId,
    BirthDate,
    Age,
    Sex,
    Kvp,
    SeriesNumber,
    TubeCurrent,
    Count
};

// What the DICOM series reader reads from and writes to the application:
// the user's resolution and crop choices and the measured video memory in,
// the rescale, sample step, cropped dimensions and study texts out.
class DicomReaderHost
{
public:
    virtual ~DicomReaderHost() = default;

    virtual bool HalfResolution() const = 0;
    virtual bool QuarterResolution() const = 0;
    virtual bool CropEnabled() const = 0;
    // x from, x to, y from, y to, z from, z to, in percent.
    virtual std::array<float, 6> CropPercent() const = 0;
    // Largest dedicated video memory in MiB; 0 when unknown.
    virtual unsigned VideoMemoryMB() const = 0;
    // Memory a volume may take, in bytes; 0 when unknown (nothing is refused).
    virtual quint64 FreeMemoryBytes() const { return solvane::SystemFreeMemoryBytes(); }

    virtual void SetRescale(double slope, double intercept) = 0;
    virtual void SetSampleStep(int step) = 0;
    // Voxel counts of a cropped read after the sample step.
    virtual void SetSampledDims(int x, int y, int z) = 0;
    virtual void SetStudyText(StudyText field, const QString& text) = 0;
    virtual void SetVolumeCropped(bool cropped) = 0;
};

// A host that keeps every value in plain members: the reader's default, the
// holder of a study read beside the open one until it replaces it, and the
// stand-in for tests, tools and benchmarks.
class PlainDicomReaderHost : public DicomReaderHost
{
public:
    PlainDicomReaderHost() { texts.fill(QStringLiteral("NULL")); }

    bool HalfResolution() const override { return halfResolution; }
    bool QuarterResolution() const override { return quarterResolution; }
    bool CropEnabled() const override { return cropEnabled; }
    std::array<float, 6> CropPercent() const override { return cropPercent; }
    unsigned VideoMemoryMB() const override { return videoMemoryMB; }
    quint64 FreeMemoryBytes() const override
    {
        return freeMemoryBytes ? freeMemoryBytes : DicomReaderHost::FreeMemoryBytes();
    }

    void SetRescale(double s, double i) override
    {
        slope = s;
        intercept = i;
    }
    void SetSampleStep(int step) override { sampleStep = step; }
    void SetSampledDims(int x, int y, int z) override { sampledDims = {x, y, z}; }
    void SetStudyText(StudyText field, const QString& text) override { texts[std::size_t(field)] = text; }
    void SetVolumeCropped(bool cropped) override { volumeCropped = cropped; }

    QString Text(StudyText field) const { return texts[std::size_t(field)]; }

    bool halfResolution = false;
    bool quarterResolution = false;
    bool cropEnabled = false;
    std::array<float, 6> cropPercent{{0, 99, 0, 99, 0, 99}};
    unsigned videoMemoryMB = 0;
    quint64 freeMemoryBytes = 0; // 0: the system's

    double slope = 0;
    double intercept = 0;
    int sampleStep = 1;
    std::array<int, 3> sampledDims{{0, 0, 0}};
    std::array<QString, std::size_t(StudyText::Count)> texts;
    bool volumeCropped = false;
};

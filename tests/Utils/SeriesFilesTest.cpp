#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "Utils/DcmtkVolumeReader.h"
#include "fixtures/DicomPhantom.h"

// The reader tells which files its slices came from: every slice of the
// series, whatever bytes its name is spelled with, and nothing beside it.
using solvane::test::DicomPhantom;
using solvane::test::PhantomSpec;

TEST(SeriesFiles, EverySliceOfTheSeriesWhateverItsNameAndNothingBeside)
{
    QTemporaryDir dir;
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    PhantomSpec spec;
    spec.slices = 6;
    ASSERT_EQ(DicomPhantom::Write(spec, dir.path()).size(), 6);
    // Names that are not UTF-8, as an older system wrote them.
    const std::string odd = folder + "/IM\xb0\xa1" "03";
    ASSERT_EQ(std::rename((folder + "/IM0003").c_str(), odd.c_str()), 0);
    ASSERT_EQ(::mkfifo((folder + "/\xff" "pipe").c_str(), 0600), 0); // never opened
    // Another series and a file of none lie beside it.
    PhantomSpec other;
    other.slices = 2;
    other.fileName = [](int z) { return QStringLiteral("XX%1").arg(z); };
    ASSERT_EQ(DicomPhantom::Write(other, dir.path()).size(), 2);
    QFile notes(dir.filePath("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("notes");
    notes.close();

    PlainDicomReaderHost host;
    DcmtkVolumeReader reader;
    reader.SetHost(&host);
    ASSERT_TRUE(reader.readDICOMDIR(folder + "/", "", nullptr)) << reader.lastError().toStdString();
    EXPECT_EQ(reader.m_nSlices, 6);
    EXPECT_TRUE(reader.warnings().isEmpty()) << reader.warnings().join('\n').toStdString();
    const std::vector<std::string> expected = {folder + "/IM0001", folder + "/IM0002", odd,
                                               folder + "/IM0004", folder + "/IM0005", folder + "/IM0006"};
    EXPECT_EQ(reader.SeriesFiles(), expected);

    // Handed over with the volume; gone with a reset.
    DcmtkVolumeReader holder;
    holder.AdoptRead(reader);
    EXPECT_EQ(holder.SeriesFiles(), expected);
    EXPECT_TRUE(reader.SeriesFiles().empty());
    holder.Reset();
    EXPECT_TRUE(holder.SeriesFiles().empty());
    // A failed read names no files.
    EXPECT_FALSE(reader.readDICOMDIR(folder + "/nothing/", "", nullptr));
    EXPECT_TRUE(reader.SeriesFiles().empty());
    // Qt's removal passes over names that are not UTF-8.
    ::unlink(odd.c_str());
    ::unlink((folder + "/\xff" "pipe").c_str());
}

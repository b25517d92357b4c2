/*
 * Checks BinaryFile with its three sources of bytes: a file loaded whole into memory, a buffer the
 * caller attaches, and an open handle with a position. makeStl and writeFile put the input files
 * into a temporary folder of the test's own, so the tests share no state and can run in any order.
 * The cases pin down the two kinds of result: the typed Read counts items but returns bytes, and
 * gives 0 when an item is short, while ReadBytes returns however many bytes were left.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>

#include "Utils/BinaryFile.h"

namespace {

struct Vec3f { float x, y, z; };
static_assert(sizeof(Vec3f) == 12, "facet vectors are 12 bytes");

// A binary STL of n facets: header, count, then normal, three vertices, attribute.
QByteArray makeStl(unsigned n)
{
    // A file of n facets has 84 + 50 * n bytes: 234 for the three facets used below.
    QByteArray data(80, 'h');
    data.append(reinterpret_cast<const char*>(&n), 4);
    for (unsigned i = 0; i < n; ++i) {
        for (int v = 0; v < 4; ++v) {
            // The values tell where they came from: facet 2, vector 3 is {2, 3, 23}, so a read
            // that slips by one vector shows in z.
            const Vec3f p{float(i), float(v), float(i * 10 + v)};
            data.append(reinterpret_cast<const char*>(&p), 12);
        }
        const unsigned short attr = static_cast<unsigned short>(100 + i);
        data.append(reinterpret_cast<const char*>(&attr), 2);
    }
    return data;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& data)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    // EXPECT, since gtest's ASSERT macros need a function that returns void. The QFile closes on
    // return, which puts the bytes on disk before the path is loaded.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    return path;
}

TEST(BinaryFile, ReadsBinaryStlAndTurnsAtEndAfterTheLastAttribute)
{
    QTemporaryDir dir;
    // With one trailing byte the file has 235 bytes and one is still unread after the last
    // attribute, yet AtEnd must be true, or a loop over facets would start a fourth.
    for (int trailing : {0, 1}) {
        QByteArray data = makeStl(3);
        if (trailing)
            data.append('x');
        BinaryFile file;
        file.SetPath(writeFile(dir, QString("m%1.stl").arg(trailing), data));
        ASSERT_TRUE(file.LoadToMemory());
        EXPECT_EQ(file.GetSize(), unsigned(data.size()));

        char header[80];
        // The cast makes the whole header one item of 80 bytes, so a count of 1 returns 80.
        EXPECT_EQ(file.Read(reinterpret_cast<char(*)[80]>(header), 1), 80u);
        unsigned count = 0;
        EXPECT_EQ(file.Read(&count, 1), 4u);
        ASSERT_EQ(count, 3u);
        for (unsigned i = 0; i < count; ++i) {
            EXPECT_FALSE(file.AtEnd()) << "facet " << i;
            Vec3f v[4];
            EXPECT_EQ(file.Read(v, 4), 48u);
            EXPECT_EQ(v[3].z, float(i * 10 + 3));
            unsigned short attr = 0;
            EXPECT_EQ(file.Read(&attr, 1), 2u);
            EXPECT_EQ(attr, 100 + i);
        }
        EXPECT_TRUE(file.AtEnd()) << "trailing bytes: " << trailing;
    }
}

TEST(BinaryFile, ShortReadsDeliverNothingOfTheMissingItem)
{
    char bytes[13] = "abcdefgh1234";
    BinaryFile file;
    file.AttachBuffer(bytes, 13); // 13 bytes: the NUL too

    // Skip to 5 bytes left, then ask for a 12-byte item.
    char first[8];
    ASSERT_EQ(file.Read(reinterpret_cast<char(*)[8]>(first), 1), 8u);
    char item[12];
    // A filler that is not in the source bytes, so that even a partly copied item would show.
    std::memset(item, '#', sizeof item);
    EXPECT_EQ(file.Read(reinterpret_cast<char(*)[12]>(item), 1), 0u);
    EXPECT_EQ(item[0], '#');
    EXPECT_TRUE(file.AtEnd());
    EXPECT_EQ(file.Tell(), 8); // cursor left where it was

    // Three 4-byte items with 8 bytes left: the first two arrive, the result is 0.
    BinaryFile second;
    // The bytes from offset 5 are "fgh1234" and the NUL: exactly two 4-byte words.
    second.AttachBuffer(bytes + 5, 8);
    unsigned words[3] = {0, 0, 0};
    EXPECT_EQ(second.Read(words, 3), 0u);
    EXPECT_EQ(std::memcmp(&words[0], bytes + 5, 8), 0);
    EXPECT_EQ(words[2], 0u);
    EXPECT_TRUE(second.AtEnd());
}

TEST(BinaryFile, EmptyAndMissingFiles)
{
    QTemporaryDir dir;
    BinaryFile empty;
    empty.SetPath(writeFile(dir, "empty.bin", QByteArray()));
    ASSERT_TRUE(empty.LoadToMemory());
    EXPECT_TRUE(empty.AtEnd());
    char c;
    EXPECT_EQ(empty.Read(&c, 1), 0u);

    BinaryFile missing;
    missing.SetPath(dir.filePath("nope.stl"));
    EXPECT_FALSE(missing.LoadToMemory());
    EXPECT_EQ(missing.GetSize(), 0u);
    EXPECT_EQ(missing.GetCursor(), nullptr);

    // A failed load keeps what was loaded before.
    BinaryFile kept;
    kept.SetPath(writeFile(dir, "k.bin", "xyz"));
    ASSERT_TRUE(kept.LoadToMemory());
    kept.SetPath(dir.filePath("nope.stl"));
    EXPECT_FALSE(kept.LoadToMemory());
    EXPECT_EQ(kept.GetSize(), 3u);
}

TEST(BinaryFile, CloseLeavesAnAttachedBufferAlone)
{
    char text[] = "keep me";
    {
        // The inner block ends the object's life too, so the text is checked after both Close and
        // the destructor.
        BinaryFile file;
        file.AttachBuffer(text, sizeof text);
        char c;
        file.Read(&c, 1);
        file.Close();
        EXPECT_EQ(file.GetCursor(), nullptr);
    }
    EXPECT_STREQ(text, "keep me");
}

TEST(BinaryFile, HandleModeReadsWritesAndPositions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("h.bin");
    {
        // The writer is destroyed at the end of this block, so its bytes must be in the file
        // before the reader below opens it.
        BinaryFile out;
        out.SetPath(path);
        ASSERT_TRUE(out.Create());
        EXPECT_EQ(out.Write("0123456789", 10), 10u);
    }
    // The last argument is the starting offset, so the first read yields "456" without a call to
    // OpenRead.
    BinaryFile in(path, true, 4);
    char buf[3];
    EXPECT_EQ(in.ReadBytes(buf, 3), 3u);
    EXPECT_EQ(std::string(buf, 3), "456");
    // From 7, back 2 is 5, and forward 4 is 9, one byte before the end.
    EXPECT_TRUE(in.SkipBack(2));
    EXPECT_EQ(in.Tell(), 5);
    EXPECT_TRUE(in.Skip(4));
    EXPECT_EQ(in.ReadBytes(buf, 3), 1u); // only '9' is left
    EXPECT_TRUE(in.AtEnd());
    EXPECT_TRUE(in.Rewind());
    EXPECT_EQ(in.Read(reinterpret_cast<char(*)[3]>(buf), 1), 3u);
    EXPECT_EQ(std::string(buf, 3), "012");

    BinaryFile none;
    none.SetPath(dir.filePath("absent"));
    EXPECT_FALSE(none.OpenRead());
}

} // namespace

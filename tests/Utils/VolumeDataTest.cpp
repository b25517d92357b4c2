/*
 * Checks how VolumeData turns stored elements of 8, 16 or 32 bits into int voxel values. Most
 * tests hand a raw array, extents and a signed flag to the constructor, then read back through
 * GetVoxel with a linear index. Signedness comes from that flag and not from the element type, so
 * the same bytes are often loaded twice and compared. The crop constructor and the one that takes
 * over an existing buffer are checked as well, the latter by pointer identity.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "Utils/VolumeData.h"

namespace {

// Extents run x, y, z and are passed as floats; their product, 12, must match the length of the
// source array.
const float kDims223[3] = {2, 2, 3};

TEST(VolumeData, SixteenBitKeepsStoredValueSignedOrNot)
{
    // Unsigned values above 32767 stay positive; signed ones read as two's complement.
    const std::vector<unsigned short> src = {0, 1, 0x7FFF, 0x8000, 0x8400, 0xFFFF, 3000, 1024};
    const float dims[3] = {8, 1, 1};
    VolumeData<unsigned short> u(src.data(), dims, false);
    VolumeData<unsigned short> s(src.data(), dims, true);
    const int expectU[] = {0, 1, 32767, 32768, 33792, 65535, 3000, 1024};
    // A signed reading subtracts 65536 once the top bit is set: 0x8400 is 33792, and 33792 - 65536
    // = -31744.
    const int expectS[] = {0, 1, 32767, -32768, -31744, -1, 3000, 1024};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(u.GetVoxel(i), expectU[i]) << i;
        EXPECT_EQ(s.GetVoxel(i), expectS[i]) << i;
    }
    EXPECT_EQ(u.GetCount(), 8u);
    EXPECT_EQ(u.GetBytesPerVoxel(), 2);
}

TEST(VolumeData, BitsStoredBelowWidthSignExtendsOrMasks)
{
    // bits is the number of low bits that carry the value; anything above them must not reach the
    // result.
    struct Case { unsigned short raw; int bits; bool isSigned; int expect; };
    const Case cases[] = {
        {0x0FFF, 12, true, -1},        // 12-bit -1
        {0x0800, 12, true, -2048},     // 12-bit minimum
        {0x07FF, 12, true, 2047},
        {0xF800, 12, true, -2048},     // already sign-extended by the writer
        {0x3C18, 14, true, -1000},     // 14-bit -1000
        {0xF3E8, 12, false, 1000},     // stray high bits of an unsigned 12-bit value
        {0x0FFF, 12, false, 4095},
    };
    for (const Case& c : cases) {
        const float dims[3] = {1, 1, 1};
        // With 14 bits, 0x3C18 is 15384 and has bit 13 set, so it reads as 15384 - 16384 = -1000.
        // Unsigned 0xF3E8 is masked with 0x0FFF, which leaves 0x3E8 = 1000.
        VolumeData<unsigned short> v(&c.raw, dims, c.isSigned, c.bits);
        EXPECT_EQ(v.GetVoxel(0), c.expect) << std::hex << c.raw << " bits " << std::dec << c.bits;
    }
}

TEST(VolumeData, EightAndThirtyTwoBitElements)
{
    const unsigned char bytes[] = {0, 127, 128, 255};
    const float dims[3] = {4, 1, 1};
    VolumeData<unsigned char> u8(bytes, dims, false);
    VolumeData<unsigned char> s8(bytes, dims, true);
    EXPECT_EQ(u8.GetVoxel(2), 128);
    // 128 is the first byte value with the sign bit set: 128 - 256 = -128.
    EXPECT_EQ(s8.GetVoxel(2), -128);
    EXPECT_EQ(s8.GetVoxel(3), -1);
    // The bytes themselves are kept as given.
    EXPECT_EQ(static_cast<unsigned char*>(s8.GetData())[3], 255);

    const unsigned int words[] = {0x00012345u, 0xFFFFFC18u, 70000u, 0u};
    VolumeData<unsigned int> u32(words, dims, false);
    VolumeData<unsigned int> s32(words, dims, true);
    EXPECT_EQ(u32.GetVoxel(0), 0x12345);
    // 70000 does not fit in 16 bits; narrowing on the way out would give 4464 instead.
    EXPECT_EQ(u32.GetVoxel(2), 70000);
    EXPECT_EQ(s32.GetVoxel(1), -1000);
}

TEST(VolumeData, LinearIndexIsXFastestThenRowsThenSlices)
{
    std::vector<unsigned short> src(2 * 2 * 3);
    // Every element equals its own index, so a wrong offset shows up directly as a wrong value.
    std::iota(src.begin(), src.end(), 0);
    VolumeData<unsigned short> v(src.data(), kDims223, false);
    // voxel (x=1, y=0, z=2) at 1 + 0*2 + 2*4
    EXPECT_EQ(v.GetVoxel(9), 9);
    EXPECT_EQ(*static_cast<unsigned short*>(v.GetVoxelPtr(9)), 9);
    EXPECT_EQ(v.GetData(), v.GetVoxelPtr(0));
}

TEST(VolumeData, CropTable)
{
    // 4 x 3 x 2 source whose value encodes its coordinates: x + 10y + 100z.
    const float dims[3] = {4, 3, 2};
    std::vector<unsigned short> src;
    for (int z = 0; z < 2; ++z)
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                src.push_back(static_cast<unsigned short>(x + 10 * y + 100 * z));

    // Ranges are half-open, from inclusive and to exclusive: x {1, 3} with y {1, 2} and z {1, 2}
    // takes x = 1 and 2 in one row, hence 111 and 112.
    struct Case { int x[2], y[2], z[2]; std::vector<int> expect; };
    const Case cases[] = {
        {{1, 3}, {1, 2}, {1, 2}, {111, 112}},
        {{0, 1}, {0, 3}, {0, 2}, {0, 10, 20, 100, 110, 120}},
        {{3, 4}, {2, 3}, {0, 2}, {23, 123}},
        {{2, 2}, {0, 3}, {0, 2}, {}},   // from == to: empty
        {{3, 1}, {0, 3}, {0, 2}, {}},   // from > to: empty
    };
    for (const Case& c : cases) {
        VolumeData<unsigned short> v(src.data(), dims, c.x, c.y, c.z, false);
        // A size mismatch has to stop the test here, since the loop below indexes by the expected
        // size.
        ASSERT_EQ(v.GetCount(), c.expect.size());
        for (size_t i = 0; i < c.expect.size(); ++i)
            EXPECT_EQ(v.GetVoxel(int(i)), c.expect[i]);
    }

    // Full ranges equal the plain copy.
    const int fx[2] = {0, 4}, fy[2] = {0, 3}, fz[2] = {0, 2};
    VolumeData<unsigned short> full(src.data(), dims, fx, fy, fz, true);
    VolumeData<unsigned short> plain(src.data(), dims, true);
    ASSERT_EQ(full.GetCount(), plain.GetCount());
    for (int i = 0; i < int(full.GetCount()); ++i)
        EXPECT_EQ(full.GetVoxel(i), plain.GetVoxel(i));
}

TEST(VolumeData, AdoptsBufferWithoutCopy)
{
    std::unique_ptr<unsigned short[]> buf(new unsigned short[3]{5, 0xFFFF, 7});
    // The address is taken before the move, because buf is null afterwards.
    unsigned short* raw = buf.get();
    VolumeData<unsigned short> v(std::move(buf), 3, true);
    EXPECT_EQ(v.GetData(), raw);
    EXPECT_EQ(v.GetVoxel(1), -1);
    // Deleting through the base frees the buffer (checked under ASan).
    const float dims3[3] = {3, 1, 1};
    std::unique_ptr<VData> base = std::make_unique<VolumeData<unsigned char>>(
        reinterpret_cast<const unsigned char*>("abc"), dims3, false);
    EXPECT_EQ(base->GetVoxel(2), 'c');
}

} // namespace

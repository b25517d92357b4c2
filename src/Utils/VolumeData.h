#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

// The voxels of the open study: one contiguous buffer, x fastest, then rows,
// then slices (index = x + y*cols + z*cols*rows). The buffer holds each
// pixel's stored value; rescale slope and intercept are applied by consumers.
class VData
{
public:
    virtual ~VData() = default;
    virtual void* GetVoxelPtr(int index) = 0;
    // The stored value at index: signed when the series is signed
    // (PixelRepresentation 1), otherwise the unsigned value.
    virtual int GetVoxel(int index) const = 0;
    virtual void* GetData() = 0;

    virtual std::size_t GetCount() const = 0;
    virtual int GetBytesPerVoxel() const = 0;
    virtual bool IsSigned() const = 0;
};

template <typename T>
class VolumeData final : public VData
{
    static_assert(std::is_same_v<T, unsigned char> || std::is_same_v<T, unsigned short>
                      || std::is_same_v<T, unsigned int>,
                  "voxels are 8-, 16- or 32-bit unsigned elements");

public:
    static constexpr int kBits = int(sizeof(T) * 8);

    // Copies cols*rows*slices elements from source. bitsStored below the
    // element width masks unsigned values and sign-extends signed ones, so
    // the buffer always holds the plain stored value.
    VolumeData(const T* source, const float* dims, bool isSigned, int bitsStored = kBits);

    // Crop copy of a 16-bit source: half-open ranges [from, to) in x, y, z.
    // A range with from >= to gives an empty volume.
    template <typename U = T, typename = std::enable_if_t<std::is_same_v<U, unsigned short>>>
    VolumeData(const T* source, const float* dims, const int* xRange, const int* yRange,
               const int* zRange, bool isSigned, int bitsStored = kBits);

    // Takes ownership of a buffer that already holds normalised stored values.
    VolumeData(std::unique_ptr<T[]> buffer, std::size_t count, bool isSigned);

    ~VolumeData() override = default;
    VolumeData(const VolumeData&) = delete;
    VolumeData& operator=(const VolumeData&) = delete;

    void* GetVoxelPtr(int index) override { return m_data.get() + index; }
    int GetVoxel(int index) const override { return Interpret(m_data[index], m_signed); }
    void* GetData() override { return m_data.get(); }

    std::size_t GetCount() const override { return m_count; }
    int GetBytesPerVoxel() const override { return int(sizeof(T)); }
    bool IsSigned() const override { return m_signed; }

    const T* Data() const { return m_data.get(); }

    // The stored value an element holds, as int.
    static int Interpret(T v, bool isSigned)
    {
        if (!isSigned)
            return int(v);
        using S = std::make_signed_t<T>;
        return int(S(v));
    }

    // Masks (unsigned) or sign-extends (signed) count elements in place from
    // bitsStored to the element width. Callers decoding in parallel call it
    // per slice.
    static void NormalizeStored(T* data, std::size_t count, bool isSigned, int bitsStored);

private:
    std::unique_ptr<T[]> m_data;
    std::size_t m_count = 0;
    bool m_signed = false;
};

extern template class VolumeData<unsigned char>;
extern template class VolumeData<unsigned short>;
extern template class VolumeData<unsigned int>;

template <typename T>
template <typename U, typename>
VolumeData<T>::VolumeData(const T* source, const float* dims, const int* xRange,
                          const int* yRange, const int* zRange, bool isSigned, int bitsStored)
    : m_signed(isSigned)
{
    const std::size_t cols = std::size_t(dims[0]);
    const std::size_t rows = std::size_t(dims[1]);
    const auto len = [](const int* r) { return r[1] > r[0] ? std::size_t(r[1] - r[0]) : 0; };
    m_count = len(xRange) * len(yRange) * len(zRange);
    m_data.reset(new T[m_count]);
    if (m_count == 0)
        return;
    T* out = m_data.get();
    for (int z = zRange[0]; z < zRange[1]; ++z)
        for (int y = yRange[0]; y < yRange[1]; ++y) {
            const T* row = source + std::size_t(z) * cols * rows + std::size_t(y) * cols;
            for (int x = xRange[0]; x < xRange[1]; ++x)
                *out++ = row[x];
        }
    NormalizeStored(m_data.get(), m_count, isSigned, bitsStored);
}

/*
 * Builds voxel buffers by copying a source or by adopting a finished buffer. The copying way
 * normalises its own copy and leaves the source untouched; the adopting way changes no values.
 */
#include "Utils/VolumeData.h"

#include <algorithm>
#include <cstring>

template <typename T>
VolumeData<T>::VolumeData(const T* source, const float* dims, bool isSigned, int bitsStored)
    : m_count(std::size_t(dims[0]) * std::size_t(dims[1]) * std::size_t(dims[2]))
    , m_signed(isSigned)
{
    m_data.reset(new T[m_count]);
    if (m_count)
        std::memcpy(m_data.get(), source, m_count * sizeof(T));
    NormalizeStored(m_data.get(), m_count, isSigned, bitsStored);
}

template <typename T>
VolumeData<T>::VolumeData(std::unique_ptr<T[]> buffer, std::size_t count, bool isSigned)
    : m_data(std::move(buffer))
    , m_count(count)
    , m_signed(isSigned)
{
    if (!m_data)
        m_data.reset(new T[0]);
}

template <typename T>
void VolumeData<T>::NormalizeStored(T* data, std::size_t count, bool isSigned, int bitsStored)
{
    // At full width there is nothing to normalise, and shifting by the width of a 32-bit element
    // would be undefined.
    if (bitsStored <= 0 || bitsStored >= kBits)
        return;
    const T mask = T((T(1) << bitsStored) - 1);
    if (!isSigned) {
        std::transform(data, data + count, data, [mask](T v) { return T(v & mask); });
        return;
    }
    // With 12 bits in a 16-bit element, mask is 0x0FFF, sign 0x0800 and high 0xF000: 0x0FFF
    // becomes 0xFFFF, read as -1, and 0x07FF stays 2047.
    const T sign = T(T(1) << (bitsStored - 1));
    const T high = T(~mask);
    std::transform(data, data + count, data, [=](T v) {
        v = T(v & mask);
        return (v & sign) ? T(v | high) : v;
    });
}

template class VolumeData<unsigned char>;
template class VolumeData<unsigned short>;
template class VolumeData<unsigned int>;

#pragma once

#include <complex>
#include <cstddef>
#include <vector>

// The transforms of the room-correction design, on FFTW. Plans are made once per size and kind
// under one lock and then shared by every thread; sizes are powers of two.
namespace room_correction_fft {

// In-place complex transform of two arrays of the same power-of-two length. The forward transform is
// not scaled; the inverse divides every value by the length (1,0,0,0 <-> 1,1,1,1).
void transform(std::vector<double> &re, std::vector<double> &im, bool inverse);

// Forward transform of count real samples padded with zeros to n: bins 0..n/2 into out.
void forwardReal(const double *samples, std::size_t count, std::size_t n, std::vector<std::complex<double>> &out);

// Inverse of a Hermitian spectrum given by its bins 0..n/2 (which it overwrites), scaled by 1/n:
// the n real samples into out.
void inverseReal(std::vector<std::complex<double>> &spectrum, std::size_t n, std::vector<double> &out);

} // namespace room_correction_fft

#include "core/audio/room_correction_fft.h"

#include <fftw3.h>

#include <map>
#include <mutex>
#include <stdexcept>
#include <tuple>

namespace room_correction_fft {
namespace {

enum class Kind { Forward, Inverse, RealForward, RealInverse };

// FFTW's planner is not thread-safe, its plans are: plans are made here, under the lock, and kept
// for the life of the process. FFTW_ESTIMATE keeps the plan (and so every result) the same from
// run to run; FFTW_UNALIGNED lets one plan serve any caller's buffers.
fftw_plan planFor(Kind kind, std::size_t n)
{
    // Kept for the life of the process and never destroyed: a worker the application gave up on may
    // still be transforming while the process exits.
    static std::mutex lock;
    static auto *plans = new std::map<std::pair<Kind, std::size_t>, fftw_plan>();
    std::lock_guard guard(lock);
    const auto key = std::make_pair(kind, n);
    if (const auto found = plans->find(key); found != plans->end())
        return found->second;

    const int size = int(n);
    const unsigned flags = FFTW_ESTIMATE | FFTW_UNALIGNED;
    fftw_plan plan = nullptr;
    switch (kind) {
    case Kind::Forward:
    case Kind::Inverse: {
        auto *buffer = fftw_alloc_complex(n);
        plan = fftw_plan_dft_1d(size, buffer, buffer, kind == Kind::Forward ? FFTW_FORWARD : FFTW_BACKWARD, flags);
        fftw_free(buffer);
        break;
    }
    case Kind::RealForward: {
        auto *in = fftw_alloc_real(n);
        auto *out = fftw_alloc_complex(n / 2 + 1);
        plan = fftw_plan_dft_r2c_1d(size, in, out, flags);
        fftw_free(in);
        fftw_free(out);
        break;
    }
    case Kind::RealInverse: {
        auto *in = fftw_alloc_complex(n / 2 + 1);
        auto *out = fftw_alloc_real(n);
        plan = fftw_plan_dft_c2r_1d(size, in, out, flags);
        fftw_free(in);
        fftw_free(out);
        break;
    }
    }
    if (!plan)
        throw std::runtime_error("FFT plan could not be made");
    plans->emplace(key, plan);
    return plan;
}

bool isPowerOfTwo(std::size_t n) { return n > 0 && (n & (n - 1)) == 0; }

} // namespace

void transform(std::vector<double> &re, std::vector<double> &im, bool inverse)
{
    const std::size_t n = re.size();
    if (n != im.size() || !isPowerOfTwo(n))
        throw std::invalid_argument("FFT size must be a power of two and equal for both parts");
    if (n == 1)
        return;
    std::vector<std::complex<double>> data(n);
    for (std::size_t i = 0; i < n; ++i)
        data[i] = {re[i], im[i]};
    auto *buffer = reinterpret_cast<fftw_complex *>(data.data());
    fftw_execute_dft(planFor(inverse ? Kind::Inverse : Kind::Forward, n), buffer, buffer);
    const double scale = inverse ? 1.0 / double(n) : 1.0;
    for (std::size_t i = 0; i < n; ++i) {
        re[i] = data[i].real() * scale;
        im[i] = data[i].imag() * scale;
    }
}

void forwardReal(const double *samples, std::size_t count, std::size_t n, std::vector<std::complex<double>> &out)
{
    if (!isPowerOfTwo(n) || count > n)
        throw std::invalid_argument("FFT size must be a power of two and hold the samples");
    std::vector<double> padded(n, 0.0);
    std::copy(samples, samples + count, padded.begin());
    out.assign(n / 2 + 1, {});
    if (n == 1) {
        out[0] = padded[0];
        return;
    }
    fftw_execute_dft_r2c(planFor(Kind::RealForward, n), padded.data(), reinterpret_cast<fftw_complex *>(out.data()));
}

void inverseReal(std::vector<std::complex<double>> &spectrum, std::size_t n, std::vector<double> &out)
{
    if (!isPowerOfTwo(n) || spectrum.size() != n / 2 + 1)
        throw std::invalid_argument("FFT size must be a power of two with n/2+1 bins");
    out.assign(n, 0.0);
    if (n == 1) {
        out[0] = spectrum[0].real();
        return;
    }
    fftw_execute_dft_c2r(planFor(Kind::RealInverse, n), reinterpret_cast<fftw_complex *>(spectrum.data()), out.data());
    const double scale = 1.0 / double(n);
    for (double &v : out)
        v *= scale;
}

} // namespace room_correction_fft

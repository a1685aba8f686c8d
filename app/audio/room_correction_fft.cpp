#include "audio/room_correction_fft.h"

#include <fftw3.h>

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>

namespace room_correction_fft {
namespace {

// FFTW is loaded the first time a transform runs, not with the app: the room correction is the
// one feature that needs it.
struct Fftw {
    decltype(&::fftw_alloc_complex) allocComplex = nullptr;
    decltype(&::fftw_alloc_real) allocReal = nullptr;
    decltype(&::fftw_free) free = nullptr;
    decltype(&::fftw_plan_dft_1d) planDft1d = nullptr;
    decltype(&::fftw_plan_dft_r2c_1d) planR2c1d = nullptr;
    decltype(&::fftw_plan_dft_c2r_1d) planC2r1d = nullptr;
    decltype(&::fftw_execute_dft) executeDft = nullptr;
    decltype(&::fftw_execute_dft_r2c) executeR2c = nullptr;
    decltype(&::fftw_execute_dft_c2r) executeC2r = nullptr;
    std::string error;
};

Fftw loadFftw()
{
    Fftw f;
    // Kept loaded for the life of the process, as its plans are.
    void *library = dlopen("libfftw3.so.3", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char *reason = dlerror();
        f.error = std::string("the FFT library could not be loaded: ") + (reason ? reason : "unknown error");
        return f;
    }
    bool complete = true;
    const auto bind = [library, &complete](auto &slot, const char *name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(library, name));
        complete = complete && slot;
    };
    bind(f.allocComplex, "fftw_alloc_complex");
    bind(f.allocReal, "fftw_alloc_real");
    bind(f.free, "fftw_free");
    bind(f.planDft1d, "fftw_plan_dft_1d");
    bind(f.planR2c1d, "fftw_plan_dft_r2c_1d");
    bind(f.planC2r1d, "fftw_plan_dft_c2r_1d");
    bind(f.executeDft, "fftw_execute_dft");
    bind(f.executeR2c, "fftw_execute_dft_r2c");
    bind(f.executeC2r, "fftw_execute_dft_c2r");
    if (!complete)
        f.error = "the FFT library lacks a routine the room correction uses";
    return f;
}

const Fftw &fftw()
{
    static const Fftw loaded = loadFftw();
    if (!loaded.error.empty())
        throw std::runtime_error(loaded.error);
    return loaded;
}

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

    const Fftw &f = fftw();
    const int size = int(n);
    const unsigned flags = FFTW_ESTIMATE | FFTW_UNALIGNED;
    fftw_plan plan = nullptr;
    switch (kind) {
    case Kind::Forward:
    case Kind::Inverse: {
        auto *buffer = f.allocComplex(n);
        plan = f.planDft1d(size, buffer, buffer, kind == Kind::Forward ? FFTW_FORWARD : FFTW_BACKWARD, flags);
        f.free(buffer);
        break;
    }
    case Kind::RealForward: {
        auto *in = f.allocReal(n);
        auto *out = f.allocComplex(n / 2 + 1);
        plan = f.planR2c1d(size, in, out, flags);
        f.free(in);
        f.free(out);
        break;
    }
    case Kind::RealInverse: {
        auto *in = f.allocComplex(n / 2 + 1);
        auto *out = f.allocReal(n);
        plan = f.planC2r1d(size, in, out, flags);
        f.free(in);
        f.free(out);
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
    fftw().executeDft(planFor(inverse ? Kind::Inverse : Kind::Forward, n), buffer, buffer);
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
    fftw().executeR2c(planFor(Kind::RealForward, n), padded.data(), reinterpret_cast<fftw_complex *>(out.data()));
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
    fftw().executeC2r(planFor(Kind::RealInverse, n), reinterpret_cast<fftw_complex *>(spectrum.data()), out.data());
    const double scale = 1.0 / double(n);
    for (double &v : out)
        v *= scale;
}

} // namespace room_correction_fft

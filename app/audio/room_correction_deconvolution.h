#pragma once

#include "audio/room_correction_dsp_internal.h"

#include <complex>
#include <cstddef>
#include <vector>

// The impulse response of a recording, from the sweep that was played.

namespace room_correction_detail {

struct DeconvolutionKernel {
    std::size_t fftSize = 0;
    std::vector<std::complex<double>> spectrum; // bins 0..fftSize/2 of the sweep
    double regularization = 0.0;
};

DeconvolutionKernel buildDeconvolutionKernel(const Samples &sweep, std::size_t longestRecording);
Samples deconvolve(const Samples &recording, const DeconvolutionKernel &kernel);

} // namespace room_correction_detail

// One format's built binaries as its tests take them: the shipped binary
// and its twins forced to each kernel, by the paths the build gives, and
// the two lists the tests run on (the shipped and the portable binary;
// every kernel). The lists point into the object, which a harness keeps in
// a static.
#pragma once

#include <string>
#include <vector>

#include "tests/support/TestModule.h"

namespace testing_support {

class FormatBinaries {
public:
    FormatBinaries(const char* shipped, const char* avx512, const char* avx, const char* portable)
        : twins_{builtModulePath(shipped), builtModulePath(avx512), builtModulePath(avx),
                 builtModulePath(portable)},
          shippedAndPortable_(testing_support::shippedAndPortable(twins_.shipped, twins_.portable)),
          kernels_(kernelBinaries(twins_)) {}
    FormatBinaries(const FormatBinaries&) = delete;
    FormatBinaries& operator=(const FormatBinaries&) = delete;

    const std::string& shipped() const { return twins_.shipped; }
    const std::vector<BinaryUnderTest>& shippedAndPortable() const { return shippedAndPortable_; }
    const std::vector<BinaryUnderTest>& kernels() const { return kernels_; }

private:
    const KernelTwins twins_;
    const std::vector<BinaryUnderTest> shippedAndPortable_;
    const std::vector<BinaryUnderTest> kernels_;
};

}  // namespace testing_support

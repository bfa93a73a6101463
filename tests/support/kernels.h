// Tests of each form of a vector dispatcher: the form a test asks for, set for its scope,
// and a form this build or processor cannot run reported as skipped.
#pragma once
#include "platform/cpukernels.h"
#include <gtest/gtest.h>
#include <ostream>
#include <string>

// Sets a dispatcher's choice for the scope; the previous choice comes back after it.
class KernelChoice {
public:
    KernelChoice(NXKernel& choice, NXKernel k) : m_choice(choice), m_saved(choice) { choice = k; }
    ~KernelChoice() { m_choice = m_saved; }
    KernelChoice(const KernelChoice&) = delete;
    KernelChoice& operator=(const KernelChoice&) = delete;

private:
    NXKernel& m_choice;
    NXKernel m_saved;
};

// Ends the test as skipped, with the reason, when form k cannot run here.
#define NX_SKIP_UNLESS_KERNEL_RUNS(k)                                                                   \
    do {                                                                                                \
        if (!NXKernelRuns(k))                                                                           \
            GTEST_SKIP() << "this build or processor does not run the " << NXKernelName(k) << " form"; \
    } while (0)

// A form as test messages show it.
inline void PrintTo(NXKernel k, std::ostream* os)
{
    *os << NXKernelName(k);
}

// The name of a test of one form: Plain, Sse2, Avx, Avx2 or Avx512.
inline std::string KernelTestName(const ::testing::TestParamInfo<NXKernel>& info)
{
    switch (info.param) {
    case NXKernel::Best: return "Best";
    case NXKernel::Plain: return "Plain";
    case NXKernel::Sse2: return "Sse2";
    case NXKernel::Avx: return "Avx";
    case NXKernel::Avx2: return "Avx2";
    case NXKernel::Avx512: return "Avx512";
    }
    return "Unknown";
}

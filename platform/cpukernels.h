// The forms a vector dispatcher chooses among, and whether this processor runs each.
// Every dispatcher takes, on each call, the form its choice names: Best, the fastest of
// its forms this processor runs; tests name one form after another and hold each to the
// plain one. Header only: the libraries below the platform layer use it too.
#pragma once

enum class NXKernel { Best, Plain, Sse2, Avx, Avx2, Avx512 };

// Whether this build holds the form and this processor runs it (Best and Plain: always).
// Avx512 stands for the sets the program's 512-bit kernels use together: the foundation,
// byte and word, vector length and byte permute instructions.
inline bool NXKernelRuns(NXKernel k)
{
    switch (k) {
    case NXKernel::Best:
    case NXKernel::Plain: return true;
#if defined(__x86_64__) || defined(__i386__)
#if defined(__SSE2__)
    case NXKernel::Sse2: return true;
#else
    case NXKernel::Sse2: {
        static const bool has = __builtin_cpu_supports("sse2");
        return has;
    }
#endif
    case NXKernel::Avx: {
        static const bool has = __builtin_cpu_supports("avx");
        return has;
    }
    case NXKernel::Avx2: {
        static const bool has = __builtin_cpu_supports("avx2");
        return has;
    }
    case NXKernel::Avx512: {
        static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
        return has;
    }
#endif
    default: return false;
    }
}

inline const char* NXKernelName(NXKernel k)
{
    switch (k) {
    case NXKernel::Best: return "best";
    case NXKernel::Plain: return "plain";
    case NXKernel::Sse2: return "SSE2";
    case NXKernel::Avx: return "AVX";
    case NXKernel::Avx2: return "AVX2";
    case NXKernel::Avx512: return "AVX-512";
    }
    return "?";
}

// The form a dispatcher takes: the chosen one, or for Best the first of `fastestFirst`
// (the dispatcher's vector forms, fastest first, `count` of them) this processor runs;
// Plain when the processor runs none of them or not the chosen one.
inline NXKernel NXPickKernel(NXKernel chosen, const NXKernel* fastestFirst, int count)
{
    if (chosen != NXKernel::Best)
        return NXKernelRuns(chosen) ? chosen : NXKernel::Plain;
    for (int i = 0; i < count; ++i)
        if (NXKernelRuns(fastestFirst[i]))
            return fastestFirst[i];
    return NXKernel::Plain;
}

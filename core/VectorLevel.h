#pragma once

// The vector instructions the picture's row routines use: the widest the processor has, unless a
// test or a benchmark holds some back. Every routine written with them has a scalar twin, which
// is the reference they must match.
enum class VectorLevel
{
    Scalar,
    Sse2,
    Ssse3,
    Avx2,
};

// The widest level the processor has.
VectorLevel processorVectorLevel();

// Whether routines of this level may run: the processor has its instructions, and no test holds
// them back.
bool vectorLevelAllowed(VectorLevel level);

// Holds back every level above highest, for the whole program; VectorLevel::Avx2 gives back all
// the processor has. For tests and benchmarks, which compare each level with the scalar code.
void limitVectorLevel(VectorLevel highest);

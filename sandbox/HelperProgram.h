#pragma once

#include <string>

// The decoding helper, vrell-decode: where its program is, and whether a spare of it is kept
// started ahead of need (HelperProcess::take()).
class HelperProgram
{
public:
    // The helper's program: beside the running program (its build folder, or wherever it was
    // copied with it), else where `cmake --install` puts it; or the one set for tests.
    static std::string path();
    // Another helper program, for tests; a spare of the one before is ended.
    static void setPath(const std::string &program);

    // Keeps a spare helper from now on: one now, and another once each decoding is over
    // (decodingOver()), so that a picture does not wait for its helper to start. The program
    // keeps one from shortly after it starts; tools and tests, which open pictures one after
    // another, start a helper for each.
    static void keepSpare(bool keep);
    // A decoding has taken its helper and is over: the next spare is started, if spares are kept.
    static void decodingOver();
};

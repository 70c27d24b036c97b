#pragma once

#include "picture/Picture.h"

#include <string>

// A folder of its own under the system's temporary folder for a benchmark's files, removed with
// everything in it when the benchmark ends.
class BenchFolder
{
public:
    explicit BenchFolder(const std::string &prefix);
    ~BenchFolder();
    BenchFolder(const BenchFolder &) = delete;
    BenchFolder &operator=(const BenchFolder &) = delete;

    std::string file(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A side x side picture of pseudo-random colours, so that no reader profits from uniform data.
Picture noisePicture(int side);

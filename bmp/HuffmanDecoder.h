#pragma once

#include "bmp/BmpHeader.h"

#include <cstdint>

class ByteSource;

// Decodes the 1-bit pixel data of an OS/2 2.x bitmap compressed with Huffman 1D: the modified
// Huffman code of fax Group 3 (ITU-T T.4, one-dimensional coding). Each row, from the bottom, is
// a white run, a black run, a white run and so on until the row is full; a run is any number of
// make-up codes and one terminating code. Ends of line (EOL) with fill bits may stand before any
// row and are passed over. White is colour table entry 0 and black entry 1. The stream is read
// from the source a chunk at a time, so however long it is, only a chunk of it is held in memory.
class HuffmanDecoder
{
public:
    // The header's format is PixelFormat::Huffman1D.
    explicit HuffmanDecoder(const BmpHeader &header);

    // Walks the stream and hands what it paints to paint, one of the painters of RunPainters.h:
    // none, to check the stream before any pixel memory exists; a whole picture's pixels; a
    // thumbnail. Throws the read error unless every row is there, and the invalid-bitmap error for
    // bits that are no code or runs that overfill a row, after painting what came before.
    template <typename Paint>
    void walk(ByteSource &source, Paint paint) const;

private:
    std::int64_t width_;
    std::int64_t height_;
    std::uint32_t white_;
    std::uint32_t black_;
};

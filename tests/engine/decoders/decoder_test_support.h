#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/decoders/entry_decoder.h"

namespace kelvaro::test {

// What a decoder made of a stream fed to it piece by piece.
struct DecodeRun {
    std::string output;
    DecodeStep::Status status = DecodeStep::Status::Progress;  // the last call's
    std::size_t consumed = 0;
};

// Feeds data to a decoder in pieces of the sizes given (used in turn) with
// room for output in pieces of the sizes given, until a call returns a
// status other than Progress, or the data is used up and a call brings
// nothing more (the status is then End when the decoder says the stream ends
// with the data). Fails the test when a call overstates what it did, or makes
// no progress although it was given input and room, or the calls do not end.
DecodeRun RunDecoder(EntryDecoder& decoder, std::string_view data,
                     const std::vector<std::size_t>& inputPieces,
                     const std::vector<std::size_t>& outputPieces);

// The method, flag and data of the first local entry of a ZIP archive whose
// local header holds the sizes (as 7-Zip writes them).
struct LocalEntry {
    std::uint16_t method = 0;
    std::uint16_t flag = 0;
    std::uint64_t uncompressedSize = 0;
    std::string data;
};
LocalEntry FirstLocalEntry(const std::string& archive);

// A Zstandard frame of data; windowLog 0 leaves the window to the library,
// otherwise the frame announces a window of 2^windowLog bytes.
std::string ZstdFrame(std::string_view data, int windowLog = 0);

// LZMA data as a ZIP entry holds it (version, properties size, properties,
// raw stream), with or without the end marker.
std::string ZipLzmaData(std::string_view data, bool endMarker);

}  // namespace kelvaro::test
